#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo::ol {

class Mandant;

// The ERP's currency object: a currency code with the decimals of its unit prices and of its
// amounts (read from KHKWaehrungen), and the conversions between currencies.
//
// Exchange rates are units of a currency per unit of the Mandant's own currency of a period
// (KHKWaehrungenKurse, shared by all Mandants). A currency's rate for a period is the newest rate
// above 0 stored up to that period; the Mandant's own currency has the rate 1. A period of 0
// stands for the period of today. Failures of the database raise zamo::Error.
class CurrencyObject {
 public:
  CurrencyObject(QString code, int priceDecimals, int amountDecimals)
      : m_code(std::move(code)), m_priceDecimals(priceDecimals), m_amountDecimals(amountDecimals) {}

  const QString& code() const { return m_code; }
  int priceDecimals() const { return m_priceDecimals; }
  int amountDecimals() const { return m_amountDecimals; }

  // The amount rounded to the currency's amount decimals (0 to 4), a half away from zero, as
  // amounts are rounded commercially.
  Currency round(Currency amount) const;

  // This currency's rate for the Mandant and period; 0 when none is stored (a missing rate).
  double rate(Mandant& mandant, std::int32_t period) const;

  // An amount given in `from` (nullptr: the Mandant's own currency of the period) converted into
  // this currency through the Mandant's own currency: divided by the rate of `from` and
  // multiplied by the rate of this currency. A `rate` above 0 is used instead of the stored rate
  // of `from` when `from` is a foreign currency, else of this currency; 0 takes the stored rates.
  // With `roundToPrice` the result is rounded to this currency's price decimals (commercially),
  // else to four decimals. A foreign side without a rate raises errors::kExchangeRateMissing
  // naming the currency and period: nothing is divided by 0 and no amount of 0 is made up.
  Currency convert(Mandant& mandant, std::int32_t period, Currency amount, double rate, const CurrencyObject* from,
                   bool roundToPrice) const;

  // Whether amounts in this currency convert straight into `code` in the period: the two are the
  // same currency, or one of them is the Mandant's own currency and the other has a rate.
  bool isDirectlyConvertible(Mandant& mandant, std::int32_t period, const QString& code) const;

  // The currency that amounts in this currency are converted through when no direct conversion
  // exists. The stand-in keeps no reference currencies of its own: it is the Mandant's own
  // currency of the period.
  QString referenceCurrencyCode(Mandant& mandant, std::int32_t period) const;

 private:
  QString m_code;
  int m_priceDecimals;
  int m_amountDecimals;
};

// A half away from zero to 0 to 4 decimals (outside that range: clamped).
Currency roundCommercially(Currency amount, int decimals);
// The same for a computed value, rounded once from the unrounded value: rounding to four decimals
// first could carry it across the half (8.39496 to 8.3950 to 8.40). Out of range raises overflow.
Currency roundCommercially(double value, int decimals);

// The newest rate above 0 of a currency stored up to a period (KHKWaehrungenKurse); 0 when there
// is none. The Mandant's own currency is not special here.
double storedExchangeRate(Mandant& mandant, const QString& code, std::int32_t period);

}  // namespace zamo::ol
