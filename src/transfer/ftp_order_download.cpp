#include "transfer/ftp_order_download.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "transfer/ftp_client.h"

namespace zamo {
namespace {

const QString kPrefix = QStringLiteral("FTP (Bestellungen abholen), ");

QString outcomeLine(std::int16_t result) {
  switch (result) {
    case kFtpDone: {
      // Files were there, but none was ready: "none there" would contradict the lines naming them.
      const int left = ftpFilesLeftForLater();
      if (left == 1) {
        return kPrefix + QStringLiteral("keine Bestelldatei abholbereit, 1 Bestelldatei wird erst beim nächsten Lauf abgeholt");
      }
      if (left > 1) {
        return kPrefix + QStringLiteral("keine Bestelldatei abholbereit, %1 Bestelldateien werden erst beim nächsten Lauf "
                                        "abgeholt")
                             .arg(left);
      }
      return kPrefix + QStringLiteral("keine Bestelldateien vorhanden");
    }
    case kFtpFileFailed:
      return QStringLiteral("FEHLER: ") + kPrefix + QStringLiteral("Datei-Fehler");
    case kFtpDirectoryFailed:
      return QStringLiteral("FEHLER: ") + kPrefix + QStringLiteral("Directory-Fehler");
    case kFtpDeleteFailed:
      return QStringLiteral("FEHLER: ") + kPrefix +
             QStringLiteral("Delete-Fehler (eine oder mehrere abgeholte Dateien konnten nicht gelöscht werden)");
    case kFtpRenameFailed:
      return QStringLiteral("FEHLER: ") + kPrefix +
             QStringLiteral("Rename-Fehler (eine oder mehrere abgeholte Dateien konnten nicht umbenannt werden)");
    default:
      return kPrefix + QString::number(result) + QStringLiteral(" Bestelldateien wurden abgeholt");
  }
}

// When a stop ended the download before every file was taken: a line that names what stays on the
// server, after the count of those taken or the last failure. "None there" or "none ready" would
// be untrue then.
void logStopped(std::int16_t result, int left) {
  if (result != kFtpDone) WriteLog(gsLogFile, outcomeLine(result));
  WriteLog(gsLogFile, kPrefix + QStringLiteral("Abholen abgebrochen (Programmende oder STOP), ") +
                          (left == 1 ? QStringLiteral("1 Bestelldatei wird") : QStringLiteral("%1 Bestelldateien werden").arg(left)) +
                          QStringLiteral(" erst beim nächsten Lauf abgeholt"));
}

}  // namespace

bool FTPGetOrders(const QString& server, const QString& user, const QString& password, const QString& proxy,
                  const QString& remoteDir, const QString& localFolder, const QString& mask, const QString& renamePrefix,
                  const QString& proxyUser, const QString& proxyPassword, bool activeMode) {
  if (FTPConnect(server, user, password, !activeMode, true, proxy, proxyUser, proxyPassword) != kFtpDone) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + kPrefix + QStringLiteral("Login fehlgeschlagen"));
    return false;
  }
  // The folder goes as configured: an empty one must fail, never turn into the root "/".
  const std::int16_t result = FTPGetFiles(remoteDir, localFolder, true, mask, renamePrefix);
  if (const int left = ftpFilesLeftAtStop(); left > 0) {
    logStopped(result, left);
  } else {
    WriteLog(gsLogFile, outcomeLine(result));
  }
  FTPDisconnect();
  return true;
}

}  // namespace zamo
