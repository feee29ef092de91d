#pragma once

#include <QList>

#include "transfer/zip_packing.h"

namespace zamo {

// The upload stage of the export run (export_run.h): takes the files that the exports listed
// (transfer/export_file_lists.h) and the upload folders of [DataUpload] to where the shop reads
// them, over the FTP account of [DataUpload] (FTPAddress, FTPUser, FTPPassword, the proxy values)
// into FTPRemoteDir, or by copies into local folders (upload_folders.h).
//
// The result is the upload-success flag, which decides whether the run's post-commands run: true
// unless the upload of the ZIP archive, of an export file or of a stock file (a split part
// included) failed. FTPRemoteDir not beginning with "/", deletions and the upload folders never
// change it. An empty FTPAddress switches the stage off: true, nothing uploaded or copied.
//
// Stop checkpoints (export_run_support.h) open every pass of the stage's loops; at a stop request
// the stage returns the flag at once, the file or upload folder in hand having finished, and the
// run sees the request and makes its stop end.
//
// Stock (stock true): trace "FTP-Upload Lager-Update ..."; for the stock profiles 101 to 110 with
// a listed file and FTPRemoteDir set: "FEHLER: FTP-Upload Lager-Update - FTP-Konfiguration -
// RemoteDir beginnt nicht mit /" when that does not begin with "/", else the file, or for a
// profile that wrote part files each of them (gsArtExportSplitFiles), is uploaded when it exists; a
// failed upload gives "FEHLER: FTP-Übertragungsfehler, '" + file + "'". Only the files the lists
// name go: what this run wrote whole (transfer/export_file_lists.h).
//
// Data (stock false): first, when FTPDeleteFiles is set, the remote files that it matches are
// deleted in FTPRemoteDir (trace "FTP-DeleteFiles vor Upload, lösche " + mask + " ..."; also
// without FTPAddress, where the login fails). Trace "FTP-Upload Start...". Then, when FTPRemoteDir
// is set and ZIPFilename exists, only that archive is uploaded (FTPRemoteDir beginning with "/";
// otherwise nothing); else the listed customer, article (profiles 1 to 100, split parts as above)
// and order-status files that exist are uploaded one by one, each kind with its trace line, or
// with "FEHLER: FTP-Upload Kunden-Dateien - FTP-Konfiguration - RemoteDir beginnt nicht mit /"
// ("Artikel-Dateien", "Belegstatus-Dateien") per file when FTPRemoteDir does not begin with "/".
// Last the upload folders 1 to 100 (serveUploadFolder, with `packed` from the run's ZIP step).
// FTPPutDataFile writes the lines of each transfer. Never raises.
bool gbUploadExportFiles(bool stock, const QList<PackedDataFiles>& packed = {});

}  // namespace zamo
