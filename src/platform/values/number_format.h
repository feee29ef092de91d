#pragma once

#include <QString>

namespace zamo {

// Numbers written by a format pattern that a user configured (NumberFormat, "0.00" by default),
// with the fixed German conventions of the program: decimal comma, "." between thousands.
//
// Pattern characters:
//   0   a digit that is always written (leading or trailing zero where the number has none)
//   #   a digit that is written only where the number has one
//   .   the place of the decimal separator (written ","); the 0 and # behind it fix the decimals
//   ,   between digit places of the whole part: thousands grouped with "."
//   %   the number is taken times 100 and "%" is written
//   \x  the character x as it is;  "text"  the text as it is
// Any other character is written as it is, where it stands. Up to three sections separated by
// ";" give the forms of positive, negative and zero values; a negative value in its own section
// is written without its sign. Without a second section a negative value gets "-" in front. A
// value that rounds to zero is written without sign.
//
// The number is rounded half away from zero at the last decimal place of the pattern, on its
// decimal digits (15 significant, as the number is written elsewhere), so 1.005 with "0.00" gives
// "1,01". An empty pattern gives the number as formatGermanDouble writes it. A value that is not
// finite is written as formatGermanDouble writes it.
QString formatNumberPattern(double value, const QString& pattern);

}  // namespace zamo
