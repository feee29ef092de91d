#pragma once

#include <QList>
#include <QString>

#include "transfer/zip_packing.h"

namespace zamo {

// The upload folders of the export run's upload stage (export_upload.h): DataDir<n> (a local
// folder and file mask), RemoteDir<n> (where its files go), ZIPFilenameData<n>,
// NoUploadFilecheck<n> (the transfer mode) and LocalCopyDeleteFiles<n> of [DataUpload], n = 1 to
// 100. Lines go through the export run's log helpers (export_run_support.h).

// Where a RemoteDir value sends files.
struct UploadDestination {
  enum class Kind { LocalFolder, FtpFolder, Unusable };
  Kind kind = Kind::Unusable;
  // The local folder (without a "file:" prefix), or the FTP folder as written.
  QString folder;
};

// The destination of a RemoteDir value: "file:" followed by a folder is that local folder; a value
// whose second character is ":" (a drive letter) or that begins with two backslashes (a network
// path) is a local folder as written, as old configurations name them; one that begins with "/" is
// an FTP folder; anything else, "file:" without a folder included, is unusable.
UploadDestination uploadDestinationOf(const QString& remoteDir);

// FTPPutDataFile (transfer/ftp_upload.h) with the upload account of [DataUpload]: puts `file` into
// remoteDir, or with deleteMode deletes the remote files that the mask `file` matches there.
bool putDataFile(const QString& remoteDir, const QString& file, bool deleteMode);

// Serves upload folder n, whose DataDir<n> and RemoteDir<n> are both set:
//
// A local destination gets a copy of each file that the mask DataDir<n> matches, in name order,
// letting events run before each, under the name gsReplaceFilenamePatterns gives it (an existing
// file there is replaced only by a complete copy); "noupload" plays no part. A destination that is
// the folder of DataDir<n> itself is refused with "FEHLER: Dateien kopieren: Remotedir" + n + " '"
// + RemoteDir + "' ist der Ordner der Quelldateien, Dateien werden nicht kopiert", and nothing is
// deleted or copied. Otherwise the files that LocalCopyDeleteFiles<n> matches in the destination
// are deleted first (failures ignored), then "Dateien kopieren: Remotedir" + n + " ist ein lokales
// Laufwerk, Dateien werden kopiert von '" + DataDir + "' nach '" + RemoteDir + "'". By mode:
//   0      only files that the upload cache finds new or changed ("Datei '" + p + "' ist neuer,
//          Datei wird kopiert nach " + RemoteDir), each taken out of the cache before its copy
//          begins and recorded once copied, so that a copy that did not complete is made again by
//          the next run whatever the file's size and date; a row that cannot be taken out gives
//          "FEHLER: Datei '" + p + "' wird nicht kopiert, ihr Eintrag in der Upload-Cache-Tabelle
//          konnte nicht entfernt werden" and no copy; a current one gives the unlisted line "Datei
//          '" + p + "' ist aktuell, Datei wird nicht kopiert";
//   2      every file, each deleted once its copy is complete ("Datei '" + p + "' wird gelöscht");
//   other  every file ("Datei '" + p + "' wird kopiert nach " + RemoteDir).
// A failed copy gets the run's failure line ("FEHLER: gbExport-Function-Error:75-" + why), in mode
// 0 also the trace "FEHLER: Datei '" + p + "' konnte nicht kopiert werden"; it is neither recorded
// nor deleted, so the next run copies it again.
//
// An FTP destination: with ZIPFilenameData<n> set, that archive when the ZIP step built it. The
// rows of the files packed into it (`packed`, from ZipExportFiles) are taken out of the upload
// cache before its upload begins, and once it is on the server each file is recorded; a failed or
// cut upload leaves them unrecorded, so the next run packs them again whatever their size and
// date. A row that cannot be taken out gives "FEHLER: FTP (Daten-Upload), ZIP - Daten-Datei (" +
// archive + ") wird nicht übertragen, der Eintrag von '" + p + "' in der Upload-Cache-Tabelle
// konnte nicht entfernt werden", and the archive is not sent.
// Without the archive: "FTP (Daten-Upload), ZIP - Daten-Datei (" + archive + ") wurde nicht
// erstellt, da keine aktuellen Daten zur Übertragung anstehen (oder ZIP Initialisierungsfehler
// Zip32.dll)". Without ZIPFilenameData<n>, by mode: 0 FTPPutMultiFiles with the upload cache, 1
// without it, 2 without it and then the deletion of exactly the files it sent, 3 FTPPutDiffFiles
// with the cache, 4 without it, any other value nothing.
//
// An unusable destination: "FEHLER: FTP-Upload DataDir" + n + " - FTP-Konfiguration - RemoteDir
// beginnt nicht mit /". Nothing here changes the stage's upload-success flag. Never raises: a
// failing statement gets the run's failure line and the next one follows.
void serveUploadFolder(int n, const QList<PackedDataFiles>& packed);

}  // namespace zamo
