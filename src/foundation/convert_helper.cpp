/*
 * Holds the bodies of the conversion helper that need more than one call. None of them keeps
 * state: text functions work on a copy, the numeric ones compute in double.
 */
#include "foundation/convert_helper.h"

#include <cmath>

#include "foundation/clock.h"

namespace zamo {

QString ConvertHelper::replace(const QString& text, const QString& search, const QString& replacement) const {
  if (search.isEmpty()) return text;
  QString out = text;
  out.replace(search, replacement);
  return out;
}

QString ConvertHelper::sqlText(const QString& text) const {
  QString out = text;
  out.replace(u'\'', QLatin1String("''"));
  return u'\'' + out + u'\'';
}

double ConvertHelper::round(double amount, int decimals) const {
  // A negative count is treated as 0. The tie rule is that of the current floating-point mode, to
  // even by default: 0.125 with 2 decimals becomes 12.5, then 12, then 0.12.
  if (decimals < 0) decimals = 0;
  const double scale = std::pow(10.0, decimals);
  return std::nearbyint(amount * scale) / scale;
}

Currency ConvertHelper::convertPriceUnit(Currency price, double factor, bool multiply, int decimals,
                                         int priceUnitCode) const {
  double value = price.toDouble();
  if (factor != 0.0) value = multiply ? value * factor : value / factor;
  // Code 3 runs the loop twice, so 1.5 becomes 150.
  for (int code = priceUnitCode; code > 1; --code) value *= 10.0;
  return Currency::fromDouble(value).rounded(decimals);
}

void ConvertHelper::pause(int milliseconds) const { clock().sleep(milliseconds); }

QString ConvertHelper::paramValue(const QString& parameters, const QString& name, const QString& defaultValue) const {
  const QString wanted = name.trimmed();
  for (const QString& entry : parameters.split(u';')) {
    // Only the first ":=" separates, so "a:=b:=c" gives "b:=c" for a, blanks kept. The first
    // matching entry wins.
    const qsizetype sep = entry.indexOf(QLatin1String(":="));
    if (sep < 0) continue;
    if (entry.left(sep).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return entry.mid(sep + 2);
  }
  return defaultValue;
}

}  // namespace zamo
