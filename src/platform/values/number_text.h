#pragma once

#include <QString>
#include <optional>

namespace zamo {

// Number texts with the rules the system relies on. German conventions are fixed here, never
// taken from the process locale.

// The number a text starts with, read with "." as decimal point: blanks are skipped, reading
// stops at the first character that cannot continue the number, and a text that does not start
// with a number reads 0 ("12.50" -> 12.5, "1.234,56" -> 1.234, " 1 2" -> 12, "abc" -> 0).
double leadingNumber(const QString& text);

// A whole German number text: optional sign, digits, optionally "," and decimals, optionally an
// exponent; surrounding blanks are ignored. Empty for anything else.
std::optional<double> parseGermanNumber(const QString& text);

// The system's number reading rule for texts: a text holding "." is read by leadingNumber, any
// other text as a German number. The empty text reads 0; a text that is no number raises
// zamo::Error 13 (type mismatch).
double readNumber(const QString& text);

// A double as the system writes it in German texts: up to 15 significant digits, decimal comma,
// no thousands separator, an exponent only for very large or small values ("1234,5", "1E+20").
QString formatGermanDouble(double value);

// The same digits with "." as decimal separator, as SQL text needs them.
QString formatInvariantDouble(double value);

}  // namespace zamo
