#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/values/variant.h"

namespace zamo {

// The single-value lookup of the Mandant's company database: the value of the column in the first
// row of the table that the filter (an SQL condition) selects, an empty value when no row matches.
// It raises zamo::Error when the database cannot be asked (no ERP session). The ERP session layer
// passes its own; until that exists, callers and tests pass a function of their own.
using SingleValueLookup =
    std::function<Variant(const QString& column, const QString& table, const QString& filter)>;

// The article number brought to the Mandant's article-number mask. The number is trimmed of blanks
// at both ends, and the caller's variable receives the trimmed number. The mask is the entry
// "Mask" of the Mandant property 401 (column Wert of KHKMandanten for the Mandant and Eigenschaft
// 401, entries "name:=value" separated by ";"), read through lookup. While the number is shorter
// than the mask, each "#" of the mask, from its first character on, puts a "0" in front of it and
// each "°" one behind it; other mask characters add nothing. A number as long as the mask or
// longer, or an empty mask, comes back trimmed only. Reports nothing itself: an error of the
// lookup reaches the caller.
QString gsFormatProductNo(QString& articleNo, std::int16_t mandant, const SingleValueLookup& lookup);

// The zero filling of the Mandant's number masks: going through the mask's characters from index
// `from` on, each "#" puts a "0" in front of the number and each "°" one behind it, each only
// while the number is shorter than the mask; other mask characters add nothing. A number as long
// as the mask or longer comes back unchanged.
QString fillToMask(const QString& number, const QString& mask, qsizetype from = 0);

}  // namespace zamo
