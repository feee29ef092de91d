#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "transfer/upload_cache_file.h"

namespace zamo {

// ZIP packing of an export run's files, before their upload. Archives are standard ZIP files,
// deflated at level 9 (platform/zip/zip_writer.h), made anew in each run.
//
// Invariant: an archive's name never holds half an archive, and the earlier archive is not removed
// before its successor has the name. The new archive is written under a working name beside it and
// takes the name over the earlier archive in one rename when complete; until then the earlier
// archive stays there whole. An archive that receives no file in the run, or whose writer fails, is
// removed instead (so that the upload does not send the last run's archive for this run's), with
// the line "ZIP-Archiv ohne neue Dateien entfernt: '" + path + "'" when there was one. Before the
// run lists an archive's folder or writes the archive, the working files that a killed run left
// there go, once per run and only when they changed before the run began (sweepLeftoversOnce,
// foundation/folder_files.h). Packing never tests "noupload". Lines go to gsLogFile and the log
// list, trace lines to the extended log. Never raises.

// The data files packed into the archive of one upload folder, each with the date and size it
// had when packed. Nothing is recorded in the upload cache while packing: the caller takes their
// rows out before the archive's upload begins (gbRemoveUploadCacheEntry) and records these
// (gbCheckUploadCacheStamp with record) once the archive has been uploaded, so that a failed or
// cut upload sends them again next time, whatever their size and date by then.
struct PackedDataFiles {
  int uploadFolder = 0;  // n of DataDir<n>
  QString archive;       // ZIPFilenameData<n>
  QList<UploadFileStamp> files;
};

// Packs the export files of the run and the new or changed files of the upload folders:
// - When ZIPFilename is set, that archive is made anew from every existing file named
//   in gsCustomerExportFiles, gsArtExportFiles (for a profile that wrote part files, the part files
//   in gsArtExportSplitFiles instead, after the trace "ZIP Artikel-Dateien mit Split ..." and each
//   with the trace "ZIP Split-Artikel-Datei: " + path) and gsOrderStatusExportFiles: the files this
//   run wrote whole (transfer/export_file_lists.h), never another file of the folder. Each goes in
//   under its file name without folder, with one line per file: "ZIP - Kundenexport-Datei (" + f + ") gezippt nach '" +
//   archive + "' OK", or "FEHLER: ZIP - Kundenexport-Datei (" + f + ") nach '" + archive + "' konnte
//   nicht gezippt werden"; "Artikelexport-Datei", "Split-Artikelexport-Datei" and
//   "Vorgangs-/Belegexport-Datei" likewise.
// - For every upload folder n with DataDir<n> and ZIPFilenameData<n> set, ZIPFilenameData<n> is
//   made anew from the files of DataDir<n> that the upload cache finds new or changed (never the
//   archive itself, where the folder holds it)
//   ("ZIP - Daten-Datei (" + p + ") wurde nicht gezippt, Datei ist aktuell" for the others): with
//   DataDir<n> a folder and a mask, the matching files under their names; with DataDir<n> ending in
//   a separator, the files of its first subfolder by name (hidden ones skipped) under
//   subfolder + "/" + name. Lines "ZIP - Daten-Datei (" + p + ") gezippt nach '" + archive + "' OK"
//   and "FEHLER: ZIP - Daten-Datei (" + p + ") nach '" + archive + "' konnte(n) nicht gezippt
//   werden". `packed`, when given, receives what each such archive holds.
// Every archive is written once with all its files. When the writer fails, "ERROR: ZIP - " + code +
// "/" + ZipErrorText(code) comes first, then the failure line of each file concerned, then the
// removal line of the earlier archive.
// Trace lines "ZIPPING...." and "ZIPPING - Ende". True when the run came to its end; an
// unexpected failure logs "FEHLER: Dateien zippen " + number + "/" + description and gives false.
bool ZipExportFiles(QList<PackedDataFiles>* packed = nullptr);

// Adds one file, or the files that a mask matches, of the folder `root` to the archive (created
// when missing; an entry of the same name is replaced). `name` is relative to root or absolute;
// entries are named by the file name alone, or with keepFolders by the path relative to root
// ("bilder/a.jpg"). With initOnly only the writer's readiness is tested. True when CallZipDll
// answered 0.
bool ZipFiles(const QString& archive, const QString& root, const QString& name, bool initOnly, bool keepFolders);

// Runs the writer on what ZipFiles prepared: 0 after the readiness test in initOnly mode (the
// writer is part of the program, so it is always ready), else the writer's code; a code above 0
// is logged as "ERROR: ZIP - " + code + "/" + ZipErrorText(code).
std::int32_t CallZipDll(bool initOnly);

// The text of a writer code: 1 and 17 "unkonwn Zip error", 2 "Unexpected End Of Zip File", 3 "Zip
// File Structure", 4 "Out of Memory", 5 "Internal Logic", 6 "Entry Too Large to Split", 7 "Invalid
// Comment Format", 8 "Zip Test Failed Or Out of Memory", 9 "User Interrupted Or Termination
// failed", 10 "Using a Temp File failed", 11 "Reading Or Seeking a File", 12 "Nothing To Do", 13
// "Missing Or Empty Zip File", 14 "Writing to a File", 15 "Couldn't Open a File to Write", 16 "Bad
// Command Line Argument", 18 "Couldn't Open a File to Read"; the empty text for 0 and any other.
QString ZipErrorText(std::int32_t code);

}  // namespace zamo
