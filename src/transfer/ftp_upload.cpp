/*
 * Sends local files to an FTP server and decides for each whether it counts as done. The
 * single-file upload logs in anew for each attempt, while the two directory uploads log in once
 * and pass their files, from a folder listing or a gaUploadFiles row, through one shared upload
 * step. With the cache in use, that step asks the cache, removes the file's row, puts the file and
 * records it again, in this order. The calls to ftp_client.h share one open conversation, so a way
 * out after a successful login has to close it; for the directory uploads, guarded does so when an
 * exception cuts them short.
 */
#include "transfer/ftp_upload.h"

#include "foundation/file_utils.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "transfer/ftp_client.h"
#include "transfer/upload_cache.h"
#include "transfer/upload_cache_file.h"

namespace zamo {
namespace {

// Used at two levels: for the puts of one file within a single login in uploadFile, and for whole
// rounds of login, put and logout in FTPPutDataFile. FTPPutFile repeats three times by itself, so
// a file can be tried 3 x 3 = 9 times before it is given up.
constexpr int kAttempts = 3;

const QString kUpload = QStringLiteral("FTP (Daten-Upload)");

// The comparison respects letter case: "a_noupload.csv" is held back, "a_NoUpload.csv" is sent.
bool holdsNoUpload(const QString& text) { return text.contains(QLatin1String("noupload")); }

// Brings its own leading blank, so texts joined before it must end without one: ", Datei" and
// a.csv give ", Datei 'a.csv'".
QString quoted(const QString& path) { return QStringLiteral(" '") + path + u'\''; }

void log(const QString& message) { WriteLog(gsLogFile, message); }
void trace(const QString& message) { WriteLogExtended(gsLogFile, message); }

std::int16_t connect(const QString& server, const QString& user, const QString& password, const QString& proxy,
                     const QString& proxyUser, const QString& proxyPassword) {
  // The setting asks for active mode, the parameter for passive, hence the negation. Callers take
  // any result but kFtpDone as a refused login and do not disconnect after it.
  return FTPConnect(server, user, password, !cfg.DataUpload.FTPActiveMode, true, proxy, proxyUser, proxyPassword);
}

void logNoUpload(const QString& path) {
  log(kUpload + QStringLiteral(" !!, Datei") + quoted(path) + QStringLiteral(" wird nicht übertragen, 'noupload' in Dateiname"));
}

void logMissing(const QString& path) {
  log(QStringLiteral("FEHLER: ") + kUpload + QStringLiteral(", Datei") + quoted(path) + QStringLiteral(" nicht vorhanden"));
}

// The upload step of one file (ftp_upload.h); true when the file counts as done.
bool uploadFile(const QString& path, const QString& remoteDir, bool useCache, QStringList* sent) {
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    DoEvents();
    // Taken before the put and again on each try. If the file changes while it is being sent, the
    // cache then holds the older stamp, and the next run sees a difference and sends the file
    // again.
    const UploadFileStamp stamp = uploadFileStamp(path);
    // With false the cache is only asked; the call after the put passes true to record the stamp.
    // Without useCache the question is skipped and the file is sent in any case.
    if (useCache && !gbCheckUploadCacheStamp(stamp, false)) {
      log(kUpload + QStringLiteral(", Datei") + quoted(path) + QStringLiteral(" wurde nicht übertragen, Datei ist aktuell"));
      return true;
    }
    // The put goes straight to the file's name on the server: cut short, it leaves a part there,
    // which an earlier version's row would call current for a new version of that size and time.
    // Without the row the next run sends the file whatever it is; a row that cannot go keeps the
    // shop's earlier whole file rather than risk a part that no later run replaces.
    if (useCache && !gbRemoveUploadCacheEntry(path)) {
      log(QStringLiteral("FEHLER: ") + kUpload + QStringLiteral(", Datei") + quoted(path) +
          QStringLiteral(" wurde nicht übertragen, ihr Eintrag in der Upload-Cache-Tabelle konnte nicht entfernt werden"));
      // Ends the step at once; the remaining tries are for failed puts only.
      return false;
    }
    const std::int16_t code = FTPPutFile(path, remoteDir);
    if (code == kFtpDone) {
      // Noted before the cache is written: the list tells what reached the server, even when the
      // step then returns false because no row was written.
      if (sent != nullptr) sent->append(path);
      // Runs without useCache as well, so a file sent unconditionally is still offered to the
      // cache for later runs.
      if (gbCheckUploadCacheStamp(stamp, true)) {
        log(kUpload + QStringLiteral(", Datei") + quoted(path) +
            QStringLiteral(" wurde übertragen und in Upload-Cache-Tabelle eingetragen"));
        return true;
      }
      log(QStringLiteral("WARNUNG: Datei") + quoted(path) +
          QStringLiteral(" kein Eintrag in Upload-Cache-Tabelle, gleiche Datei bereits eingetragen"));
      // The put succeeded, so there is no further try; only the verdict depends on whether the
      // caller relies on the cache.
      return !useCache;
    }
    // Only a directory failure is named as such; every other code that is not kFtpDone is reported
    // as a file failure. The loop then starts over with a fresh stamp.
    log(QStringLiteral("FEHLER: ") + kUpload +
        (code == kFtpDirectoryFailed ? QStringLiteral(", Directory-Fehler") : QStringLiteral(", Datei-Fehler")) +
        quoted(path));
  }
  return false;
}

// Runs a directory upload under its one error handler: an unexpected failure is logged, ends the
// conversation and gives false.
template <typename Upload>
bool guarded(Upload upload) {
  try {
    // The uploads are lambdas that capture their caller's parameters by reference, which holds
    // because they run here, before the caller returns.
    return upload();
  } catch (const Error& e) {
    // The exception has skipped the upload's own FTPDisconnect, so the conversation is closed
    // here. This is also reached when the failure came before any login.
    FTPDisconnect();
    log(QStringLiteral("FEHLER: ") + kUpload + QStringLiteral(": ") + QString::number(e.number()) + u'/' + e.description());
    return false;
  } catch (const std::exception& e) {
    FTPDisconnect();
    // A standard exception carries no number, so 0 stands in its place and the line keeps the form
    // number/description.
    log(QStringLiteral("FEHLER: ") + kUpload + QStringLiteral(": 0/") + QString::fromLocal8Bit(e.what()));
    return false;
  }
}

}  // namespace

bool FTPPutDataFile(const QString& server, const QString& user, const QString& password, const QString& proxy,
                    const QString& remoteDir, const QString& fileAsGiven, const QString& proxyUser,
                    const QString& proxyPassword, bool deleteMode) {
  // A path carried over from Windows names the file with "\"; in delete mode the text is a mask of
  // remote names.
  const QString file = deleteMode ? fileAsGiven : text::normalizePath(fileAsGiven);
  trace(QStringLiteral("FTPPutDataFile-Start: ") + file);
  if (!deleteMode && !gbFileExists(file)) {
    logMissing(file);
    return false;
  }
  bool result = false;
  // The whole path is tested here, so a folder name holding the text also stops the file. This
  // counts as success, and no login is made.
  if (holdsNoUpload(file)) {
    logNoUpload(file);
    result = true;
  } else {
    // Outlives the rounds, because it decides whether another one follows. Starting as kFtpDone,
    // it lets a login refused in round 1 end the loop. If round 1 fails to put and the login of
    // round 2 is refused, it still holds the put's failure, so round 3 runs.
    std::int16_t lastPut = kFtpDone;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      DoEvents();
      trace(kUpload + QStringLiteral(", Datei") + quoted(file) + QStringLiteral(" Aufruf:") + QString::number(attempt));
      if (connect(server, user, password, proxy, proxyUser, proxyPassword) != kFtpDone) {
        log(QStringLiteral("FEHLER: ") + kUpload + QStringLiteral(", Login fehlgeschlagen für File") + quoted(file));
        result = false;
      } else if (deleteMode) {
        // The codes of both deletions are not looked at: result stays false, and since lastPut
        // stays kFtpDone the loop ends after this round.
        FTPDeleteMatchingFiles(remoteDir, file.toUpper());
        FTPDeleteMatchingFiles(remoteDir, file.toLower());
        FTPDisconnect();
      } else {
        lastPut = FTPPutFile(file, remoteDir);
        const QString call = QStringLiteral(" (Aufruf:") + QString::number(attempt) + u')';
        if (lastPut == kFtpDone) {
          log(kUpload + QStringLiteral(", Datei") + quoted(file) + QStringLiteral(" wurde übertragen") + call);
        } else {
          log(QStringLiteral("FEHLER: ") + kUpload +
              (lastPut == kFtpDirectoryFailed ? QStringLiteral(", Directory-Fehler") : QStringLiteral(", Datei-Fehler")) +
              quoted(file) + call);
        }
        result = lastPut == kFtpDone;
        FTPDisconnect();
      }
      // A refused login is tried again only after a put that failed.
      if (lastPut != kFtpFileFailed && lastPut != kFtpDirectoryFailed) break;
    }
  }
  trace(QStringLiteral("FTPPutDataFile-End: ") + file);
  return result;
}

bool FTPPutMultiFiles(const QString& server, const QString& user, const QString& password, const QString& proxy,
                      const QString& remoteDir, const QString& maskAsGiven, bool useCache, const QString& proxyUser,
                      const QString& proxyPassword, QStringList* sent) {
  const QString mask = text::normalizePath(maskAsGiven);
  return guarded([&] {
    trace(QStringLiteral("FTPPutMultiFiles-Start: ") + mask);
    const QString folder = gsPathOf(mask);
    // Listed before the login, so an empty selection costs no connection.
    const QStringList names = listFilesByMask(folder, mask.mid(folder.size()));
    if (names.isEmpty()) {
      trace(QStringLiteral("FTPPutMultiFiles: Keine Dateien nach Selektion ") + mask + QStringLiteral(" gefunden"));
      return false;
    }
    trace(QStringLiteral("FTP (Multi-Daten-Upload), Login-Versuch:1"));
    if (connect(server, user, password, proxy, proxyUser, proxyPassword) != kFtpDone) {
      log(QStringLiteral("FEHLER: ") + kUpload + QStringLiteral(", Login fehlgeschlagen für Files") + quoted(mask));
      return false;
    }
    bool allDone = true;
    for (const QString& name : names) {
      DoEvents();
      const QString path = folder + name;
      // The list was made before the login, and a file can vanish while others are being sent.
      // That ends the whole upload here, whereas FTPPutDiffFiles goes on with its next file.
      if (!gbFileExists(path)) {
        logMissing(path);
        // An early return passes by the closing call at the end, and guarded disconnects only on
        // exceptions.
        FTPDisconnect();
        trace(QStringLiteral("FTPPutMultiFiles-End: ") + mask);
        return false;
      }
      // A held-back file does not spoil the result, but it is not added to sent either, so a
      // caller can tell that it stayed behind.
      if (holdsNoUpload(name)) {
        logNoUpload(path);
      } else if (!uploadFile(path, remoteDir, useCache, sent)) {
        // One failed file does not stop the others; it only turns the final result to false.
        allDone = false;
      }
    }
    FTPDisconnect();
    trace(QStringLiteral("FTPPutMultiFiles-End: ") + mask);
    log(kUpload + QStringLiteral(", Dateien") + quoted(mask) + QStringLiteral(" wurden übertragen"));
    return allDone;
  });
}

bool FTPPutDiffFiles(const QString& server, const QString& user, const QString& password, const QString& proxy,
                     const QString& remoteDir, const QString& directoryPathAsGiven, int uploadFolder, bool useCache,
                     const QString& proxyUser, const QString& proxyPassword, QStringList* sent) {
  const QString directoryPath = text::normalizePath(directoryPathAsGiven);
  return guarded([&] {
    const QString label = directoryPath + QStringLiteral(" / DataDir") + QString::number(uploadFolder);
    trace(QStringLiteral("FTPPutDiffFiles-Start: ") + label);
    trace(QStringLiteral("FTP (Multi-Daten-Upload), Login-Versuch:1"));
    if (connect(server, user, password, proxy, proxyUser, proxyPassword) != kFtpDone) {
      log(QStringLiteral("FEHLER: ") + kUpload + QStringLiteral(", Login fehlgeschlagen für Diff-Files DataDir") +
          QString::number(uploadFolder));
      return false;
    }
    const QString folder = gsPathOf(directoryPath);
    // A copy of the row, so name and the loop's bound stay valid even if gaUploadFiles changes
    // while the files are being sent.
    const QStringList row = gaUploadFiles.row(uploadFolder);
    bool allDone = true;
    // Column 0 is not taken as a file name. A row with nothing from column 1 on sends nothing and
    // gives true.
    for (qsizetype column = 1; column < row.size(); ++column) {
      const QString& name = row[column];
      if (name.isEmpty()) continue;
      const QString path = folder + name;
      // Tested before the file's existence, so a held-back name counts as done even when there is
      // no such file.
      if (holdsNoUpload(name)) {
        logNoUpload(path);
      } else if (!gbFileExists(path)) {
        logMissing(path);
        allDone = false;
      } else if (!uploadFile(path, remoteDir, useCache, sent)) {
        allDone = false;
      }
    }
    FTPDisconnect();
    trace(QStringLiteral("FTPPutDiffFiles-End: ") + label);
    log(kUpload + QStringLiteral(", Diff-Dateien") + quoted(label) + QStringLiteral(" wurden übertragen"));
    return allDone;
  });
}

}  // namespace zamo
