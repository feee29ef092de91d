#pragma once

#include <QString>

namespace zamo {

// Fetches the shop's order files from its FTP server into the local folder (FTPGetFiles of
// ftp_client.h): every remote file in remoteDir that the mask matches, each renamed on the server
// to renamePrefix + name after its download, or deleted when the prefix is empty; a file whose
// download failed stays as it was. With a prefix, files already carrying it are not fetched again.
// A file is fetched only when two looks at it, apart on the program's own clock by two seconds plus
// the step in which the server tells times (three where any time is a whole second, four when those
// are all even, two with fractions only or no times; FTPGetFiles), find its size and (where the
// server gives one) its time unchanged; the server's times are compared only with its own times,
// never with the program's clock. Of a server that tells no time (LIST without MDTM) only sizes are
// compared. The download waits for that once per run, for all files together, and takes a file
// found unchanged in the same run. An uploader that pauses longer than two seconds between two
// pieces must write under a name the mask does not match and rename the file when it is whole. A
// stop (STOP, the program's end, the service's stop) in the wait or between two files ends the
// download after the file in hand; every other file stays on the server.
// A source is renamed or deleted only when the server reports the size the download brought; a
// file that may still be growing stays on the server untouched for the next run (FTPGetFiles has
// the rules). Downloads never replace a file waiting in the local folder and appear there only
// when complete. Connects with binary transfers, passive unless activeMode, through the proxy
// when one is given.
//
// Lines (to gsLogFile and the log list):
//   before the outcome, per file left for the next run: "FTP, Datei '" + folder/name + "' wird erst
//     beim nächsten Lauf abgeholt (wird evtl. noch geschrieben)" (the reason in a trace line);
//   login refused or server unreachable: "FEHLER: FTP (Bestellungen abholen), Login fehlgeschlagen",
//     result false, nothing fetched;
//   no file: "FTP (Bestellungen abholen), keine Bestelldateien vorhanden";
//   none fetched, but n files left for the next run: "FTP (Bestellungen abholen), keine
//     Bestelldatei abholbereit, " + n + " Bestelldateien werden erst beim nächsten Lauf abgeholt"
//     (for one: "1 Bestelldatei wird erst beim nächsten Lauf abgeholt");
//   n files: "FTP (Bestellungen abholen), " + n + " Bestelldateien wurden abgeholt";
//   after a stop that left n files on the server: the line of the files fetched or of the last
//     failure where there is one (never "none there" or "none ready"), then "FTP (Bestellungen
//     abholen), Abholen abgebrochen (Programmende oder STOP), " + n + " Bestelldateien werden erst
//     beim nächsten Lauf abgeholt" ("1 Bestelldatei wird ..." for one);
//   the last failure of a file: "FEHLER: FTP (Bestellungen abholen), Datei-Fehler" (-1),
//     "... Directory-Fehler" (-2, also for a missing remote folder), "... Delete-Fehler (eine oder
//     mehrere abgeholte Dateien konnten nicht gelöscht werden)" (-4), "... Rename-Fehler (eine oder
//     mehrere abgeholte Dateien konnten nicht umbenannt werden)" (-8).
// True whenever the login succeeded, also when a fetch failed. Never raises.
bool FTPGetOrders(const QString& server, const QString& user, const QString& password, const QString& proxy,
                  const QString& remoteDir, const QString& localFolder, const QString& mask, const QString& renamePrefix,
                  const QString& proxyUser, const QString& proxyPassword, bool activeMode);

}  // namespace zamo
