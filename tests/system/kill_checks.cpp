#include "kill_checks.h"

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
      // The file of the export that marks is packed only by a run that had something new for it.
      if (profile.marks == ExportProfile::Marks::Documents && !originals->exists(profile.file)) continue;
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

// Checks the files of a folder: each profile's file there (the export that marks only where
// `marked` says so) and whole, nothing else but `extra`.
bool checkFolder(const QString& folder, const QList<ExportProfile>& profiles, const QStringList& extra,
                 bool marked) {
  bool ok = true;
  const QStringList files = filesIn(folder);
  for (const ExportProfile& profile : profiles) {
    if (profile.marks == ExportProfile::Marks::Documents && !marked) continue;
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

// The name of a hidden copy the program writes before a file gets its name: ".<name>.<hex>.tmp".
const QRegularExpression& hiddenCopy() {
  static const QRegularExpression pattern(QStringLiteral(R"(^\..+\.[0-9a-f]{1,8}\.tmp$)"));
  return pattern;
}

// The bytes of every order file the shop wrote.
QSet<QByteArray> writtenOrderFiles(const Job& job) {
  QSet<QByteArray> written;
  for (const QByteArray& bytes : job.orderFileWriter().contents()) written.insert(bytes);
  return written;
}

}  // namespace

bool checkOrders(const Job& job) {
  QMap<QString, int> documents;
  for (const SalesDocument& document : salesDocuments(job.companyDatabase())) {
    if (document.type == QLatin1String(kOrderType)) ++documents[document.orderId];
  }
  bool ok = true;
  int missing = 0;
  int good = 0;
  for (int number = 1; number <= job.orders(); ++number) {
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

  // A file with a bad order goes into ERRORS, every other one into the archive.
  const QDir archive(job.path(QStringLiteral("archive")));
  const QDir errors(archive.filePath(QStringLiteral("ERRORS")));
  int inErrors = 0;
  for (const QString& name : job.orderFiles()) {
    const bool bad = job.orderFileWriter().holdsBadOrder(name);
    const QDir& home = bad ? errors : archive;
    const QDir& other = bad ? archive : errors;
    if (bad && errors.exists(name)) ++inErrors;
    if (!home.exists(name)) ok = fail(name + QStringLiteral(" is not in ") + home.path());
    if (other.exists(name)) ok = fail(name + QStringLiteral(" is in ") + other.path());
  }
  // A file the archive holds is an order file as the shop wrote it; a killed copy left it whole or
  // under a hidden name.
  const QSet<QByteArray> written = writtenOrderFiles(job);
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
  out() << "documents " << documents.size() << " of " << good << " good orders (" << job.orders() - good
        << " bad ones never imported), order files " << job.orderFiles().size() << " (" << inErrors
        << " in ERRORS)\n";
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
  bool ok = checkFolder(exportFolder, profiles, {}, marked);
  ok = checkFolder(uploadFolder, profiles, {QString::fromLatin1(kArchive)}, marked) && ok;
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

QStringList staleHiddenCopies(const QString& root, const QStringList& folders, const QList<RunStep>& steps,
                              const QDateTime& runStart) {
  QStringList stale;
  for (const QString& relative : folders) {
    const QString folder = QFileInfo(QDir(root).filePath(relative)).canonicalFilePath();
    if (folder.isEmpty()) continue;
    // The leftovers go when the first hidden copy in a folder is made, before its first byte; a run
    // that wrote none there, or was killed before, need not have removed them.
    const bool copied = std::any_of(steps.begin(), steps.end(), [&](const RunStep& step) {
      const QFileInfo file(step.traced.path);
      return step.traced.changed() && step.traced.key.kind == StepKind::Write && file.path() == folder &&
             hiddenCopy().match(file.fileName()).hasMatch();
    });
    if (!copied) continue;
    // A file time may lie up to two seconds before its moment (a FAT share's steps): the program
    // leaves a copy that young, lest it take one being written for a leftover.
    const QDateTime before = runStart.addSecs(-2);
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
      if (hiddenCopy().match(file.fileName()).hasMatch() && file.lastModified() < before) {
        stale << relative + u'/' + file.fileName();
      }
    }
  }
  return stale;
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
  checkOrderFiles(job, when);
  checkHiddenCopies(job, when);
}

void HalfFileCheck::checkOrderFiles(const Job& job, const QString& when) {
  const QSet<QByteArray> written = writtenOrderFiles(job);
  const QDir pickup(job.path(QStringLiteral("pickup")));
  const QDir orders(job.path(QStringLiteral("orders")));
  const QDir archive(job.path(QStringLiteral("archive")));
  const QDir errors(archive.filePath(QStringLiteral("ERRORS")));
  for (const QString& name : job.orderFiles()) {
    const bool bad = job.orderFileWriter().holdsBadOrder(name);
    const bool waiting = pickup.exists(name) || orders.exists(name);
    const bool archived = (bad ? errors : archive).exists(name);
    if (archived) ++m_orderFiles;
    if (archived && bad) ++m_inErrors;
    if (!waiting && !archived) {
      m_faults << when + QStringLiteral(": %1 is neither in the pickup or order folder nor in %2")
                             .arg(name, bad ? errors.path() : archive.path());
    }
    if ((bad ? archive : errors).exists(name)) {
      m_faults << when + QStringLiteral(": %1 is in %2").arg(name, bad ? archive.path() : errors.path());
    }
  }
  // A copy in the archive or ERRORS is whole or not there under its name.
  for (const QDir& folder : {archive, errors}) {
    for (const QString& name : filesIn(folder.path())) {
      if (!written.contains(readFile(folder.filePath(name)))) {
        m_faults << when + QStringLiteral(": ") + folder.filePath(name) +
                        QStringLiteral(" is no order file as the shop wrote it");
      }
    }
  }
}

void HalfFileCheck::checkHiddenCopies(const Job& job, const QString& when) {
  const QStringList stale = staleHiddenCopies(job.path(QString()), Job::copyFolders(), job.steps(), job.lastRunStart());
  m_leftovers += static_cast<int>(stale.size());
  for (const QString& copy : stale) {
    m_faults << when + QStringLiteral(": %1, a hidden copy older than the run, is still there, in a folder the run "
                                      "wrote a hidden copy into")
                           .arg(copy);
  }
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
        << m_faults.size() << " faults, " << m_temporaries << " temporary files beside them; " << m_orderFiles
        << " order files found archived (" << m_inErrors << " in ERRORS); " << m_leftovers
        << " hidden copies older than their run left where it wrote\n";
  return m_faults.isEmpty();
}

void UploadCacheCheck::check(const Job& job, const QString& when) {
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + job.companyDatabase());
  // Before the first run that got through its update scripts there is no cache yet.
  if (company.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                           "name = 'BrmZAMOFTPFiles'"))
          .isEOF()) {
    return;
  }
  db::Recordset rows = company.openRecordset(QStringLiteral(
      "SELECT Filename, Filedate, Filesize, LastUpload FROM BrmZAMOFTPFiles WHERE Mandant = 1 ORDER BY Filename"));
  const QString exportFolder = QDir::cleanPath(job.path(QStringLiteral("export")));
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
    // Where the source changed since, its recorded copy can no longer be compared.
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
    if (!comparable) continue;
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
  out() << "upload cache: recorded uploads compared with their sources: " << figures.join(QStringLiteral(", ")) << '\n';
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
