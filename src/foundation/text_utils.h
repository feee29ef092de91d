#pragma once

#include <QString>

namespace zamo {

// The text with every occurrence of search replaced (letter case counts), repeated until search no
// longer occurs, so "aaaa" with "aa" -> "a" gives "a". When the replacement itself contains the
// search text, one pass is made, so the call always ends. The empty text gives the empty text; an
// empty search text changes nothing.
QString gsReplaceAll(const QString& text, const QString& search, const QString& replacement);

// The text up to, not including, its first NUL character; the whole text when it holds none.
QString gsCutAtNull(const QString& text);

}  // namespace zamo
