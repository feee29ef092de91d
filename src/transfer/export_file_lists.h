#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "foundation/settings.h"

namespace zamo {

// The export file lists of an export run: element n holds the full name of the file that export
// profile n wrote whole in this run, under its final name (the target name with its placeholders
// expanded, or the name a _FILENAME_ column gave it), or is empty; element 0 is unused. A profile
// that wrote nothing, or whose file did not reach its name (a failed writer, stylesheet, UPDATE or
// rename), is not listed, also when its last good file stays on disk. The export run empties the
// lists before its exports; the exports fill them; the ZIP step, the upload stage and the
// connector hand-over read them.
extern std::array<QString, kExportProfiles + 1> gsCustomerExportFiles;
extern std::array<QString, kProductExportProfiles + 1> gsArtExportFiles;  // 101 to 110: the stock profiles
extern std::array<QString, kExportProfiles + 1> gsOrderStatusExportFiles;
// An article XML profile that writes part files: the part files it wrote whole in this run, in
// order (gsSplitExportFileName), also when it failed after them; gsArtExportFiles[n] then holds the
// target name, under which no file of its own is written. Empty for a profile that writes one file.
extern std::array<QStringList, kProductExportProfiles + 1> gsArtExportSplitFiles;

// Empties the lists.
void resetExportFileLists();

// The files of article profile n that this run wrote whole: its part files, or its one file, or
// none.
QStringList articleExportFilesOf(int n);

// The name of part file `part` (from 1) of an article XML export: in the file name (not the
// folder) every ".xml" becomes "_Split" + the part number with at least three digits + ".xml",
// and every ".XML" likewise with ".XML" (letter case counting): "D:\Export\Artikel.xml", 2 gives
// "D:\Export\Artikel_Split002.xml". Empty when the file name holds neither, since such a target
// has no part files.
QString gsSplitExportFileName(const QString& exportFile, int part);

}  // namespace zamo
