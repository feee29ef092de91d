#pragma once

#include <QString>

namespace zamo {

// The text encoded for a URL query: the ASCII letters and digits stay, a blank becomes "+", every
// other character becomes "%" and its Windows-1252 byte as two upper-case hexadecimal digits
// (a line feed %0A, "ä" %E4, "€" %80). A character the code page lacks, a surrogate pair counting
// as one character, becomes %3F ("?"). The empty text gives the empty text.
QString gsURLEncode(const QString& text);

}  // namespace zamo
