#pragma once

#include <QString>
#include <QStringList>

namespace zamo {

// Uploads of export and data files to the shop's FTP server (the [DataUpload] account). Each
// operation opens its own conversation (ftp_client.h: binary transfers, passive unless
// cfg.DataUpload.FTPActiveMode) and closes it when done. A file whose name holds the lower-case
// text "noupload" (letter case counting) is never sent: FTPPutDataFile tests the whole path, the
// directory uploads the file name.
//
// Local paths may use "\" as separator (settings carried over from Windows): each operation turns
// them into "/" first, so files are found, named in the lines and recorded in the upload cache by
// the one path the program uses. Lines go to gsLogFile and the log list; trace lines to the
// extended log. In the lines below p is the local path and + joins texts. Never raises.

// Uploads `file` into remoteDir, or with deleteMode deletes the remote files of remoteDir that the
// mask `file` matches (as written in upper case, then in lower case; the matching ignores letter
// case either way, and no local file is needed).
//
// Upload mode: a missing file gives "FEHLER: FTP (Daten-Upload), Datei '" + p + "' nicht vorhanden"
// and false; "noupload" in the path gives "FTP (Daten-Upload) !!, Datei '" + p + "' wird nicht
// übertragen, 'noupload' in Dateiname" and true. Otherwise up to three calls, each a login,
// FTPPutFile (with its own three attempts) and a logout, while the previous one failed to put:
// "FTP (Daten-Upload), Datei '" + p + "' wurde übertragen (Aufruf:" + k + ")" (true), or
// "FEHLER: FTP (Daten-Upload), Datei-Fehler '" + p + "' (Aufruf:" + k + ")" or "...Directory-Fehler
// ..." (false). A refused login logs "FEHLER: FTP (Daten-Upload), Login fehlgeschlagen für File '" +
// p + "'" and is not tried again unless a put failed before it. Delete mode gives false whatever it
// deleted (the export run does not use it). Trace lines "FTPPutDataFile-Start: " and
// "FTPPutDataFile-End: " + p around it, and "FTP (Daten-Upload), Datei '" + p + "' Aufruf:" + k.
bool FTPPutDataFile(const QString& server, const QString& user, const QString& password, const QString& proxy,
                    const QString& remoteDir, const QString& file, const QString& proxyUser,
                    const QString& proxyPassword, bool deleteMode);

// Uploads every local file that `mask` (a folder and a file pattern, DataDir<n>) matches, in name
// order, over one login; with useCache only the files that the upload cache finds new or changed.
// Each file goes through the upload step below.
//
// No matching file: trace "FTPPutMultiFiles: Keine Dateien nach Selektion " + mask + " gefunden",
// false, no login. Refused login: "FEHLER: FTP (Daten-Upload), Login fehlgeschlagen für Files '" +
// mask + "'", false. A listed file that has gone: "FEHLER: FTP (Daten-Upload), Datei '" + p + "'
// nicht vorhanden", false, the rest not handled. After the last file: "FTP (Daten-Upload), Dateien
// '" + mask + "' wurden übertragen". True when no file failed. `sent`, when given, receives the
// path of every file that reached the server, so that a caller deletes only those.
bool FTPPutMultiFiles(const QString& server, const QString& user, const QString& password, const QString& proxy,
                      const QString& remoteDir, const QString& mask, bool useCache, const QString& proxyUser,
                      const QString& proxyPassword, QStringList* sent = nullptr);

// Uploads the files that the exports listed for upload folder n (row n of gaUploadFiles, from
// column 1, empty entries passed over), each in the folder of directoryPath (DataDir<n>), over one
// login, through the upload step below. Refused login: "FEHLER: FTP (Daten-Upload), Login
// fehlgeschlagen für Diff-Files DataDir" + n, false. A listed file that is missing: "FEHLER: FTP
// (Daten-Upload), Datei '" + p + "' nicht vorhanden", and the next one follows. After the last:
// "FTP (Daten-Upload), Diff-Dateien '" + directoryPath + " / DataDir" + n + "' wurden übertragen".
// True when no file failed or was missing; `sent` as for FTPPutMultiFiles.
bool FTPPutDiffFiles(const QString& server, const QString& user, const QString& password, const QString& proxy,
                     const QString& remoteDir, const QString& directoryPath, int uploadFolder, bool useCache,
                     const QString& proxyUser, const QString& proxyPassword, QStringList* sent = nullptr);

// The upload step of one file, as both directory uploads run it (up to three tries while the put
// fails; FTPPutFile tries three times itself):
// - useCache and the cache finds the file unchanged: "FTP (Daten-Upload), Datei '" + p + "' wurde
//   nicht übertragen, Datei ist aktuell"; done, nothing sent;
// - with useCache, before the put, the file's row is taken out of the upload cache
//   (gbRemoveUploadCacheEntry), so that a put cut short leaves no record and the next run sends the
//   file again whatever its size and date; when the row cannot go: "FEHLER: FTP (Daten-Upload),
//   Datei '" + p + "' wurde nicht übertragen, ihr Eintrag in der Upload-Cache-Tabelle konnte nicht
//   entfernt werden", nothing sent, failed;
// - sent: the file's date and size (taken before the put) are recorded in the upload cache:
//   "FTP (Daten-Upload), Datei '" + p + "' wurde übertragen und in Upload-Cache-Tabelle eingetragen"
//   (done), or when no row was written "WARNUNG: Datei '" + p + "' kein Eintrag in
//   Upload-Cache-Tabelle, gleiche Datei bereits eingetragen" (failed with useCache; without it the
//   cache decided nothing, and the sent file counts as done);
// - the put failed: "FEHLER: FTP (Daten-Upload), Datei-Fehler '" + p + "'" or "FEHLER: FTP
//   (Daten-Upload), Directory-Fehler '" + p + "'" per try; failed after the last.
// Lines beginning "FEHLER: FTP (Daten-Upload): " + number + "/" + description report an unexpected
// failure of either directory upload, which then closes its conversation and gives false.

}  // namespace zamo
