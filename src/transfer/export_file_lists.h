#pragma once

#include <QString>
#include <array>

#include "foundation/settings.h"

namespace zamo {

// The export file lists of an export run: element n holds the full name of the file that export
// profile n wrote in this run (the target name with its placeholders expanded), or is empty;
// element 0 is unused. The export run empties them before its exports; the exports fill them;
// the ZIP step, the upload stage and the connector hand-over read them. An article profile with a
// split size (ProductExport.XMLSplitFile above 0) holds its target name only: its part files are
// named by gsSplitExportFileName.
extern std::array<QString, kExportProfiles + 1> gsCustomerExportFiles;
extern std::array<QString, kProductExportProfiles + 1> gsArtExportFiles;  // 101 to 110: the stock profiles
extern std::array<QString, kExportProfiles + 1> gsOrderStatusExportFiles;

// Empties the three lists.
void resetExportFileLists();

// The highest part number the readers of the lists look for.
inline constexpr int kMaxSplitParts = 999;

// The name of part file `part` (from 1) of an article XML export: in the file name (not the
// folder) every ".xml" becomes "_Split" + the part number with at least three digits + ".xml",
// and every ".XML" likewise with ".XML" (letter case counting): "D:\Export\Artikel.xml", 2 gives
// "D:\Export\Artikel_Split002.xml". Empty when the file name holds neither, since such a target
// has no part files.
QString gsSplitExportFileName(const QString& exportFile, int part);

}  // namespace zamo
