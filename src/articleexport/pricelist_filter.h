#pragma once

#include <QString>

namespace zamo {

// PricelistFilterXML of [ProductExport] holds price list names separated by ","; a leading "|"
// is a marker of its readers (keep articles without an entry in those lists), not a name.

// The list without the marker: empty for the empty text and for "|" alone, the text without its
// first character when that is "|" (so "||VK1" keeps the second bar), otherwise the text as it is.
QString StripPricelistFilterBar(const QString& filter);

}  // namespace zamo
