#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/currency.h"
#include "platform/values/variant.h"

namespace zamo {

// The program-wide conversion helper: empty tests, conversions, replace, quoting, rounding and the
// pause that every wait uses. Conversions follow the Variant rules (platform/values/variant.h)
// and raise zamo::Error to the caller, whose own error handling applies.
class ConvertHelper {
 public:
  // True for the empty text, an empty value and SQL NULL; a text of blanks and the number 0 are
  // not empty.
  bool isEmpty(const Variant& value) const { return value.isBlank(); }

  // "1", "True" and "Wahr" give true; the empty text, "0", "False" and "Falsch" false; any other
  // number is true when not 0.
  bool toBool(const Variant& value) const { return value.toBool(); }
  // The 16-bit "Integer" and 32-bit "Long" of the ERP; the empty text gives 0.
  std::int16_t toInt(const Variant& value) const { return value.toInt16(); }
  std::int32_t toLong(const Variant& value) const { return value.toInt32(); }
  double toDouble(const Variant& value) const { return value.toDouble(); }
  Currency toCurrency(const Variant& value) const { return value.toCurrency(); }
  // An empty or NULL value gives the empty text.
  QString toText(const Variant& value) const { return value.toText(); }

  // Every occurrence of search replaced, left to right, in one pass; an empty search text
  // changes nothing.
  QString replace(const QString& text, const QString& search, const QString& replacement) const;

  // The text as an SQL text literal: between single quotes, every single quote inside doubled.
  QString sqlText(const QString& text) const;

  // Rounded to that many decimals (0 to 4 for currency), a tie to the even digit.
  Currency round(Currency amount, int decimals) const { return amount.rounded(decimals); }
  double round(double amount, int decimals) const;

  std::int32_t minimum(std::int32_t a, std::int32_t b) const { return a < b ? a : b; }

  // Whether every bit of flag is set in value.
  bool hasFlag(std::int64_t value, std::int64_t flag) const { return (value & flag) == flag; }

  // A price restated through a position's conversion factor: multiplied by the factor (or
  // divided by it when multiply is false; a factor of 0 leaves the price as it is), scaled to the
  // price unit code (code n is a price per 10 to the power n - 1 units, below 1 counts as 1), and
  // rounded to the given decimals.
  Currency convertPriceUnit(Currency price, double factor, bool multiply, int decimals, int priceUnitCode) const;

  // Returns after that many milliseconds of the program's clock (foundation/clock.h).
  void pause(int milliseconds) const;

  // The value of "name:=value" in a text of such entries separated by ";" (names compared
  // ignoring letter case and surrounding blanks), or defaultValue when the name is missing. A
  // present name with an empty value gives the empty text.
  QString paramValue(const QString& parameters, const QString& name, const QString& defaultValue) const;
};

inline constexpr ConvertHelper oConvertHelper{};

}  // namespace zamo
