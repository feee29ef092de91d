#pragma once

#include <QString>

#include "platform/values/currency.h"

namespace zamo::ol {

// The ERP's currency object: a currency code with the decimals of its unit prices and of its
// amounts (read from KHKWaehrungen).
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

 private:
  QString m_code;
  int m_priceDecimals;
  int m_amountDecimals;
};

// A half away from zero to 0 to 4 decimals (outside that range: clamped).
Currency roundCommercially(Currency amount, int decimals);

}  // namespace zamo::ol
