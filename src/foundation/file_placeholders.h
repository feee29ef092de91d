#pragma once

#include <QString>

namespace zamo {

// Placeholders in configured file names, written in lower case exactly as listed (another letter
// case is plain text):
//   $date$ yyyymmdd, $time$ hhnnss (hour 00-23), $datetime$ yyyymmddhhnnss,
//   $yyyy$, $mm$, $dd$, $hh$, $nn$, $ss$ the parts of the current moment, $shopid$ the ShopID.

// The file name with its placeholders replaced, every occurrence, the moment taken once from the
// program's clock. In mask mode only $date$, $time$ and $datetime$ become "*" (the other date and
// time placeholders stay as written) and $shopid$ becomes the ShopID, which gives the mask of
// earlier files of a dated name.
QString gsExpandFilePlaceholders(const QString& fileName, bool maskMode);

// Whether a file name has the shape of the configured file name: like its mask-mode mask matched
// as a Windows file mask (ignoring letter case; "*" and "?" written in the setting keep their
// meaning), except that $date$ matches exactly eight digits, $time$ six and $datetime$ fourteen,
// where the plain mask would match anything. Deleting earlier export files by this test leaves
// other files that happen to match the plain mask alone. Both arguments are names without folder.
bool placeholderShapeMatch(const QString& fileNameTemplate, const QString& fileName);

}  // namespace zamo
