#include "transfer/zip_packing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/file_utils.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "platform/zip/zip_writer.h"
#include "transfer/export_file_lists.h"

namespace zamo {
namespace {

constexpr int kLevel = 9;

// What ZipFiles or the packing prepared for CallZipDll: one archive and its entries, added to the
// archive or, with `replace`, making it anew.
struct ZipRequest {
  QString archive;
  QList<zip::ZipEntry> entries;
  bool replace = false;
};

ZipRequest& request() {
  static ZipRequest current;
  return current;
}

void logZip(const QString& message) { WriteLog(gsLogFile, message); }
void traceZip(const QString& message) { WriteLogExtended(gsLogFile, message); }

void logZipError(std::int32_t code) {
  logZip(QStringLiteral("ERROR: ZIP - ") + QString::number(code) + u'/' + ZipErrorText(code));
}

bool hasWildcard(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// One file for an archive, with the lines that report it.
struct PackItem {
  UploadFileStamp stamp;
  QString entryName;
  QString doneLine;
  QString failedLine;
};

PackItem exportItem(const QString& file, const QString& archive, const QString& kind, const QString& failurePrefix) {
  PackItem item;
  item.stamp.path = file;
  item.entryName = text::fileNameOf(text::normalizePath(file));
  item.doneLine = QStringLiteral("ZIP - ") + kind + QStringLiteral(" (") + file + QStringLiteral(") gezippt nach '") +
                  archive + QStringLiteral("' OK");
  item.failedLine = failurePrefix + QStringLiteral("ZIP - ") + kind + QStringLiteral(" (") + file +
                    QStringLiteral(") nach '") + archive + QStringLiteral("' konnte nicht gezippt werden");
  return item;
}

// Removes an archive that holds nothing of this run, so that the upload does not send the last
// run's for it, and names the removal in the log.
void removeArchive(const QString& archive) {
  const QString path = text::normalizePath(archive);
  // An archive whose name is a symbolic link keeps its link: the file it points to goes.
  const QString target = text::writeTarget(path);
  if (QFileInfo(target).isFile() && QFile::remove(target)) {
    logZip(QStringLiteral("ZIP-Archiv ohne neue Dateien entfernt: '") + path + u'\'');
  }
}

// Sweeps what a killed run's writer left beside the archive (its working files), once per run,
// before anything of the run lists the archive's folder or writes the archive.
void removeArchiveLeftovers(const QString& archive) { sweepLeftoversOnce(text::folderOf(text::normalizePath(archive))); }

// Makes the archive anew from every item that can be read, and logs each item's line. The earlier
// archive keeps its name until the new one is complete and takes the name over it; without an item
// to hold, or when the writer fails, there is no archive of this run and the earlier one goes.
// Returns the items that are in the archive.
QList<PackItem> pack(const QString& archive, const QList<PackItem>& items) {
  QList<PackItem> readable;
  for (const PackItem& item : items) {
    if (gbFileExists(item.stamp.path)) {
      readable << item;
    } else {
      logZipError(zip::codes::kOpenForRead);
      logZip(item.failedLine);
    }
  }
  if (readable.isEmpty()) {
    removeArchive(archive);
    return {};
  }
  request().archive = archive;
  request().entries.clear();
  request().replace = true;
  for (const PackItem& item : readable) {
    request().entries << zip::ZipEntry{text::normalizePath(item.stamp.path), item.entryName};
  }
  const bool packed = CallZipDll(false) == 0;
  for (const PackItem& item : readable) logZip(packed ? item.doneLine : item.failedLine);
  if (!packed) removeArchive(archive);
  return packed ? readable : QList<PackItem>();
}

// The export files of the run for ZIPFilename.
QList<PackItem> exportItems(const QString& archive) {
  const QString fehler = QStringLiteral("FEHLER: ");
  QList<PackItem> items;
  for (int p = 1; p <= kExportProfiles; ++p) {
    const QString& file = gsCustomerExportFiles[p];
    if (!file.isEmpty() && gbFileExists(file)) items << exportItem(file, archive, QStringLiteral("Kundenexport-Datei"), fehler);
  }
  for (int p = 1; p <= kProductExportProfiles; ++p) {
    const QStringList& parts = gsArtExportSplitFiles[p];
    if (parts.isEmpty()) {
      const QString& file = gsArtExportFiles[p];
      if (!file.isEmpty() && gbFileExists(file)) {
        items << exportItem(file, archive, QStringLiteral("Artikelexport-Datei"), fehler);
      }
      continue;
    }
    traceZip(QStringLiteral("ZIP Artikel-Dateien mit Split ..."));
    for (const QString& split : parts) {
      traceZip(QStringLiteral("ZIP Split-Artikel-Datei: ") + split);
      if (gbFileExists(split)) items << exportItem(split, archive, QStringLiteral("Split-Artikelexport-Datei"), fehler);
    }
  }
  for (int p = 1; p <= kExportProfiles; ++p) {
    const QString& file = gsOrderStatusExportFiles[p];
    if (!file.isEmpty() && gbFileExists(file)) {
      items << exportItem(file, archive, QStringLiteral("Vorgangs-/Belegexport-Datei"), fehler);
    }
  }
  return items;
}

// The names of the files of an upload folder, relative to the folder part of its DataDir: the
// files its mask matches, or with a DataDir ending in a separator those of its first subfolder.
QStringList dataDirNames(const QString& dataDir) {
  const QString folder = gsPathOf(dataDir);
  if (folder.size() != dataDir.size()) return listFilesByMask(folder, dataDir.mid(folder.size()));
  const QStringList subfolders =
      QDir(text::normalizePath(folder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  if (subfolders.isEmpty()) return {};
  QStringList names;
  for (const QString& name : listFilesByMask(folder + subfolders.first(), QStringLiteral("*.*"))) {
    names << subfolders.first() + u'/' + name;
  }
  return names;
}

// The new or changed files of upload folder n, packed into its archive.
PackedDataFiles packDataDir(int n) {
  const QString& dataDir = cfg.DataDir[n];
  const QString& archive = cfg.ZIPFilenameData[n];
  traceZip(QStringLiteral("ZIP Data-Files(") + QString::number(n) + QStringLiteral(") to ") + dataDir);
  removeArchiveLeftovers(archive);
  const QString folder = gsPathOf(dataDir);
  const QFileInfo archiveFile(text::normalizePath(archive));
  QList<PackItem> items;
  for (const QString& name : dataDirNames(dataDir)) {
    const QString path = folder + name;
    // The archive lies in its own upload folder: the earlier archive, which stays until the new one
    // replaces it, does not go into it (the new one being written has a hidden name, which no
    // listing gives).
    const QFileInfo file(text::normalizePath(path));
    if (file.absolutePath() == archiveFile.absolutePath() && file.fileName() == archiveFile.fileName()) continue;
    const UploadFileStamp stamp = uploadFileStamp(path);
    if (!gbCheckUploadCacheStamp(stamp, false)) {
      logZip(QStringLiteral("ZIP - Daten-Datei (") + path + QStringLiteral(") wurde nicht gezippt, Datei ist aktuell"));
      continue;
    }
    PackItem item;
    item.stamp = stamp;
    item.entryName = name;
    item.doneLine = QStringLiteral("ZIP - Daten-Datei (") + path + QStringLiteral(") gezippt nach '") + archive +
                    QStringLiteral("' OK");
    item.failedLine = QStringLiteral("FEHLER: ZIP - Daten-Datei (") + path + QStringLiteral(") nach '") + archive +
                      QStringLiteral("' konnte(n) nicht gezippt werden");
    items << item;
  }
  PackedDataFiles result;
  result.uploadFolder = n;
  result.archive = archive;
  for (const PackItem& item : pack(archive, items)) result.files << item.stamp;
  return result;
}

}  // namespace

bool ZipExportFiles(QList<PackedDataFiles>* packed) {
  try {
    traceZip(QStringLiteral("ZIPPING...."));
    bool tested = false;
    const auto writerReady = [&tested] {
      if (tested) return true;
      tested = true;
      if (ZipFiles(QString(), QString(), QString(), true, false)) return true;
      logZip(QStringLiteral("FEHLER: Dateien zippen - Zip32.dll konnte nicht initialisiert werden"));
      return false;
    };
    if (!cfg.ZIPFilename.isEmpty()) {
      if (!writerReady()) return false;
      traceZip(QStringLiteral("ZIP XML-Files nach ") + cfg.ZIPFilename);
      removeArchiveLeftovers(cfg.ZIPFilename);
      pack(cfg.ZIPFilename, exportItems(cfg.ZIPFilename));
    }
    for (int n = 1; n <= kUploadFolders; ++n) {
      if (cfg.DataDir[n].isEmpty() || cfg.ZIPFilenameData[n].isEmpty()) continue;
      if (!writerReady()) return false;
      const PackedDataFiles files = packDataDir(n);
      if (packed != nullptr && !files.files.isEmpty()) packed->append(files);
    }
    traceZip(QStringLiteral("ZIPPING - Ende"));
    return true;
  } catch (const Error& e) {
    logZip(QStringLiteral("FEHLER: Dateien zippen ") + QString::number(e.number()) + u'/' + e.description());
    return false;
  }
}

bool ZipFiles(const QString& archive, const QString& root, const QString& name, bool initOnly, bool keepFolders) {
  request().archive = archive;
  request().entries.clear();
  request().replace = false;
  if (!initOnly) {
    const QString rootFolder = text::normalizePath(root);
    const QString source = QFileInfo(text::normalizePath(name)).isAbsolute() ? text::normalizePath(name)
                                                                              : text::joinPath(rootFolder, text::normalizePath(name));
    const auto entryName = [&](const QString& path) {
      return keepFolders ? QDir(rootFolder).relativeFilePath(path) : text::fileNameOf(path);
    };
    if (hasWildcard(text::fileNameOf(source))) {
      const QString folder = text::folderOf(source);
      for (const QString& file : listFilesByMask(folder, text::fileNameOf(source))) {
        const QString path = text::joinPath(folder, file);
        request().entries << zip::ZipEntry{path, entryName(path)};
      }
    } else {
      request().entries << zip::ZipEntry{source, entryName(source)};
    }
  }
  return CallZipDll(initOnly) == 0;
}

std::int32_t CallZipDll(bool initOnly) {
  if (initOnly) return 0;
  const auto write = request().replace ? &zip::writeArchive : &zip::addToArchive;
  const std::int32_t code = write(text::normalizePath(request().archive), request().entries, kLevel, [] { DoEvents(); });
  if (code > 0) logZipError(code);
  return code;
}

QString ZipErrorText(std::int32_t code) {
  switch (code) {
    case 1:
    case 17:
      return QStringLiteral("unkonwn Zip error");
    case 2:
      return QStringLiteral("Unexpected End Of Zip File");
    case 3:
      return QStringLiteral("Zip File Structure");
    case 4:
      return QStringLiteral("Out of Memory");
    case 5:
      return QStringLiteral("Internal Logic");
    case 6:
      return QStringLiteral("Entry Too Large to Split");
    case 7:
      return QStringLiteral("Invalid Comment Format");
    case 8:
      return QStringLiteral("Zip Test Failed Or Out of Memory");
    case 9:
      return QStringLiteral("User Interrupted Or Termination failed");
    case 10:
      return QStringLiteral("Using a Temp File failed");
    case 11:
      return QStringLiteral("Reading Or Seeking a File");
    case 12:
      return QStringLiteral("Nothing To Do");
    case 13:
      return QStringLiteral("Missing Or Empty Zip File");
    case 14:
      return QStringLiteral("Writing to a File");
    case 15:
      return QStringLiteral("Couldn't Open a File to Write");
    case 16:
      return QStringLiteral("Bad Command Line Argument");
    case 18:
      return QStringLiteral("Couldn't Open a File to Read");
    default:
      return QString();
  }
}

}  // namespace zamo
