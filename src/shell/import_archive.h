#pragma once

#include <QString>

namespace zamo {

// The archive rule of the import run: where a CSV file or an order file goes once the run is done
// with it. Only this rule deletes such a file from the order folder, and only after its archive
// copy is complete, so a file is never lost: it is in the archive, in the order folder, or both.

// Which file is archived; it chooses the log texts.
enum class ArchivedFile {
  CsvFile,            // a CSV file after its conversion or CSV SQL import
  UnloadedOrderFile,  // an order file that XMLInit could not load
  OrderFile,          // an order file after its orders
};

// Archives the file `fullPath` of the order folder; `withErrors` says whether it is a file with
// errors. Paths may use "\" as separator; the lines name every file and folder by the path the
// program uses, with "/" ("<file>" is the full path, for OrderFile the bare name; "<errors>" is the
// folder "ERRORS" of XMLArchiveDir):
// - XMLArchiveDir empty: "Warnung: Archiv-Verzeichnis nicht konfiguriert, Datei wurde nicht
//   archiviert: " + full path (a line that counts as neither error nor warning). A file without
//   errors is then deleted. A file with errors is moved into the folder "ERRORS" below the order
//   folder (created when missing; no mask lists a folder), so that the next run does not take it
//   up again, with "FEHLER: Datei mit Fehlern in den Ordner ERRORS des Import-Verzeichnisses
//   verschoben: " + its new path; when that fails it stays with "FEHLER: Datei mit Fehlern bleibt
//   im Import-Verzeichnis: " + full path + " (" + reason + ")".
// - With errors: copied into <errors> when that folder exists (never created here), with "... mit
//   Fehlern archiviert unter '<errors>/' : <file>"; else, or when that copy failed, into
//   XMLArchiveDir itself with "... archiviert (Kein <errors> Ordner vorhanden) : <file>" (for
//   OrderFile "XML-Datei mit Fehlern archiviert '(Kein ...").
// A file with errors never replaces a file of the same name waiting in its target folder: that one
// is first renamed with its modification time ("name_yyyyMMddHHmmss.ext", or the next free name)
// and a line says so.
// - Without errors: copied into XMLArchiveDir, replacing a file of the same name, with
//   "CSV-Datei archiviert: <file>" or "XML-Datei archiviert: <file>".
// A copy is complete or not there (foundation/folder_files.h). When no copy could be made (no
// such folder, no rights, a full disk, an archive folder that is the order folder itself), the
// file stays in the order folder with "FEHLER: Datei konnte nicht archiviert werden, Datei bleibt
// im Import-Verzeichnis: " + full path + " (" + reason + ")". A copy into an existing "ERRORS"
// folder that fails also gets a "FEHLER:" line before the fallback into XMLArchiveDir.
// Returns true when the file has left the order folder. Never raises.
bool ArchiveImportFile(const QString& fullPath, ArchivedFile kind, bool withErrors);

}  // namespace zamo
