#pragma once

#include <QString>

namespace zamo {

// The last repair step for XML text that does not parse: every character that could break the
// markup or that the shops' files garble is replaced by "?". A character is judged by its
// Windows-1252 code (a character the code page lacks counts as unknown) and kept only when it is
// LF, CR, one of the printable ASCII characters apart from the ampersand, the apostrophe and the
// backquote, DEL, or one of the German letters Ä Ö Ü ä ö ü ß. Everything else, TAB and the other
// control characters included, becomes "?".
//
// Entities are not decoded: the ampersand that opens one becomes "?" as well, and so do the
// apostrophes around single-quoted attribute values. Each character gives exactly one character
// (a character outside the Basic Multilingual Plane gives one "?").
QString gsXMLCleanChars(const QString& text);

}  // namespace zamo
