/*
 * Sends the exporters' listed files to the FTP directory and, for a data export, then serves the
 * upload folders. Each call of gbUploadExportFiles() makes a fresh UploadStage, whose success flag
 * starts true and can only be lowered. The loops walk the global lists by profile number. A stop
 * cuts the stage short without showing in the result, so the caller has to test the stop flags
 * itself.
 */
#include "shell/export_upload.h"

#include "foundation/file_utils.h"
#include "foundation/settings.h"
#include "shell/export_run_support.h"
#include "shell/upload_folders.h"
#include "transfer/export_file_lists.h"

namespace zamo {
namespace {

const QString kNoSlash = QStringLiteral(" - FTP-Konfiguration - RemoteDir beginnt nicht mit /");

// Also false for an empty FTPRemoteDir. Callers test for empty first, so that an unset directory
// is skipped silently and only a wrongly written one is logged.
bool remoteDirIsFtp() { return cfg.DataUpload.FTPRemoteDir.startsWith(u'/'); }

// Uploads one export file into FTPRemoteDir; true when it arrived (or is marked "noupload").
bool putExportFile(const QString& file) {
  // A transfer that raises is logged and counts as failed, through the fallback false.
  return exportValue(false, [&] { return putDataFile(cfg.DataUpload.FTPRemoteDir, file, false); });
}

// The files of article profile n that this run wrote whole and that are still there.
QStringList articleFilesOf(int n) {
  // Works on a local list, so the global lists keep their names. A file that has vanished is
  // dropped without lowering the success flag.
  QStringList files = articleExportFilesOf(n);
  files.removeIf([](const QString& file) { return !gbFileExists(file); });
  return files;
}

class UploadStage {
 public:
  bool stock();
  bool data(const QList<PackedDataFiles>& packed);

 private:
  // Each ends at a stop request; those that return a Boolean return false then.
  void stockProfiles();
  // The array has one element more than there are profiles because profile numbers start at 1;
  // element 0 is not read.
  bool singleFiles(const std::array<QString, kExportProfiles + 1>& list, const QString& kind);
  bool articleFiles();
  void uploadFolders(const QList<PackedDataFiles>& packed);

  void put(const QString& file) {
    if (!putExportFile(file)) m_uploaded = false;
  }

  bool m_uploaded = true;
};

bool UploadStage::stock() {
  exportTrace(QStringLiteral("FTP-Upload Lager-Update ..."));
  if (cfg.DataUpload.FTPAddress.isEmpty()) return true;
  stockProfiles();
  return m_uploaded;
}

void UploadStage::stockProfiles() {
  for (int n = kFirstStockProfile; n <= kProductExportProfiles; ++n) {
    if (exportStopCheckpoint()) return;
    if (gsArtExportFiles[n].isEmpty() || cfg.DataUpload.FTPRemoteDir.isEmpty()) continue;
    if (!remoteDirIsFtp()) {
      exportLog(QStringLiteral("FEHLER: FTP-Upload Lager-Update") + kNoSlash);
      continue;
    }
    exportTrace(!gsArtExportSplitFiles[n].isEmpty()
                    ? QStringLiteral("FTP-Upload Lager-Update Artikeldateien mit Split ...")
                    : QStringLiteral("FTP-Upload Lager-Update Artikeldateien ..."));
    // If building the list raises, the fallback is an empty list and the loop goes on with the
    // next profile. A failed file does not end the inner loop: with three parts and the second
    // failing, the third is still sent and the flag ends up false.
    for (const QString& file : exportValue(QStringList(), [n] { return articleFilesOf(n); })) {
      if (putExportFile(file)) continue;
      exportLog(QStringLiteral("FEHLER: FTP-Übertragungsfehler, '") + file + u'\'');
      m_uploaded = false;
    }
  }
}

bool UploadStage::data(const QList<PackedDataFiles>& packed) {
  const DataUploadSettings& account = cfg.DataUpload;
  if (!cfg.FTPDeleteFiles.isEmpty()) {
    exportTrace(QStringLiteral("FTP-DeleteFiles vor Upload, lösche ") + cfg.FTPDeleteFiles + QStringLiteral(" ..."));
    exportStatement([] { putDataFile(cfg.DataUpload.FTPRemoteDir, cfg.FTPDeleteFiles, true); });
  }
  exportTrace(QStringLiteral("FTP-Upload Start..."));
  if (account.FTPAddress.isEmpty()) return true;

  // An existing archive takes the place of the single files. With FTPRemoteDir empty the other
  // branch is taken, but its loops skip each entry, so only the upload folders are left to do.
  if (!account.FTPRemoteDir.isEmpty() && gbFileExists(cfg.ZIPFilename)) {
    if (remoteDirIsFtp()) {
      exportTrace(QStringLiteral("FTP-Upload ZIP-Datei ..."));
      put(cfg.ZIPFilename);
    }
  } else if (!singleFiles(gsCustomerExportFiles, QStringLiteral("Kunden-Dateien")) || !articleFiles() ||
             !singleFiles(gsOrderStatusExportFiles, QStringLiteral("Belegstatus-Dateien"))) {
    // Reached only on a stop request: a failed transfer lowers m_uploaded, yet its loop still
    // returns true. The || chain skips the remaining kinds, and this return skips the upload
    // folders.
    return m_uploaded;
  }
  uploadFolders(packed);
  return m_uploaded;
}

bool UploadStage::singleFiles(const std::array<QString, kExportProfiles + 1>& list, const QString& kind) {
  for (int n = 1; n <= kExportProfiles; ++n) {
    if (exportStopCheckpoint()) return false;
    const QString& file = list[n];
    // The existence test comes before the slash test, so the configuration error is logged only
    // for a file that is really there to send.
    if (file.isEmpty() || cfg.DataUpload.FTPRemoteDir.isEmpty() || !gbFileExists(file)) continue;
    if (!remoteDirIsFtp()) {
      exportLog(QStringLiteral("FEHLER: FTP-Upload ") + kind + kNoSlash);
      continue;
    }
    exportTrace(QStringLiteral("FTP-Upload ") + kind + QStringLiteral(" ..."));
    put(file);
  }
  return true;
}

bool UploadStage::articleFiles() {
  for (int n = 1; n <= kExportProfiles; ++n) {
    if (exportStopCheckpoint()) return false;
    if (gsArtExportFiles[n].isEmpty() || cfg.DataUpload.FTPRemoteDir.isEmpty()) continue;
    // Unlike in singleFiles(), existence is tested later, in articleFilesOf(), so a listed profile
    // logs this error even when its files are gone.
    if (!remoteDirIsFtp()) {
      exportLog(QStringLiteral("FEHLER: FTP-Upload Artikel-Dateien") + kNoSlash);
      continue;
    }
    exportTrace(!gsArtExportSplitFiles[n].isEmpty() ? QStringLiteral("FTP-Upload Artikel-Dateien mit Split ...")
                                                    : QStringLiteral("FTP-Upload Artikel-Dateien ..."));
    for (const QString& file : exportValue(QStringList(), [n] { return articleFilesOf(n); })) put(file);
  }
  return true;
}

void UploadStage::uploadFolders(const QList<PackedDataFiles>& packed) {
  for (int n = 1; n <= kUploadFolders; ++n) {
    if (exportStopCheckpoint()) return;
    // A folder takes part only when both its local and its remote side are set.
    if (cfg.DataDir[n].isEmpty() || cfg.RemoteDir[n].isEmpty()) continue;
    serveUploadFolder(n, packed);
  }
}

}  // namespace

bool gbUploadExportFiles(bool stock, const QList<PackedDataFiles>& packed) {
  UploadStage stage;
  return stock ? stage.stock() : stage.data(packed);
}

}  // namespace zamo
