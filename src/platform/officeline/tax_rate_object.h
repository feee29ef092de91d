#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo::ol {

// The ERP's tax rate object: the rate of a tax code (KHKSteuertabelle.Steuersatz, in percent)
// for a currency, and the two tax calculations on it. Results keep four decimals; callers round
// them with the currency object.
class TaxRateObject {
 public:
  TaxRateObject(std::int16_t code, QString currencyCode, double rate)
      : m_code(code), m_currencyCode(std::move(currencyCode)), m_rate(rate) {}

  std::int16_t code() const { return m_code; }
  const QString& currencyCode() const { return m_currencyCode; }
  // In percent (19 for 19 %).
  double rate() const { return m_rate; }

  // The tax contained in a gross amount: gross * rate / (100 + rate). The period and the flag
  // are the ERP's further arguments; the rate does not change with them.
  Currency taxInGross(Currency gross, std::int32_t period = 0, int flag = 0) const;
  // The tax on a net amount: net * rate / 100.
  Currency taxOnNet(Currency net, std::int32_t period = 0, int flag = 0) const;

 private:
  std::int16_t m_code;
  QString m_currencyCode;
  double m_rate;
};

}  // namespace zamo::ol
