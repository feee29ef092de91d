#pragma once

#include <QString>

namespace zamo {

// The file of one export profile, from its temporary name to its archive copy.
//
// Invariant: the profile's previous file stays at its target name until a complete new file
// replaces it by a rename, or until the run gives the profile up (discardExportOutput), so a
// reader of the folder finds either the old or the new file, never half of one.

// The names of one profile's output in this run, made once so that the file, the export file list
// and the upload all use the same one ("/" separators).
struct ExportFileNames {
  // ExportFile with its file-name placeholders replaced by the current moment.
  QString target;
  // The target's folder, "_tmp_" and the target's name.
  QString temporary;
};

// The names for a configured ExportFile (the same moment for every placeholder in it).
ExportFileNames exportFileNames(const QString& exportFile);

// The file mask of the part files of a target's file name (without folder), as the article XML
// writer cuts its output (gsSplitExportFileName): the name with "_Split*.*" for each ".xml" or
// ".XML" ("artikel_Split*.*" for "artikel.xml"); empty for a name holding neither.
QString partFileMask(const QString& name);

// The file name (without folder) whose part file `name` is, as gsSplitExportFileName names the
// parts: `name` with each "_Split" + part number (three digits or more, the same in each) + "."
// read as "." ("artikel.xml" for "artikel_Split002.xml"); empty for a name of no part file. The
// mask of partFileMask also takes a person's copy of a part ("artikel_Split002.xml.bak", whose
// base is "artikel.xml.bak"): a part is removed only where its base is the file it belongs to.
QString partFileBase(const QString& name);

// Deletes the earlier files of the profile once it is done: after its file has its name, or after
// it gave up (discardExportOutput). Before then they stay, so that a run killed while the profile
// writes leaves the folder with the last output a reader found there. First the temporary files
// that an earlier run left in the target's folder: "_tmp_" followed by a name of the configured
// ExportFile's shape (placeholderShapeMatch: "$date$" eight digits and so on), also with keepDated,
// each logged as a leftover of a killed run (logLeftoversRemoved in foundation/folder_files.h).
// Then, without keepDated (the profile's "ARCHIV" option), every file there whose name has that
// shape, except the target itself, which the new file replaces; and with splitParts also the part
// files of such names (partFileBase of the part having that shape, whatever its extension). The
// part files of the target itself (partFileBase giving its name) stay like the target: the new
// parts replace them one by one, and the article XML writer removes those the new set does not
// reach once its last part has its name. Files of another profile whose names only share the plain
// mask are left alone, and only the target's folder is searched, whatever dots the folder's own
// name holds. A file that cannot be deleted is left as it is. Each earlier output removed (not a
// temporary file) logs "Exportdatei eines früheren Laufs entfernt: '<path>'".
void deleteEarlierExportFiles(const QString& exportFile, const ExportFileNames& names, bool keepDated,
                              bool splitParts = false);

// Removes the temporary file, the target and the target's own part files (as
// deleteEarlierExportFiles names them) after a profile that wrote no file (a failed writer, no
// rows, an unknown format), so that no earlier file is taken for this run's output (a target that
// is a symbolic link stays: the file it points to goes). A target that was there and is removed logs "Exportdatei eines früheren Laufs entfernt: '<target>'", each part
// file "Alte Split-Datei entfernt: '<part>'".
void discardExportOutput(const ExportFileNames& names);

// Gives the finished temporary file its target name, replacing the old file there (a target that is
// a symbolic link stays one: the file it points to is replaced by a complete copy, through a
// working file beside it, and the temporary file goes), and logs
// exportName + " OK: Temp-Datei '<temporary>' unbenannt nach '<target>'". A rename that fails logs
// "FEHLER: <exportName>: Temp-Datei '<temporary>' konnte nicht nach '<target>' umbenannt werden:
// <reason>", removes the temporary file, leaves the old target as it was and gives false.
bool renameExportFile(const ExportFileNames& names, const QString& exportName);

// When archiveFile is not empty, copies the finished target to archiveFile with its placeholders
// replaced (an existing archive file is replaced when the copy is complete) and logs
// "Dateiarchivierung - Datei <target> wird archiviert nach <archive>". A copy that fails logs
// "FEHLER: Dateiarchivierung - Datei <target> konnte nicht nach <archive> archiviert werden:
// <reason>"; the target stays.
void archiveExportFile(const QString& target, const QString& archiveFile);

// renameExportFile, then, when it succeeded, archiveExportFile; gives renameExportFile's result.
// No line claims a rename or copy that did not happen.
bool finishExportFile(const ExportFileNames& names, const QString& archiveFile, const QString& exportName);

}  // namespace zamo
