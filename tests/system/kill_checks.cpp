#include "kill_checks.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <optional>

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
    if (profile.owns(file)) return &profile;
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
      // The file of the export that marks is packed only by a run that had something new for it.
      if (profile.marks == ExportProfile::Marks::Documents && !originals->exists(profile.file)) continue;
      if (!names.contains(profile.firstFile())) faults << archive + QStringLiteral(" lacks ") + profile.firstFile();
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

// Checks the files of a folder: each profile's file there (the export that marks only where
// `marked` says so) and whole, nothing else but `extra`.
bool checkFolder(const QString& folder, const QList<ExportProfile>& profiles, const QStringList& extra,
                 bool marked) {
  bool ok = true;
  const QStringList files = filesIn(folder);
  for (const ExportProfile& profile : profiles) {
    if (profile.marks == ExportProfile::Marks::Documents && !marked) continue;
    if (!files.contains(profile.firstFile())) {
      ok = fail(QStringLiteral("no ") + profile.firstFile() + QStringLiteral(" in ") + folder);
    }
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


// The name the program gives a file of the shop's answer to an order request.
constexpr const char* kShopAnswer = "XMLHTTP_";

// The bytes of every order file the shop wrote.
QSet<QByteArray> writtenOrderFiles(const Job& job) {
  QSet<QByteArray> written;
  for (const QByteArray& bytes : job.orderFileWriter().contents()) written.insert(bytes);
  return written;
}

}  // namespace

QString orderFileFault(const QString& name, const QByteArray& bytes, const QSet<QByteArray>& written,
                       const QList<int>& offered) {
  if (written.contains(bytes)) return QString();
  if (!name.startsWith(QLatin1String(kShopAnswer))) return QStringLiteral("is no order file as the shop wrote it");
  // The program writes the answer in Windows-1252 and says so; its orders are ASCII.
  QByteArray text = bytes;
  text.replace("encoding=\"windows-1252\"", "encoding=\"ISO-8859-1\"");
  QXmlStreamReader xml(text);
  int orders = 0;
  bool root = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (!root) {
      root = true;
      if (xml.name() != QLatin1String("OLOrders")) return QStringLiteral("is no list of orders");
    } else if (xml.name() == QLatin1String("TransactionID")) {
      const int order = xml.readElementText().toInt();
      ++orders;
      if (!offered.contains(order)) return QStringLiteral("holds order %1, which the shop never offered").arg(order);
    }
  }
  if (xml.hasError()) return QStringLiteral("is cut short or broken: ") + xml.errorString();
  if (orders == 0) return QStringLiteral("holds no order");
  return QString();
}

bool checkOrders(const Job& job) {
  QMap<QString, int> documents;
  for (const SalesDocument& document : salesDocuments(job.companyDatabase())) {
    if (isOrderDocument(document)) ++documents[document.orderId];
  }
  bool ok = true;
  int missing = 0;
  int good = 0;
  for (const int number : job.orderNumbers()) {
    const int count = documents.value(QString::fromLatin1(kShopId) + QString::number(number));
    if (badOrder(number)) {
      if (count > 0) ok = fail(QStringLiteral("bad order %1 is in the ERP %2 times").arg(number).arg(count));
      continue;
    }
    ++good;
    if (count == 0) ++missing;
    if (count > 1) ok = fail(QStringLiteral("order %1 is in the ERP %2 times").arg(number).arg(count));
  }
  if (missing > 0) ok = fail(QStringLiteral("%1 orders are not in the ERP").arg(missing));
  if (documents.size() != good - missing) ok = fail(QStringLiteral("the ERP holds documents of unknown orders"));

  // A file the archive or an ERRORS folder holds is whole; a killed copy left it whole or under a
  // hidden name. Where each file went, by the layout of the run that archived it, OrderCheck saw
  // after every run.
  const QSet<QByteArray> written = writtenOrderFiles(job);
  int answers = 0;
  int inErrors = 0;
  for (const QString& relative :
       {QStringLiteral("archive"), QStringLiteral("archive/ERRORS"), QStringLiteral("orders/ERRORS")}) {
    const QDir folder(job.path(relative));
    for (const QString& name : filesIn(folder.path())) {
      const QString fault = orderFileFault(name, readFile(folder.filePath(name)), written, job.orderFileWriter().offered());
      if (!fault.isEmpty()) ok = fail(folder.filePath(name) + u' ' + fault);
      if (name.startsWith(QLatin1String(kShopAnswer))) ++answers;
      if (relative.endsWith(QLatin1String("ERRORS"))) ++inErrors;
    }
  }
  // Nothing waits where an intake takes it.
  for (const QString& folder :
       {job.path(QStringLiteral("pickup")), job.ftpOrderFolder(), job.path(QStringLiteral("orders"))}) {
    QStringList left = filesIn(folder);
    left.removeIf([](const QString& name) { return name.startsWith(QLatin1String(kRenamePrefix)); });
    if (!left.isEmpty()) ok = fail(QStringLiteral("files left in %1: %2").arg(folder, left.join(u' ')));
  }
  out() << "documents " << documents.size() << " of " << good << " good orders (" << job.orders() - good
        << " bad ones never imported), order files " << job.orderFiles().size() << ", files in ERRORS " << inErrors
        << ", the shop's answers " << answers << " archived\n";
  return ok;
}

bool checkExportFiles(const Job& job) {
  const QList<ExportProfile> profiles = exportProfiles();
  const QString exportFolder = job.path(QStringLiteral("export"));
  const QString uploadFolder = job.path(QStringLiteral("upload"));
  const QString archive = job.path(QStringLiteral("zip/") + QString::fromLatin1(kArchive));
  // The export that marks wrote its file in the last run when it had something new; the copies
  // into the upload folder keep the one an earlier run wrote.
  const bool marked = std::any_of(profiles.begin(), profiles.end(), [&](const ExportProfile& profile) {
    return profile.marks == ExportProfile::Marks::Documents && QFileInfo::exists(QDir(exportFolder).filePath(profile.file));
  });
  bool ok = true;
  // A person's files and, in the upload folder, the copies its mask makes of those of the export
  // folder, each with the bytes of its original.
  QStringList exportExtra;
  QStringList uploadExtra{QString::fromLatin1(kArchive)};
  for (const PersonFile& person : job.personFiles()) {
    const QFileInfo file(person.relative);
    if (file.path() == QLatin1String("export")) exportExtra << file.fileName();
    if (file.path() == QLatin1String("upload")) uploadExtra << file.fileName();
    if (person.copy.isEmpty()) continue;
    uploadExtra << QFileInfo(person.copy).fileName();
    // A person's file gone is PersonFileCheck's; the upload folder's mask no longer finds it.
    if (!QFileInfo::exists(job.path(person.relative))) continue;
    if (!QFileInfo::exists(job.path(person.copy))) {
      ok = fail(QStringLiteral("no ") + person.copy + QStringLiteral(", the copy of the person's file ") +
                person.relative);
    } else if (readFile(job.path(person.copy)) != person.bytes) {
      ok = fail(job.path(person.copy) + QStringLiteral(", the copy of the person's file ") + person.relative +
                QStringLiteral(", has other bytes"));
    }
  }
  ok = checkFolder(exportFolder, profiles, exportExtra, marked) && ok;
  ok = checkFolder(uploadFolder, profiles, uploadExtra, marked) && ok;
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
  // On the FTP server: the CSV files one by one, the XML files packed.
  QStringList atServer;
  for (const ExportProfile& profile : profiles) {
    if (profile.format != QLatin1String("CSV")) continue;
    const QString copy = job.ftpPath(profile.file);
    if (!QFileInfo::exists(copy)) {
      ok = fail(QStringLiteral("no ") + profile.file + QStringLiteral(" on the FTP server"));
      continue;
    }
    atServer << profile.file;
    const QString fault = exportFileFault(profile, readFile(copy));
    if (!fault.isEmpty()) ok = fail(copy + QStringLiteral(": ") + fault);
  }
  const QString dataArchive = job.ftpPath(QString::fromLatin1(kDataArchive));
  if (!QFileInfo::exists(dataArchive)) {
    ok = fail(QStringLiteral("no ") + QString::fromLatin1(kDataArchive) + QStringLiteral(" on the FTP server"));
  } else {
    atServer << QString::fromLatin1(kDataArchive);
    ok = checkArchive(dataArchive, profiles, nullptr) && ok;
  }
  const int leftovers = QDir(uploadFolder).entryList(QDir::Files | QDir::Hidden).size() - filesIn(uploadFolder).size();
  out() << "export files " << filesIn(exportFolder).join(u' ') << ", upload folder " << filesIn(uploadFolder).join(u' ')
        << " (" << leftovers << " hidden copies of the last run), FTP server " << atServer.join(u' ') << '\n';
  return ok;
}

bool programTemporary(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral(R"(^\..+\.[0-9a-f]{1,8}\.tmp(\.[0-9a-z]{6})?$)"));
  return pattern.match(name).hasMatch();
}

QStringList staleHiddenCopies(const QString& root, const QStringList& folders, const QList<RunStep>& steps,
                              const QDateTime& runStart, const QStringList& swept) {
  QStringList looked;
  for (const QString& relative : folders) {
    const QString folder = QFileInfo(QDir(root).filePath(relative)).canonicalFilePath();
    if (folder.isEmpty()) continue;
    // A run sweeps a folder before its first write there; a run killed before it wrote one, or
    // before it began to write, need not have. The sweep's own hidden file, made before it looks,
    // is opened only: a write is a copy's.
    const bool wrote = std::any_of(steps.begin(), steps.end(), [&](const RunStep& step) {
      const QFileInfo file(step.traced.path);
      return step.traced.changed() && step.traced.key.kind == StepKind::Write && file.path() == folder &&
             programTemporary(file.fileName());
    });
    if (wrote || swept.contains(relative)) looked << relative;
  }
  for (const QString& relative : swept) {
    if (!looked.contains(relative)) looked << relative;
  }
  // A file time may lie up to two seconds before its moment (a FAT share's steps): the program
  // leaves a file that young, lest it take one being written for a leftover.
  const QDateTime before = runStart.addSecs(-2);
  QStringList stale;
  for (const QString& relative : looked) {
    const QDir folder(QDir(root).filePath(relative));
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
      if (programTemporary(file.fileName()) && file.lastModified() < before) {
        stale << (relative.isEmpty() ? file.fileName() : relative + u'/' + file.fileName());
      }
    }
  }
  return stale;
}

QStringList strayRuntimeFolders(const QString& folder) {
  const QString reused = QStringLiteral("zamo-runtime-%1").arg(::getuid());
  QStringList stray =
      QDir(folder).entryList({QStringLiteral("zamo-runtime-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
  stray.removeAll(reused);
  return stray;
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
  const QString dataArchive = QStringLiteral("zip/") + QString::fromLatin1(kDataArchive);
  const QString uploaded = QStringLiteral("upload/") + QString::fromLatin1(kArchive);
  const FileFault entryFault = [&](const ExportProfile& profile, const QByteArray& bytes) {
    return fault(profile, bytes, records);
  };
  for (const QString& relative : {archive, dataArchive, uploaded}) {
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
  out() << "files after each run: " << m_files << " export files, archives and configurations looked at in "
        << m_checks << " looks, " << m_faults.size() << " faults, " << m_temporaries << " temporary files beside them\n";
  return m_faults.isEmpty();
}

void OrderCheck::check(const Job& job, const QString& when, const QList<SalesDocument>& documentsInErp) {
  ++m_checks;
  const OrderFiles& writer = job.orderFileWriter();
  const QSet<QByteArray> written = writtenOrderFiles(job);
  const QDir pickup(job.path(QStringLiteral("pickup")));
  const QDir remote(job.ftpOrderFolder());
  const QDir orders(job.path(QStringLiteral("orders")));
  const QDir archive(job.path(QStringLiteral("archive")));
  const QDir errors(archive.filePath(QStringLiteral("ERRORS")));
  // Each fault named once, after the first run that showed it.
  // `named`: what makes the fault the same as one named before, the text itself where nothing else.
  const auto fault = [&](const QString& text, const QString& named = QString()) {
    const QString key = named.isEmpty() ? text : named;
    if (m_named.contains(key)) return;
    m_named.insert(key);
    m_faults << when + QStringLiteral(": ") + text;
  };
  // Gives `take` each order file of the folder that is whole, with its bytes, and counts the shop's
  // answers among them; one that is not whole is a fault.
  const auto eachWholeFile = [&](const QDir& folder, const std::function<void(const QString&, const QByteArray&)>& take) {
    for (const QString& name : filesIn(folder.path())) {
      const QByteArray bytes = readFile(folder.filePath(name));
      const QString found = orderFileFault(name, bytes, written, writer.offered());
      if (!found.isEmpty()) {
        fault(folder.filePath(name) + u' ' + found);
        continue;
      }
      if (name.startsWith(QLatin1String(kShopAnswer))) ++m_answers;
      take(name, bytes);
    }
  };

  // What waits whole in the order folder.
  QSet<int> waiting;
  eachWholeFile(orders, [&](const QString& name, const QByteArray& bytes) {
    for (const int order : ordersOfFile(bytes)) waiting.insert(order);
    if (name.startsWith(QLatin1String(kShopAnswer))) m_answerFiles.insert(name, ordersOfFile(bytes));
  });

  // Each order in the ERP at most once; one it lacks still offered or waiting.
  QMap<QString, int> documents;
  for (const SalesDocument& document : documentsInErp) {
    if (isOrderDocument(document)) ++documents[document.orderId];
  }
  const auto imported = [&](int order) { return documents.value(QString::fromLatin1(kShopId) + QString::number(order)) > 0; };
  QMap<int, QString> fileOf;
  for (const QString& name : job.orderFiles()) {
    for (const int order : writer.ordersIn(name)) fileOf.insert(order, name);
  }
  const int last = job.lastOrderId();
  for (const int number : job.orderNumbers()) {
    const int count = documents.value(QString::fromLatin1(kShopId) + QString::number(number));
    if (badOrder(number)) {
      if (count > 0) fault(QStringLiteral("bad order %1 is in the ERP %2 times").arg(number).arg(count));
      continue;
    }
    if (count > 1) fault(QStringLiteral("order %1 is in the ERP %2 times").arg(number).arg(count));
    if (count > 0 || waiting.contains(number)) continue;
    bool offered = false;
    QString where;
    switch (job.sourceOf(number)) {
      case OrderSource::Pickup:
        offered = pickup.exists(fileOf.value(number));
        where = QStringLiteral("in ") + pickup.path();
        break;
      case OrderSource::FtpServer:
        offered = remote.exists(fileOf.value(number));
        where = QStringLiteral("on the FTP server");
        break;
      case OrderSource::Shop:
        offered = number > last;
        where = QStringLiteral("by the shop's order export (the last order imported is %1)").arg(last);
        break;
    }
    if (offered) {
      ++m_stillOffered;
      continue;
    }
    // Named once for the order, whatever its last order imported by then.
    fault(QStringLiteral("order %1 is neither in the ERP nor offered %2 nor waiting whole in the order folder")
              .arg(number)
              .arg(where),
          QStringLiteral("order %1 lost").arg(number));
  }

  // Each order file where it was offered, in the order folder, or archived: a good one in the
  // archive, or deleted by a run without archive once its orders are in the ERP; a bad one in an
  // ERRORS folder, or in the archive where a run whose archive lacks ERRORS put it.
  const ArchiveLayout layout = job.turn().archive;
  const QDir orderErrors(orders.filePath(QStringLiteral("ERRORS")));
  // `offered`: the file is still where the shop offered it; `answer`: the program wrote it of the
  // shop's answer, offered nowhere.
  // What the run just checked could take: the files offered or waiting in the order folder at the
  // last check, and those new since. Only such a file can it have put by its own layout.
  QSet<QString> inReach;
  const auto place = [&](const QString& name, const QList<int>& held, bool offered, bool answer) {
    const bool bad = std::any_of(held.begin(), held.end(), badOrder);
    const bool inErrors = errors.exists(name) || orderErrors.exists(name);
    const bool inArchive = archive.exists(name);
    const bool reached = m_inReach.contains(name) || !m_known.contains(name);
    m_known.insert(name);
    if (offered || orders.exists(name)) inReach.insert(name);
    if (reached && bad && inArchive && layout == ArchiveLayout::NoErrorsFolder) m_badArchived.insert(name);
    const bool placed = bad ? inErrors || (inArchive && m_badArchived.contains(name)) : inArchive;
    if (placed) ++m_archived;
    if (placed && inErrors) ++m_inErrors;
    if (reached && !bad && !offered && !orders.exists(name) && !inArchive && !m_deleted.contains(name) &&
        layout == ArchiveLayout::NoArchive && std::all_of(held.begin(), held.end(), imported)) {
      m_deleted.insert(name);
    }
    if (!offered && !orders.exists(name) && !placed && !m_deleted.contains(name)) {
      fault(QStringLiteral("%1 is neither %2in the order folder nor in %3")
                .arg(answer ? name + QStringLiteral(", the shop's answer the program wrote,") : name,
                     answer ? QString() : QStringLiteral("where it was offered nor "),
                     bad ? errors.path() : archive.path()));
    }
    if (!bad && inErrors) fault(QStringLiteral("%1 is in an ERRORS folder").arg(name));
    if (bad && inArchive && !m_badArchived.contains(name)) fault(QStringLiteral("%1 is in %2").arg(name, archive.path()));
  };
  for (const QString& name : job.orderFiles()) {
    place(name, writer.ordersIn(name), pickup.exists(name) || remote.exists(name), false);
  }
  // The shop's answers: those the run wrote, and those seen in the order folder or where the import
  // puts them, whole, with the orders they hold. A copy in the archive or an ERRORS folder is whole
  // or not there under its name.
  for (auto it = job.answersWritten().begin(); it != job.answersWritten().end(); ++it) {
    if (!m_answerFiles.contains(it.key())) m_answerFiles.insert(it.key(), it.value());
  }
  for (const QDir& folder : {archive, errors, orderErrors}) {
    eachWholeFile(folder, [&](const QString& name, const QByteArray& bytes) {
      if (name.startsWith(QLatin1String(kShopAnswer))) m_answerFiles.insert(name, ordersOfFile(bytes));
    });
  }
  for (auto it = m_answerFiles.cbegin(); it != m_answerFiles.cend(); ++it) place(it.key(), it.value(), false, true);
  m_inReach = inReach;
}

bool OrderCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  out() << "orders after each run: " << m_checks << " looks, " << m_faults.size() << " faults; " << m_archived
        << " order files found archived (" << m_inErrors << " in ERRORS), " << m_answers
        << " of the shop's answers found whole, " << m_answerFiles.size() << " followed to their place; " << m_stillOffered
        << " orders not imported yet still offered\n";
  return m_faults.isEmpty();
}

void LeftoverCheck::check(const Job& job, const QString& when, bool wholeRun) {
  // The configuration's folder too, and its link's target's: a save of the configuration goes
  // through a file of its own.
  QStringList folders = Job::copyFolders();
  folders << QString() << QFileInfo(job.configurationTarget()).dir().dirName();
  const QStringList swept = wholeRun ? job.sweptFolders() : QStringList();
  if (wholeRun) ++m_whole;
  const QStringList copies = staleHiddenCopies(job.path(QString()), folders, job.steps(), job.lastRunStart(), swept);
  m_copies += static_cast<int>(copies.size());
  for (const QString& copy : copies) {
    // Named once, after the first run that should have removed it.
    if (m_named.contains(copy)) continue;
    m_named.insert(copy);
    m_faults << when + QStringLiteral(": %1, a temporary file of the program's older than the run, is still there, in a "
                                      "folder the run %2")
                           .arg(copy, wholeRun ? QStringLiteral("swept") : QStringLiteral("wrote one into"));
  }
  for (const QString& folder : {job.path(QStringLiteral("tmp")), job.path(QString())}) {
    const QStringList stray = strayRuntimeFolders(folder);
    m_folders += static_cast<int>(stray.size());
    for (const QString& name : stray) {
      m_faults << when + QStringLiteral(": the runtime folder %1 is in %2, beside the one the program reuses")
                             .arg(name, QDir::cleanPath(folder));
    }
  }
}

bool LeftoverCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  out() << "left behind after each run: " << m_copies
        << " temporary files of the program's older than their run where it wrote one or swept (every copy folder after "
        << m_whole << " whole runs), " << m_folders << " runtime folders beside the reused one\n";
  return m_faults.isEmpty();
}

void ConfigurationCheck::check(const Job& job, const QString& when, const QList<SalesDocument>& documents,
                               int runningCount) {
  // Each fault named once, after the first run that showed it.
  const auto fault = [&](const QString& text) {
    if (m_named.contains(text)) return;
    m_named.insert(text);
    m_faults << when + QStringLiteral(": ") + text;
  };
  const QString name = job.path(QStringLiteral("ZAMO.INI"));
  if (job.configurationLinked()) {
    ++m_links;
    const QFileInfo link(name);
    const QFileInfo target(job.configurationTarget());
    if (!link.isSymLink()) {
      fault(QStringLiteral("%1 is no symbolic link to %2 any more, but %3")
                .arg(name, target.filePath(), link.exists() ? QStringLiteral("a file of its own") : QStringLiteral("gone")));
    } else if (link.symLinkTarget() != target.filePath()) {
      fault(QStringLiteral("%1 is a symbolic link to %2, not to %3").arg(name, link.symLinkTarget(), target.filePath()));
    }
    if (!target.isFile() || target.isSymLink()) {
      fault(QStringLiteral("%1, the target of the configuration's link, is no file any more").arg(target.filePath()));
    }
  }
  // The last of the shop's orders the run stored: the new order document of the greatest id.
  std::int32_t newest = -1;
  QString stored;
  for (const SalesDocument& document : documents) {
    if (!isOrderDocument(document) || m_documents.contains(document.id)) continue;
    m_documents.insert(document.id);
    const int order = document.orderId.mid(qstrlen(kShopId)).toInt();
    if (job.sourceOf(order) == OrderSource::Shop && document.id > newest) {
      newest = document.id;
      stored = QString::number(order);
    }
  }
  const QString file = job.configurationFile();
  const QByteArray text = QFileInfo::exists(file) ? readFile(file) : QByteArray();
  const QString lastOrderId = QString::fromUtf8(iniValue(text, "SellOrderImport", "LastOrderID"));
  // What the next run reads through the name: the target's where the link stayed one.
  const QString nextLastOrderId =
      QFileInfo::exists(name) ? QString::fromUtf8(iniValue(readFile(name), "SellOrderImport", "LastOrderID")) : QString();
  if (runningCount >= 0 && QFileInfo::exists(file)) {
    ++m_compared;
    const QString expected = stored.isEmpty() ? m_lastOrderId : stored;
    if (lastOrderId != expected) {
      fault(stored.isEmpty()
                ? QStringLiteral("%1 holds LastOrderID=%2, but the run stored none of the shop's orders, and it held %3 "
                                 "before")
                      .arg(file, lastOrderId, m_lastOrderId.isEmpty() ? QStringLiteral("none") : m_lastOrderId)
                : QStringLiteral("%1 holds LastOrderID=%2, but the last of the shop's orders the run stored is %3")
                      .arg(file, lastOrderId, stored));
    }
    const QString running = QString::fromUtf8(iniValue(text, "Interface", "IsRunning"));
    if (running != QString::number(runningCount)) {
      fault(QStringLiteral("%1 holds IsRunning=%2, but the run's log last set it to %3")
                .arg(file, running.isEmpty() ? QStringLiteral("(none)") : running)
                .arg(runningCount));
    }
  }
  m_lastOrderId = nextLastOrderId;
}

bool ConfigurationCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  const bool compared = m_compared > 0 || fail(QStringLiteral("no whole run's records in the configuration were compared"));
  out() << "configuration after each run: " << m_links << " looks at its link, " << m_compared
        << " whole runs' LastOrderID and count of running instances compared, " << m_faults.size() << " faults\n";
  return m_faults.isEmpty() && compared;
}

void PersonFileCheck::check(const Job& job, const QString& when) {
  ++m_checks;
  // Each file named once, after the run that first left it gone or changed.
  const auto fault = [&](const QString& relative, const QString& text) {
    if (m_named.contains(relative)) return;
    m_named.insert(relative);
    m_faults << when + QStringLiteral(": ") + job.path(relative) + QStringLiteral(", ") + text;
  };
  for (const PersonFile& person : job.personFiles()) {
    ++m_files;
    const QFileInfo file(job.path(person.relative));
    if (!file.exists()) {
      fault(person.relative, QStringLiteral("a person's file, is gone"));
    } else if (readFile(file.filePath()) != person.bytes) {
      fault(person.relative, QStringLiteral("a person's file, has other bytes"));
    } else if (file.lastModified().toMSecsSinceEpoch() != person.modified.toMSecsSinceEpoch()) {
      fault(person.relative, QStringLiteral("a person's file, was changed at %1, not at %2")
                                 .arg(file.lastModified().toString(Qt::ISODateWithMs),
                                      person.modified.toString(Qt::ISODateWithMs)));
    }
    if (person.copy.isEmpty() || !QFileInfo::exists(job.path(person.copy))) continue;
    ++m_copies;
    if (readFile(job.path(person.copy)) != person.bytes) {
      fault(person.copy, QStringLiteral("the upload folder's copy of the person's file %1, has other bytes").arg(person.relative));
    }
  }
}

bool PersonFileCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  const bool any = m_files > 0 || fail(QStringLiteral("the job has no person's file"));
  out() << "a person's files after each run: " << m_files << " looked at in " << m_checks << " looks, " << m_copies
        << " copies of them in the upload folder, " << m_faults.size() << " faults\n";
  return m_faults.isEmpty() && any;
}

namespace {

// The same file by two spellings of its path: its folder's real path and its name.
QString realPath(const QString& path) {
  const QFileInfo file(path);
  const QString folder = QFileInfo(file.path()).canonicalFilePath();
  return (folder.isEmpty() ? QDir::cleanPath(file.path()) : folder) + u'/' + file.fileName();
}

// Whether a name in an output folder is a temporary one: the export's "_tmp_" file, a hidden copy,
// the ZIP library's file beside an archive.
bool temporaryOutput(const QString& name) {
  static const QRegularExpression zipTemporary(QStringLiteral(R"(\.zip\.[A-Za-z0-9]{6}$)"));
  return temporaryName(name) || zipTemporary.match(name).hasMatch();
}

}  // namespace

void OutputCheck::check(const Job& job, const QString& when, const QStringList& removedByRule) {
  QSet<QString> removed;
  for (const QString& path : removedByRule) removed.insert(realPath(path));
  // A person's files are PersonFileCheck's.
  QSet<QString> persons;
  for (const PersonFile& person : job.personFiles()) persons.insert(person.relative);
  QSet<QString> now;
  for (const char* folder : {"export", "zip", "upload"}) {
    for (const QString& name : filesIn(job.path(QString::fromLatin1(folder)))) {
      const QString relative = QString::fromLatin1(folder) + u'/' + name;
      if (!temporaryOutput(name) && !persons.contains(relative)) now.insert(relative);
    }
  }
  m_files += static_cast<int>(now.size());
  for (const QString& relative : std::as_const(m_seen)) {
    if (now.contains(relative)) continue;
    if (removed.contains(realPath(job.path(relative)))) {
      ++m_removed;
      continue;
    }
    m_faults << when + QStringLiteral(": %1 is gone, and the run's log names no removal of it by the program's rule")
                           .arg(job.path(relative));
  }
  m_seen = now;
}

bool OutputCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  out() << "outputs after each run: " << m_files << " files under their final names seen, " << m_removed
        << " gone as the log named them removed by the program's rule, " << m_faults.size() << " gone unnamed\n";
  return m_faults.isEmpty();
}

namespace {

// A version of a file by its date to the second and its size, and its content's hash.
QString versionKey(const QDateTime& date, qint64 size) { return seconds(date) + u'/' + QString::number(size); }
QByteArray contentHash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

}  // namespace

void UploadCacheCheck::check(const Job& job, const QString& when) {
  const QString exportFolder = QDir::cleanPath(job.path(QStringLiteral("export")));
  for (const QFileInfo& file : QDir(exportFolder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
    m_versions[QDir::cleanPath(file.filePath())][versionKey(toNaive(file.lastModified()), file.size())].insert(
        contentHash(readFile(file.filePath())));
  }
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + job.companyDatabase());
  // Before the first run that got through its update scripts there is no cache yet.
  if (company.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                           "name = 'BrmZAMOFTPFiles'"))
          .isEOF()) {
    return;
  }
  db::Recordset rows = company.openRecordset(QStringLiteral(
      "SELECT Filename, Filedate, Filesize, LastUpload FROM BrmZAMOFTPFiles WHERE Mandant = 1 ORDER BY Filename"));
  const QString archive = QDir::cleanPath(job.path(QStringLiteral("zip/") + QString::fromLatin1(kArchive)));
  QString dataError;
  QList<test::ZipContent> data;
  bool dataRead = false;
  for (; !rows.isEOF(); rows.moveNext()) {
    const QString source = rows.value(QStringLiteral("Filename")).toText();
    const Record record{rows.value(QStringLiteral("Filedate")).toDateTime(),
                        rows.value(QStringLiteral("Filesize")).toInt64(),
                        rows.value(QStringLiteral("LastUpload")).toDateTime()};
    const bool recordedSince = m_seen.value(source) != record;
    m_seen.insert(source, record);
    const QFileInfo now(source);
    // Where the source changed since the record, its recorded copy cannot be compared with it.
    const bool comparable = now.exists() && now.size() == record.size &&
                            seconds(toNaive(now.lastModified())) == seconds(record.date);
    const QString name = now.fileName();
    QString upload;
    std::optional<QByteArray> copy;
    QString where;
    if (source == archive) {
      upload = QStringLiteral("upload folder");
      where = job.path(QStringLiteral("upload/")) + name;
      if (QFileInfo::exists(where)) copy = readFile(where);
    } else if (now.path() == exportFolder && name.endsWith(QLatin1String(".csv"))) {
      upload = QStringLiteral("FTP file");
      where = job.ftpPath(name);
      if (QFileInfo::exists(where)) copy = readFile(where);
    } else if (now.path() == exportFolder && name.endsWith(QLatin1String(".xml"))) {
      // The archive on the server holds what the last upload packed: the files recorded since.
      if (!recordedSince) continue;
      upload = QStringLiteral("FTP archive");
      where = job.ftpPath(QString::fromLatin1(kDataArchive)) + u':' + name;
      if (!dataRead) {
        dataRead = true;
        if (QFileInfo::exists(job.ftpPath(QString::fromLatin1(kDataArchive)))) {
          data = test::zipContents(job.ftpPath(QString::fromLatin1(kDataArchive)), &dataError);
        } else {
          dataError = QStringLiteral("it is not there");
        }
      }
      for (const test::ZipContent& entry : data) {
        if (entry.name == name) copy = entry.bytes;
      }
      if (!dataError.isEmpty()) where += QStringLiteral(" (the archive cannot be read: ") + dataError + u')';
    } else {
      m_faults << when + QStringLiteral(": ") + source +
                      QStringLiteral(" is recorded as uploaded, but the job uploads it nowhere the cache records");
      continue;
    }
    if (!copy) {
      m_faults << when + QStringLiteral(": ") + source + QStringLiteral(" is recorded as uploaded, but ") + where +
                      QStringLiteral(" is missing");
      continue;
    }
    // A record older than the last check may stand for an earlier version than the source's now,
    // which the cache's rule counts as unchanged: only the run that recorded it shows its copy as
    // the source's now. A file on the FTP server is compared with the version it was recorded in,
    // where the test saw that one.
    if (!recordedSince || !comparable) {
      const auto file = m_versions.constFind(QDir::cleanPath(source));
      if (upload != QLatin1String("FTP file") || file == m_versions.constEnd()) continue;
      const auto version = file->constFind(versionKey(record.date, record.size));
      if (version == file->constEnd()) continue;
      ++m_versionsCompared;
      // Named once for each record, after the first run that showed it.
      const QString named = source + u' ' + versionKey(record.date, record.size);
      if (!version->contains(contentHash(*copy)) && !m_named.contains(named)) {
        m_named.insert(named);
        m_faults << when + QStringLiteral(": %1 is recorded as uploaded in its version of %2 (%3 bytes), but %4 holds %5 "
                                          "bytes of other content")
                               .arg(source, seconds(record.date))
                               .arg(record.size)
                               .arg(where)
                               .arg(copy->size());
      }
      continue;
    }
    ++m_compared[upload];
    if (readFile(source) != *copy) {
      m_faults << when + QStringLiteral(": ") + source + QStringLiteral(" is recorded as uploaded as it is, but ") +
                      where + QStringLiteral(" has other content");
    }
  }
}

bool UploadCacheCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  bool compared = true;
  QStringList figures;
  for (const char* upload : {"FTP archive", "FTP file", "upload folder"}) {
    const int count = m_compared.value(QLatin1String(upload));
    figures << QStringLiteral("%1 by %2").arg(count).arg(QLatin1String(upload));
    if (count == 0) compared = fail(QStringLiteral("no upload by %1 the cache records could be compared with its source")
                                        .arg(QLatin1String(upload)));
  }
  if (m_versionsCompared == 0) {
    compared = fail(QStringLiteral("no file on the FTP server could be compared with the version its record names"));
  }
  out() << "upload cache: recorded uploads compared with their sources: " << figures.join(QStringLiteral(", "))
        << "; files on the FTP server compared with the version their record names, after later runs: "
        << m_versionsCompared << '\n';
  return m_faults.isEmpty() && compared;
}

void MarkCheck::check(const Job& job, const QString& when) {
  for (const ExportProfile& profile : exportProfiles()) {
    if (profile.marks == ExportProfile::Marks::None) continue;
    const QString file = job.path(QStringLiteral("export/") + profile.file);
    if (!QFileInfo::exists(file)) continue;
    const QByteArray bytes = readFile(file);
    // A file seen before is not counted again; one the run wrote anew is, even with the same bytes.
    const QString version = QFileInfo(file).lastModified().toString(Qt::ISODateWithMs) + u' ' +
                            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (m_versions.value(profile.file) == version) continue;
    m_versions.insert(profile.file, version);
    // A file cut short is the half-file check's; what it holds under its final name counts here.
    if (profile.marks == ExportProfile::Marks::Articles) {
      for (const QStringList& record : csvRecords(bytes)) ++m_articleRecords[record.value(0)];
      continue;
    }
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("DATA_BelegID")) continue;
      bool number = false;
      const qint64 id = xml.readElementText().toLongLong(&number);
      if (number) m_exported.insert(id);
    }
  }
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + job.companyDatabase());
  db::Recordset marked = company.openRecordset(
      QStringLiteral("SELECT BelID FROM KHKVKBelege WHERE Mandant = 1 AND USER_Exportiert <> 0 ORDER BY BelID"));
  m_marked = 0;
  for (; !marked.isEOF(); marked.moveNext()) {
    ++m_marked;
    const qint64 id = marked.value(QStringLiteral("BelID")).toInt64();
    if (m_exported.contains(id)) continue;
    m_faults << when + QStringLiteral(": document %1 is marked as exported, but no file of the export that marks "
                                      "held it under its final name")
                           .arg(id);
    // Reported once: it counts as exported from here on.
    m_exported.insert(id);
  }
  db::Recordset counted = company.openRecordset(QStringLiteral(
      "SELECT Artikelnummer, USER_Exporte FROM KHKArtikel WHERE Mandant = 1 AND USER_Exporte <> 0 ORDER BY Artikelnummer"));
  m_counted = 0;
  for (; !counted.isEOF(); counted.moveNext()) {
    const QString article = counted.value(QStringLiteral("Artikelnummer")).toText();
    const int exports = static_cast<int>(counted.value(QStringLiteral("USER_Exporte")).toInt64());
    m_counted += exports;
    const int records = m_articleRecords.value(article);
    if (exports <= records) continue;
    m_faults << when + QStringLiteral(": article %1 counts %2 exports, but the files of its export held %3 records of it "
                                      "under their final name")
                           .arg(article)
                           .arg(exports)
                           .arg(records);
    m_articleRecords.insert(article, exports);
  }
}

bool MarkCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  bool marked = m_marked > 0 || fail(QStringLiteral("no document was marked as exported"));
  marked = (m_counted > 0 || fail(QStringLiteral("no article's export was counted"))) && marked;
  int records = 0;
  for (const int count : m_articleRecords) records += count;
  out() << "marks: " << m_marked << " documents marked as exported, " << m_exported.size()
        << " found in files of the export that marks under their final name; " << m_counted
        << " exports of articles counted, " << records << " records of them in files under their final name\n";
  return m_faults.isEmpty() && marked;
}

namespace {

// Each flag with the report it needs and the least state the ERP's users must have made for it.
struct FlagRule {
  int flag;
  const char* report;
  OrderState state;
};
constexpr FlagRule kRules[] = {
    {1, "delivered", OrderState::Delivered},       {2, "delivered completely", OrderState::Delivered},
    {4, "invoiced", OrderState::Invoiced},         {8, "invoiced", OrderState::Invoiced},
    {32, "paid", OrderState::Paid},                {64, "paid", OrderState::WrittenOff},
};

// The reports a report stands for: its pass, and for a complete delivery that as well.
QStringList reportsOf(const StatusReport& report) {
  QStringList kinds{report.pass};
  if (report.complete) kinds << QStringLiteral("delivered completely");
  return kinds;
}

// The report the state of a flag line stands for (FlagLine::state as the passes write it); empty
// for one of no report.
QString reportOfState(const QString& state) {
  if (state.startsWith(QLatin1String("Berechnet")) || state.startsWith(QLatin1String("Vorgang erf"))) {
    return QStringLiteral("invoiced");
  }
  if (state.startsWith(QLatin1String("OP "))) return QStringLiteral("paid");
  if (state.startsWith(QLatin1String("vollst"))) return QStringLiteral("delivered completely");
  if (state.startsWith(QLatin1String("teil-geliefert"))) return QStringLiteral("delivered");
  return QString();
}

}  // namespace

QList<StatusReport> statusReports(const QList<test::ShopRequest>& accepted) {
  QList<StatusReport> reports;
  for (const test::ShopRequest& request : accepted) {
    const qsizetype query = request.path.indexOf(u'?');
    if (query < 0 || request.path.left(query) != QLatin1String("/status")) continue;
    const QUrlQuery values(request.path.mid(query + 1));
    reports.append({values.queryItemValue(QStringLiteral("pass")),
                    QString::fromLatin1(kShopId) + values.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded),
                    values.queryItemValue(QStringLiteral("deliverycomplete")) == QLatin1String("1"), request.arrivedMs});
  }
  return reports;
}

QStringList addedFlagFaults(const QMap<std::int32_t, std::int16_t>& before, const QList<SalesDocument>& documents,
                            const QList<StatusReport>& reports, const QList<FlagLine>& lines, int* added,
                            int* timed) {
  QStringList faults;
  for (const SalesDocument& document : documents) {
    const int gained = document.flags & ~before.value(document.id);
    const QString number = QStringLiteral("%1-%2").arg(document.year).arg(document.number);
    for (const FlagRule& rule : kRules) {
      if ((gained & rule.flag) == 0) continue;
      if (added != nullptr) ++*added;
      const QLatin1String wanted(rule.report);
      // The earliest arrival of a report of the order that the flag stands for.
      qint64 arrived = -1;
      bool accepted = false;
      for (const StatusReport& report : reports) {
        if (report.orderId != document.orderId || !reportsOf(report).contains(wanted)) continue;
        accepted = true;
        if (report.arrivedMs >= 0 && (arrived < 0 || report.arrivedMs < arrived)) arrived = report.arrivedMs;
      }
      if (!accepted) {
        faults << QStringLiteral("document %1 of %2 records flag %3 since the run, but the shop accepted no report \"%4\" "
                                 "of it in the run")
                      .arg(number, document.orderId)
                      .arg(rule.flag)
                      .arg(wanted);
        continue;
      }
      // The first line that shows the document recorded in that state; a run killed between the
      // save and its line shows none.
      const FlagLine* shown = nullptr;
      for (const FlagLine& line : lines) {
        if (line.document == number && line.orderId == document.orderId && reportOfState(line.state) == wanted &&
            (shown == nullptr || line.readAtMs < shown->readAtMs)) {
          shown = &line;
        }
      }
      if (shown == nullptr || arrived < 0) continue;
      if (timed != nullptr) ++*timed;
      if (shown->readAtMs < arrived) {
        faults << QStringLiteral("document %1 of %2 was recorded with flag %3 (\"%4\") before the shop received its report "
                                 "\"%5\": the log's line was read %6 ms before the report arrived")
                      .arg(number, document.orderId)
                      .arg(rule.flag)
                      .arg(shown->state, wanted)
                      .arg(arrived - shown->readAtMs);
      }
    }
  }
  return faults;
}

void FlagCheck::check(const Job& job, const QString& when, const QList<SalesDocument>& documents) {
  for (const QString& fault :
       addedFlagFaults(m_flags, documents, statusReports(job.acceptedRequests()), job.flagLines(), &m_added, &m_timed)) {
    m_faults << when + QStringLiteral(": ") + fault;
  }
  m_flags.clear();
  for (const SalesDocument& document : documents) m_flags.insert(document.id, document.flags);
}

bool FlagCheck::report() const {
  for (const QString& fault : m_faults) fail(fault);
  bool ok = m_added > 0 || fail(QStringLiteral("no run added a status flag"));
  ok = (m_timed > 0 || fail(QStringLiteral("no flag added could be compared with its report's arrival"))) && ok;
  out() << "status flags after each run: " << m_added << " added, " << m_timed
        << " of them compared with the arrival of their report, " << m_faults.size() << " faults\n";
  return m_faults.isEmpty() && ok;
}

QStringList statusFaults(const QList<SalesDocument>& documents, const QList<StatusReport>& reports,
                         const QMap<QString, OrderState>& states, bool complete) {
  QMap<QString, int> flags;
  for (const SalesDocument& document : documents) flags[document.orderId] |= document.flags;
  QMap<QString, QStringList> accepted;
  for (const StatusReport& report : reports) {
    accepted[report.orderId] << reportsOf(report);
  }
  QStringList faults;
  const auto made = [&](const QString& order, OrderState least) {
    return reached(states.value(order, OrderState::Imported), least);
  };
  bool anyFlag = false;
  for (auto it = flags.begin(); it != flags.end(); ++it) {
    anyFlag = anyFlag || it.value() != 0;
    for (const FlagRule& rule : kRules) {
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
      for (const FlagRule& rule : kRules) {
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
