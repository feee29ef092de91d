/*
 * Rounds amounts and converts them between currencies with the exchange rates stored per period. A
 * period of 0 is resolved first, because both the Mandant's own currency and the stored rates are
 * looked up by period. The rate lookup reports a missing rate as 0; the convertibility test turns
 * that into false, while a conversion raises before it could divide by it.
 */
#include "platform/officeline/currency_object.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

bool sameCode(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

std::int32_t effectivePeriod(Mandant& mandant, std::int32_t period) {
  return period != 0 ? period : mandant.period(QDateTime::currentDateTime());
}

[[noreturn]] void raiseMissingRate(const QString& code, std::int32_t period) {
  raise(errors::kExchangeRateMissing,
        QStringLiteral("Kein Umrechnungskurs für die Währung '%1' in der Periode %2").arg(code).arg(period));
}

}  // namespace

// Works on the raw integer, which counts ten-thousandths, so no binary fraction can shift a half.
// For 2 decimals the step is 100: 1.005 is raw 10050, which gives 100 units and a rest of 50, so
// it becomes 101 units or 1.01.
Currency roundCommercially(Currency amount, int decimals) {
  decimals = std::clamp(decimals, 0, 4);
  std::int64_t step = 1;
  for (int i = decimals; i < 4; ++i) step *= 10;
  const std::int64_t raw = amount.raw();
  std::int64_t units = raw / step;
  const std::int64_t rest = raw % step;
  // Division truncates towards zero and the rest has the amount's sign, so at most one of the two
  // lines applies; raw -10050 becomes -10100.
  if (rest * 2 >= step) ++units;
  if (rest * 2 <= -step) --units;
  return Currency::fromRaw(units * step);
}

Currency roundCommercially(double value, int decimals) {
  const double scale = std::pow(10.0, std::clamp(decimals, 0, 4));
  return Currency::fromDouble(std::round(value * scale) / scale);
}

Currency CurrencyObject::round(Currency amount) const { return roundCommercially(amount, m_amountDecimals); }

double storedExchangeRate(Mandant& mandant, const QString& code, std::int32_t period) {
  // Leaving out rates of 0 keeps a newer empty row from hiding an older usable rate.
  db::Recordset rate = mandant.database().connection().openRecordset(
      QStringLiteral("SELECT TOP 1 Kurs FROM KHKWaehrungenKurse WHERE WKz = ? AND Periode <= ? AND Kurs > 0 "
                     "ORDER BY Periode DESC"),
      {Variant(code), Variant(period)});
  return rate.isEOF() ? 0.0 : rate.value(0).toDouble();
}

double CurrencyObject::rate(Mandant& mandant, std::int32_t period) const {
  const std::int32_t p = effectivePeriod(mandant, period);
  if (sameCode(m_code, mandant.currency(p).code())) return 1.0;
  return storedExchangeRate(mandant, m_code, p);
}

Currency CurrencyObject::convert(Mandant& mandant, std::int32_t period, Currency amount, double rate,
                                 const CurrencyObject* from, bool roundToPrice) const {
  const std::int32_t p = effectivePeriod(mandant, period);
  const QString own = mandant.currency(p).code();
  const bool fromOwn = from == nullptr || sameCode(from->code(), own);
  const bool toOwn = sameCode(m_code, own);
  double fromRate = 1.0;
  double toRate = 1.0;
  if (!fromOwn) {
    fromRate = rate > 0 ? rate : storedExchangeRate(mandant, from->code(), p);
    if (fromRate <= 0) raiseMissingRate(from->code(), p);
  }
  if (!toOwn) {
    // The given rate serves one side only. From a foreign currency at a given 2 into one stored at
    // 1.5, 100 becomes 100 / 2 * 1.5 = 75.
    toRate = rate > 0 && fromOwn ? rate : storedExchangeRate(mandant, m_code, p);
    if (toRate <= 0) raiseMissingRate(m_code, p);
  }
  return roundCommercially(amount.toDouble() / fromRate * toRate, roundToPrice ? m_priceDecimals : 4);
}

// Two different foreign currencies answer false even when both have rates, since convert() has to
// go through the own currency.
bool CurrencyObject::isDirectlyConvertible(Mandant& mandant, std::int32_t period, const QString& code) const {
  if (sameCode(m_code, code)) return true;
  const std::int32_t p = effectivePeriod(mandant, period);
  const QString own = mandant.currency(p).code();
  if (sameCode(m_code, own)) return storedExchangeRate(mandant, code, p) > 0;
  if (sameCode(code, own)) return storedExchangeRate(mandant, m_code, p) > 0;
  return false;
}

QString CurrencyObject::referenceCurrencyCode(Mandant& mandant, std::int32_t period) const {
  return mandant.currency(effectivePeriod(mandant, period)).code();
}

}  // namespace zamo::ol
