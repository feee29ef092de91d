#include "kill_checks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>
#include <functional>

#include "export_file_check.h"
#include "kill_job.h"
#include "kill_orders.h"
#include "kill_support.h"
#include "platform/db/connection.h"
#include "platform/values/date_text.h"
#include "support/zip_contents.h"

namespace zamo::killtest {
namespace {

constexpr const char* kArchive = "export.zip";

bool fail(const QString& fault) {
  out() << "FAILED: " << fault << '\n';
  return false;
}

// The names of the files in a folder (hidden ones, the leftovers of killed copies, aside).
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

const ExportProfile* profileOf(const QList<ExportProfile>& profiles, const QString& file) {
  for (const ExportProfile& profile : profiles) {
    if (profile.file == file) return &profile;
  }
  return nullptr;
}

using FileFault = std::function<QString(const ExportProfile&, const QByteArray&)>;

// The faults of the entries of an archive: each a profile's whole file (by `fault`); with
// `originals`, exactly the files named there with their bytes.
QStringList archiveFaults(const QString& archive, const QList<ExportProfile>& profiles, const QDir* originals,
                          const FileFault& fault = exportFileFault) {
  QString error;
  const QList<test::ZipContent> entries = test::zipContents(archive, &error);
  if (!error.isEmpty()) return {archive + QStringLiteral(" cannot be read: ") + error};
  QStringList faults;
  QStringList names;
  for (const test::ZipContent& entry : entries) {
    names << entry.name;
    const ExportProfile* profile = profileOf(profiles, entry.name);
    if (profile == nullptr) {
      faults << archive + QStringLiteral(" holds ") + entry.name + QStringLiteral(", no export file");
      continue;
    }
    const QString found = fault(*profile, entry.bytes);
    if (!found.isEmpty()) faults << archive + u':' + entry.name + QStringLiteral(": ") + found;
    if (originals != nullptr && originals->exists(entry.name) &&
        readFile(originals->filePath(entry.name)) != entry.bytes) {
      faults << archive + u':' + entry.name + QStringLiteral(" differs from the export file it was packed from");
    }
  }
  if (originals != nullptr) {
    for (const ExportProfile& profile : profiles) {
      if (!names.contains(profile.file)) faults << archive + QStringLiteral(" lacks ") + profile.file;
    }
  }
  return faults;
}

// Checks the entries of an archive (archiveFaults), a line for each fault.
bool checkArchive(const QString& archive, const QList<ExportProfile>& profiles, const QDir* originals) {
  const QStringList faults = archiveFaults(archive, profiles, originals);
  for (const QString& fault : faults) fail(fault);
  return faults.isEmpty();
}

// A temporary file of the export (the name of its file with "_tmp_" before it) or of a copy (a
// hidden name).
bool temporaryName(const QString& name) {
  return name.startsWith(QLatin1String("_tmp_")) || name.startsWith(u'.');
}

// Checks the files of a folder: each profile's file there and whole, nothing else but `extra`.
bool checkFolder(const QString& folder, const QList<ExportProfile>& profiles, const QStringList& extra) {
  bool ok = true;
  const QStringList files = filesIn(folder);
  for (const ExportProfile& profile : profiles) {
    if (!files.contains(profile.file)) ok = fail(QStringLiteral("no ") + profile.file + QStringLiteral(" in ") + folder);
  }
  for (const QString& name : files) {
    const ExportProfile* profile = profileOf(profiles, name);
    if (profile == nullptr) {
      if (!extra.contains(name)) ok = fail(folder + QStringLiteral(" holds ") + name + QStringLiteral(", no export file"));
      continue;
    }
    const QString fault = exportFileFault(*profile, readFile(QDir(folder).filePath(name)));
    if (!fault.isEmpty()) ok = fail(QDir(folder).filePath(name) + QStringLiteral(": ") + fault);
  }
  return ok;
}

// The keys of an INI text by section, with their values.
QMap<QString, QMap<QString, QString>> iniKeys(const QByteArray& text) {
  QMap<QString, QMap<QString, QString>> keys;
  QString section;
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      section = line.mid(1, line.size() - 2);
    } else if (const qsizetype equals = line.indexOf(u'='); equals > 0) {
      keys[section].insert(line.left(equals), line.mid(equals + 1));
    }
  }
  return keys;
}

// A wall-clock time at the precision the checks compare: whole seconds.
QString seconds(const QDateTime& date) { return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

}  // namespace

bool checkOrders(const Job& job) {
  QMap<QString, int> documents;
  for (const SalesDocument& document : salesDocuments(job.companyDatabase())) {
    if (document.type == QLatin1String(kOrderType)) ++documents[document.orderId];
  }
  bool ok = true;
  int missing = 0;
  for (int number = 1; number <= job.orders(); ++number) {
    const int count = documents.value(QString::fromLatin1(kShopId) + QString::number(number));
    if (count == 0) ++missing;
    if (count > 1) ok = fail(QStringLiteral("order %1 is in the ERP %2 times").arg(number).arg(count));
  }
  if (missing > 0) ok = fail(QStringLiteral("%1 orders are not in the ERP").arg(missing));
  if (documents.size() != job.orders() - missing) ok = fail(QStringLiteral("the ERP holds documents of unknown orders"));

  const QDir archive(job.path(QStringLiteral("archive")));
  const QDir errors(archive.filePath(QStringLiteral("ERRORS")));
  int inErrors = 0;
  for (const QString& name : job.orderFiles()) {
    if (errors.exists(name)) ++inErrors;
    if (!archive.exists(name) && !errors.exists(name)) {
      ok = fail(name + QStringLiteral(" is neither in the archive nor in ERRORS"));
    }
  }
  // A file the archive holds is an order file as the shop wrote it; a killed copy left it whole or
  // under a hidden name.
  QSet<QByteArray> written;
  for (const QByteArray& bytes : job.orderFileWriter().contents()) written.insert(bytes);
  for (const QDir& folder : {archive, errors}) {
    for (const QString& name : filesIn(folder.path())) {
      if (!written.contains(readFile(folder.filePath(name)))) {
        ok = fail(folder.filePath(name) + QStringLiteral(" is no order file as the shop wrote it"));
      }
    }
  }
  for (const char* folder : {"pickup", "orders"}) {
    const QStringList left = filesIn(job.path(QString::fromLatin1(folder)));
    if (!left.isEmpty()) ok = fail(QStringLiteral("files left in %1: %2").arg(QString::fromLatin1(folder), left.join(u' ')));
  }
  out() << "documents " << documents.size() << " of " << job.orders() << " orders, order files "
        << job.orderFiles().size() << " (" << inErrors << " in ERRORS)\n";
  return ok;
}

bool checkExportFiles(const Job& job) {
  const QList<ExportProfile> profiles = exportProfiles();
  const QString exportFolder = job.path(QStringLiteral("export"));
  const QString uploadFolder = job.path(QStringLiteral("upload"));
  const QString archive = job.path(QStringLiteral("zip/") + QString::fromLatin1(kArchive));
  bool ok = checkFolder(exportFolder, profiles, {});
  ok = checkFolder(uploadFolder, profiles, {QString::fromLatin1(kArchive)}) && ok;
  const QDir originals(exportFolder);
  if (!QFileInfo::exists(archive)) {
    ok = fail(QStringLiteral("the ZIP step made no ") + archive);
  } else {
    ok = checkArchive(archive, profiles, &originals) && ok;
  }
  const QString uploaded = QDir(uploadFolder).filePath(QString::fromLatin1(kArchive));
  if (!QFileInfo::exists(uploaded)) {
    ok = fail(QStringLiteral("no ") + QString::fromLatin1(kArchive) + QStringLiteral(" in ") + uploadFolder);
  } else {
    ok = checkArchive(uploaded, profiles, nullptr) && ok;
  }
  const int leftovers = QDir(uploadFolder).entryList(QDir::Files | QDir::Hidden).size() - filesIn(uploadFolder).size();
  out() << "export files " << filesIn(exportFolder).join(u' ') << ", upload folder " << filesIn(uploadFolder).join(u' ')
        << " (" << leftovers << " hidden copies of killed runs)\n";
  return ok;
}

RecordCounts recordCounts(const Job& job, const RecordCounts& unchanging) {
  RecordCounts counts;
  db::Connection company;
  for (const ExportProfile& profile : exportProfiles()) {
    if (profile.format != QLatin1String("CSV")) continue;
    if (profile.recordsSql.isEmpty()) {
      if (unchanging.contains(profile.file)) counts.insert(profile.file, unchanging.value(profile.file));
      continue;
    }
    if (!company.isOpen()) company = db::Connection::open(QStringLiteral("sqlite:") + job.companyDatabase());
    db::Recordset count = company.openRecordset(profile.recordsSql);
    counts.insert(profile.file, static_cast<int>(count.field(0).value().toInt64()));
  }
  return counts;
}

RecordCounts writtenRecords(const Job& job) {
  RecordCounts counts;
  for (const ExportProfile& profile : exportProfiles()) {
    const QString file = job.path(QStringLiteral("export/") + profile.file);
    if (profile.format == QLatin1String("CSV") && QFileInfo::exists(file)) {
      counts.insert(profile.file, csvRecordCount(readFile(file)));
    }
  }
  return counts;
}

QString HalfFileCheck::fault(const ExportProfile& profile, const QByteArray& bytes, const RecordCounts& records) {
  const QString found = exportFileFault(profile, bytes);
  if (!found.isEmpty() || profile.format != QLatin1String("CSV")) return found;
  const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
  QSet<QByteArray>& whole = m_whole[profile.file];
  if (whole.contains(hash)) return QString();
  const int held = csvRecordCount(bytes);
  const int expected = records.value(profile.file, -1);
  if (expected >= 0 && held != expected) {
    return QStringLiteral("it ends after record %1 of the %2 the ERP gives, and no earlier whole file did").arg(held).arg(expected);
  }
  whole.insert(hash);
  return QString();
}

void HalfFileCheck::check(const Job& job, const QString& when, const RecordCounts& records) {
  ++m_checks;
  const QList<ExportProfile> profiles = exportProfiles();
  for (const char* folder : {"export", "upload"}) {
    const QDir files(job.path(QString::fromLatin1(folder)));
    for (const QString& name : files.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
      const ExportProfile* profile = profileOf(profiles, name);
      if (profile == nullptr) {
        if (temporaryName(name)) ++m_temporaries;
        continue;
      }
      ++m_files;
      const QString found = fault(*profile, readFile(files.filePath(name)), records);
      if (!found.isEmpty()) m_faults << when + QStringLiteral(": ") + files.filePath(name) + QStringLiteral(": ") + found;
    }
  }
  const QString archive = QStringLiteral("zip/") + QString::fromLatin1(kArchive);
  const QString uploaded = QStringLiteral("upload/") + QString::fromLatin1(kArchive);
  const FileFault entryFault = [&](const ExportProfile& profile, const QByteArray& bytes) {
    return fault(profile, bytes, records);
  };
  for (const QString& relative : {archive, uploaded}) {
    const QString path = job.path(relative);
    if (!QFileInfo::exists(path)) continue;
    ++m_files;
    for (const QString& found : archiveFaults(path, profiles, nullptr, entryFault)) {
      m_faults << when + QStringLiteral(": ") + found;
    }
  }
  checkConfiguration(job, when);
}

void HalfFileCheck::checkConfiguration(const Job& job, const QString& when) {
  const QString file = job.path(QStringLiteral("ZAMO.INI"));
  if (!QFileInfo::exists(file)) {
    m_faults << when + QStringLiteral(": ") + file + QStringLiteral(" is missing");
    return;
  }
  ++m_files;
  const auto held = iniKeys(readFile(file));
  const auto given = iniKeys(job.configuration());
  for (auto section = given.begin(); section != given.end(); ++section) {
    for (auto key = section->begin(); key != section->end(); ++key) {
      const QMap<QString, QString> keys = held.value(section.key());
      if (!keys.contains(key.key())) {
        m_faults << when + QStringLiteral(": %1 lacks %2 of [%3]").arg(file, key.key(), section.key());
      } else if (keys.value(key.key()) != key.value()) {
        m_faults << when + QStringLiteral(": %1 holds %2=%3 in [%4], not %5")
                               .arg(file, key.key(), keys.value(key.key()), section.key(), key.value());
      }
    }
  }
}

bool HalfFileCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  out() << "files after each run: " << m_files << " export files, archives and configurations looked at in " << m_checks << " looks, "
        << m_faults.size() << " faults, " << m_temporaries << " temporary files beside them\n";
  return m_faults.isEmpty();
}

void UploadCacheCheck::check(const Job& job) {
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + job.companyDatabase());
  // Before the first run that got through its update scripts there is no cache yet.
  if (company.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                           "name = 'BrmZAMOFTPFiles'"))
          .isEOF()) {
    return;
  }
  db::Recordset rows = company.openRecordset(
      QStringLiteral("SELECT Filename, Filedate, Filesize FROM BrmZAMOFTPFiles WHERE Mandant = 1 ORDER BY Filename"));
  const QDir upload(job.path(QStringLiteral("upload")));
  for (; !rows.isEOF(); rows.moveNext()) {
    const QString source = rows.value(QStringLiteral("Filename")).toText();
    const QString copy = upload.filePath(QFileInfo(source).fileName());
    if (!QFileInfo::exists(copy)) {
      m_faults << source + QStringLiteral(" is recorded as uploaded, but ") + copy + QStringLiteral(" is missing");
      continue;
    }
    const QFileInfo now(source);
    if (!now.exists() || now.size() != rows.value(QStringLiteral("Filesize")).toInt64() ||
        seconds(toNaive(now.lastModified())) != seconds(rows.value(QStringLiteral("Filedate")).toDateTime())) {
      continue;  // the source changed since; its recorded copy can no longer be compared
    }
    ++m_compared;
    if (readFile(source) != readFile(copy)) {
      m_faults << source + QStringLiteral(" is recorded as uploaded as it is, but ") + copy +
                      QStringLiteral(" has other content");
    }
  }
}

bool UploadCacheCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  if (m_compared == 0) fail(QStringLiteral("no recorded upload could be compared with its source"));
  out() << "upload cache: " << m_compared << " recorded uploads compared with their sources\n";
  return m_faults.isEmpty() && m_compared > 0;
}

QList<StatusReport> statusReports(const QList<test::ShopRequest>& accepted) {
  QList<StatusReport> reports;
  for (const test::ShopRequest& request : accepted) {
    const qsizetype query = request.path.indexOf(u'?');
    if (query < 0 || request.path.left(query) != QLatin1String("/status")) continue;
    const QUrlQuery values(request.path.mid(query + 1));
    reports.append({values.queryItemValue(QStringLiteral("pass")),
                    QString::fromLatin1(kShopId) + values.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded),
                    values.queryItemValue(QStringLiteral("deliverycomplete")) == QLatin1String("1")});
  }
  return reports;
}

QStringList statusFaults(const QList<SalesDocument>& documents, const QList<StatusReport>& reports,
                         const QMap<QString, OrderState>& states, bool complete) {
  QMap<QString, int> flags;
  for (const SalesDocument& document : documents) flags[document.orderId] |= document.flags;
  QMap<QString, QStringList> accepted;
  for (const StatusReport& report : reports) {
    accepted[report.orderId] << report.pass;
    if (report.complete) accepted[report.orderId] << QStringLiteral("delivered completely");
  }
  QStringList faults;
  // Each flag with the report it needs and the least state the ERP's users must have made for it.
  struct Rule {
    int flag;
    const char* report;
    OrderState state;
  };
  constexpr Rule kRules[] = {
      {1, "delivered", OrderState::Delivered},       {2, "delivered completely", OrderState::Delivered},
      {4, "invoiced", OrderState::Invoiced},         {8, "invoiced", OrderState::Invoiced},
      {32, "paid", OrderState::Paid},                {64, "paid", OrderState::WrittenOff},
  };
  const auto made = [&](const QString& order, OrderState least) {
    const OrderState state = states.value(order, OrderState::Imported);
    if (least == OrderState::Paid || least == OrderState::WrittenOff) return state == least;
    return state >= least;
  };
  bool anyFlag = false;
  for (auto it = flags.begin(); it != flags.end(); ++it) {
    anyFlag = anyFlag || it.value() != 0;
    for (const Rule& rule : kRules) {
      if ((it.value() & rule.flag) == 0) continue;
      if (!accepted.value(it.key()).contains(QLatin1String(rule.report))) {
        faults << QStringLiteral("%1 records flag %2, but the shop accepted no report \"%3\" of it")
                      .arg(it.key())
                      .arg(rule.flag)
                      .arg(QLatin1String(rule.report));
      }
      if (!made(it.key(), rule.state)) {
        faults << QStringLiteral("%1 records flag %2 of a state the ERP never reached").arg(it.key()).arg(rule.flag);
      }
    }
  }
  if (complete) {
    for (auto it = states.begin(); it != states.end(); ++it) {
      for (const Rule& rule : kRules) {
        if (rule.flag == 1 || !made(it.key(), rule.state) || (flags.value(it.key()) & rule.flag) != 0) continue;
        faults << QStringLiteral("%1 reached the state of flag %2 in the ERP, but no document records it")
                      .arg(it.key())
                      .arg(rule.flag);
      }
    }
  }
  if (!anyFlag) faults << QStringLiteral("no status was recorded as sent");
  return faults;
}

}  // namespace zamo::killtest
