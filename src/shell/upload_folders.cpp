#include "shell/upload_folders.h"

#include <QFile>

#include "foundation/file_utils.h"
#include "foundation/folder_files.h"
#include "foundation/process_utils.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "shell/export_run_support.h"
#include "transfer/ftp_upload.h"
#include "transfer/upload_cache.h"
#include "transfer/upload_cache_file.h"

namespace zamo {
namespace {

enum Mode { kCachedMode = 0, kAllMode = 1, kMoveMode = 2, kListedCachedMode = 3, kListedMode = 4 };

const QString kFilePrefix = QStringLiteral("file:");

QString quotedFile(const QString& path) { return QStringLiteral("Datei '") + path + u'\''; }

// Removes a local file; a failure is ignored, as every deletion of the stage is.
void removeFile(const QString& path) { QFile::remove(text::normalizePath(path)); }

// Deletes the files of the destination folder that the mask (which may name a subfolder) matches.
void deleteMatching(const QString& folder, const QString& mask) {
  const QString full = text::joinPath(folder, text::normalizePath(mask));
  const QString maskFolder = text::folderOf(full);
  for (const QString& name : listFilesByMask(maskFolder, text::fileNameOf(full))) removeFile(maskFolder + name);
}

// Records a transferred file in the upload cache, with the trace line of a refused record.
void recordTransfer(const UploadFileStamp& stamp) {
  if (!exportValue(false, [&] { return gbCheckUploadCacheStamp(stamp, true); })) {
    exportTrace(QStringLiteral("FEHLER: ") + quotedFile(stamp.path) +
                QStringLiteral(" - Eintrag in Upload-Cache-Tabelle ist fehlgeschlagen"));
  }
}

// Takes a file's row out of the upload cache before its transfer begins (gbRemoveUploadCacheEntry);
// false when the row could not go.
bool takeOutOfCache(const QString& path) {
  return exportValue(false, [&] { return gbRemoveUploadCacheEntry(path); });
}

// Copies a file to its destination; a failure gets the run's failure line.
bool copyComplete(const QString& source, const QString& target) {
  QString why;
  if (copyFileComplete(source, target, &why)) return true;
  logExportFunctionError(Error(errors::kPathFileAccess, why));
  return false;
}

void copyLocally(int n, const QString& folder) {
  const QString& dataDir = cfg.DataDir[n];
  const QString& remoteDir = cfg.RemoteDir[n];
  const QString sourceFolder = gsPathOf(dataDir);
  if (isSameFolder(sourceFolder, folder)) {
    // A copy onto its own source would be pointless at best, and with mode 2 or a deletion mask
    // it would delete the very files it was to deliver.
    exportLog(QStringLiteral("FEHLER: Dateien kopieren: Remotedir") + QString::number(n) + QStringLiteral(" '") +
              remoteDir + QStringLiteral("' ist der Ordner der Quelldateien, Dateien werden nicht kopiert"));
    return;
  }
  if (!cfg.LocalCopyDeleteFiles[n].isEmpty()) {
    exportStatement([&] { deleteMatching(folder, cfg.LocalCopyDeleteFiles[n]); });
  }
  exportLog(QStringLiteral("Dateien kopieren: Remotedir") + QString::number(n) +
            QStringLiteral(" ist ein lokales Laufwerk, Dateien werden kopiert von '") + dataDir +
            QStringLiteral("' nach '") + remoteDir + u'\'');
  const QStringList names =
      exportValue(QStringList(), [&] { return listFilesByMask(sourceFolder, dataDir.mid(sourceFolder.size())); });
  const std::int32_t mode = cfg.NoUploadFilecheck[n];
  for (const QString& name : names) {
    DoEvents();
    const QString path = sourceFolder + name;
    if (!gbFileExists(path)) continue;
    exportStatement([&] {
      const QString target = text::joinPath(folder, gsReplaceFilenamePatterns(name));
      if (mode == kCachedMode) {
        const UploadFileStamp stamp = uploadFileStamp(path);
        if (!gbCheckUploadCacheStamp(stamp, false)) {
          exportLogUnlisted(quotedFile(path) + QStringLiteral(" ist aktuell, Datei wird nicht kopiert"));
          return;
        }
        // A copy killed before its rename leaves the old copy under the name, whole but stale: the
        // earlier version's row must not outlive the copy's start, or a new version of its size and
        // time would count as current.
        if (!takeOutOfCache(path)) {
          exportLog(QStringLiteral("FEHLER: ") + quotedFile(path) +
                    QStringLiteral(" wird nicht kopiert, ihr Eintrag in der Upload-Cache-Tabelle konnte nicht "
                                   "entfernt werden"));
          return;
        }
        exportTrace(quotedFile(path) + QStringLiteral(" ist neuer, Datei wird kopiert nach ") + remoteDir);
        if (copyComplete(path, target)) {
          recordTransfer(stamp);
        } else {
          exportTrace(QStringLiteral("FEHLER: ") + quotedFile(path) + QStringLiteral(" konnte nicht kopiert werden"));
        }
        return;
      }
      exportTrace(quotedFile(path) + QStringLiteral(" wird kopiert nach ") + remoteDir);
      if (copyComplete(path, target) && mode == kMoveMode) {
        exportTrace(quotedFile(path) + QStringLiteral(" wird gelöscht"));
        removeFile(path);
      }
    });
  }
}

// The archive of upload folder n: uploaded when the ZIP step built it; its files count as sent
// only once it is on the server.
void uploadFolderArchive(int n, const QList<PackedDataFiles>& packed) {
  const QString& archive = cfg.ZIPFilenameData[n];
  if (!gbFileExists(archive)) {
    exportLog(QStringLiteral("FTP (Daten-Upload), ZIP - Daten-Datei (") + archive +
              QStringLiteral(") wurde nicht erstellt, da keine aktuellen Daten zur Übertragung anstehen (oder ZIP "
                             "Initialisierungsfehler Zip32.dll)"));
    return;
  }
  // The archive goes straight to its name on the server: cut short, a part of it stays there. The
  // rows of its files go first, so that the next run packs them again whatever their size and
  // time; while one of them stays, the archive is not sent and the server keeps the earlier one.
  QList<UploadFileStamp> files;
  for (const PackedDataFiles& folder : packed) {
    if (folder.uploadFolder == n) files << folder.files;
  }
  for (const UploadFileStamp& stamp : files) {
    if (takeOutOfCache(stamp.path)) continue;
    exportLog(QStringLiteral("FEHLER: FTP (Daten-Upload), ZIP - Daten-Datei (") + archive +
              QStringLiteral(") wird nicht übertragen, der Eintrag von '") + stamp.path +
              QStringLiteral("' in der Upload-Cache-Tabelle konnte nicht entfernt werden"));
    return;
  }
  if (!putDataFile(cfg.RemoteDir[n], archive, false)) return;
  for (const UploadFileStamp& stamp : files) recordTransfer(stamp);
}

void transferByFtp(int n, const QList<PackedDataFiles>& packed) {
  if (!cfg.ZIPFilenameData[n].isEmpty()) {
    uploadFolderArchive(n, packed);
    return;
  }
  const DataUploadSettings& account = cfg.DataUpload;
  const QString& remoteDir = cfg.RemoteDir[n];
  const QString& dataDir = cfg.DataDir[n];
  const auto multi = [&](bool useCache, QStringList* sent) {
    FTPPutMultiFiles(account.FTPAddress, account.FTPUser, account.FTPPassword, account.FTPProxyAddress, remoteDir,
                     dataDir, useCache, account.FTPProxyUser, account.FTPProxyPassword, sent);
  };
  const auto listed = [&](bool useCache) {
    FTPPutDiffFiles(account.FTPAddress, account.FTPUser, account.FTPPassword, account.FTPProxyAddress, remoteDir,
                    dataDir, n, useCache, account.FTPProxyUser, account.FTPProxyPassword);
  };
  switch (cfg.NoUploadFilecheck[n]) {
    case kCachedMode:
      multi(true, nullptr);
      break;
    case kAllMode:
      multi(false, nullptr);
      break;
    case kMoveMode: {
      // Only what reached the server goes: a failed file, one marked "noupload" and one that came
      // after the listing stay for the next run.
      QStringList sent;
      multi(false, &sent);
      for (const QString& path : sent) removeFile(path);
      break;
    }
    case kListedCachedMode:
      listed(true);
      break;
    case kListedMode:
      listed(false);
      break;
    default:
      break;
  }
}

}  // namespace

UploadDestination uploadDestinationOf(const QString& remoteDir) {
  using Kind = UploadDestination::Kind;
  if (remoteDir.startsWith(kFilePrefix, Qt::CaseInsensitive)) {
    const QString folder = remoteDir.mid(kFilePrefix.size());
    return {folder.isEmpty() ? Kind::Unusable : Kind::LocalFolder, folder};
  }
  if ((remoteDir.size() > 1 && remoteDir[1] == u':') || remoteDir.startsWith(QLatin1String("\\\\"))) {
    return {Kind::LocalFolder, remoteDir};
  }
  if (remoteDir.startsWith(u'/')) return {Kind::FtpFolder, remoteDir};
  return {Kind::Unusable, remoteDir};
}

bool putDataFile(const QString& remoteDir, const QString& file, bool deleteMode) {
  const DataUploadSettings& account = cfg.DataUpload;
  return FTPPutDataFile(account.FTPAddress, account.FTPUser, account.FTPPassword, account.FTPProxyAddress, remoteDir,
                        file, account.FTPProxyUser, account.FTPProxyPassword, deleteMode);
}

void serveUploadFolder(int n, const QList<PackedDataFiles>& packed) {
  const UploadDestination destination = uploadDestinationOf(cfg.RemoteDir[n]);
  switch (destination.kind) {
    case UploadDestination::Kind::LocalFolder:
      copyLocally(n, destination.folder);
      return;
    case UploadDestination::Kind::FtpFolder:
      exportStatement([&] { transferByFtp(n, packed); });
      return;
    case UploadDestination::Kind::Unusable:
      break;
  }
  exportLog(QStringLiteral("FEHLER: FTP-Upload DataDir") + QString::number(n) +
            QStringLiteral(" - FTP-Konfiguration - RemoteDir beginnt nicht mit /"));
}

}  // namespace zamo
