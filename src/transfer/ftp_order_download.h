#pragma once

#include <QString>

namespace zamo {

// Fetches the shop's order files from its FTP server into the local folder (FTPGetFiles of
// ftp_client.h): every remote file in remoteDir that the mask matches, each renamed on the server
// to renamePrefix + name after its download, or deleted when the prefix is empty; a file whose
// download failed stays as it was. With a prefix, files already carrying it are not fetched again.
// A file that may still be growing on the server (listed as changed just now, or its download
// brought another size than listed) stays there untouched for the next run, with a trace line.
// Downloads never replace a file waiting in the local folder and appear there only when complete.
// Connects with binary transfers, passive unless activeMode, through the proxy when one is given.
//
// Lines (to gsLogFile and the log list):
//   login refused or server unreachable: "FEHLER: FTP (Bestellungen abholen), Login fehlgeschlagen",
//     result false, nothing fetched;
//   no file: "FTP (Bestellungen abholen), keine Bestelldateien vorhanden";
//   n files: "FTP (Bestellungen abholen), " + n + " Bestelldateien wurden abgeholt";
//   the last failure of a file: "FEHLER: FTP (Bestellungen abholen), Datei-Fehler" (-1),
//     "... Directory-Fehler" (-2, also for a missing remote folder), "... Delete-Fehler (eine oder
//     mehrere abgeholte Dateien konnten nicht gelöscht werden)" (-4), "... Rename-Fehler (eine oder
//     mehrere abgeholte Dateien konnten nicht umbenannt werden)" (-8).
// True whenever the login succeeded, also when a fetch failed. Never raises.
bool FTPGetOrders(const QString& server, const QString& user, const QString& password, const QString& proxy,
                  const QString& remoteDir, const QString& localFolder, const QString& mask, const QString& renamePrefix,
                  const QString& proxyUser, const QString& proxyPassword, bool activeMode);

}  // namespace zamo
