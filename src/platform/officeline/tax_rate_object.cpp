#include "platform/officeline/tax_rate_object.h"

#include <cmath>

#include "platform/values/error.h"

namespace zamo::ol {
namespace {

// raw * numerator / denominator to the nearest ten-thousandth, a half away from zero.
Currency scaled(Currency amount, long double numerator, long double denominator) {
  if (denominator == 0) zamo::errors::divisionByZero();
  const long double value = static_cast<long double>(amount.raw()) * numerator / denominator;
  const long double rounded = std::roundl(value);
  if (!std::isfinite(rounded) || rounded > 9.2e18L || rounded < -9.2e18L) zamo::errors::overflow();
  return Currency::fromRaw(static_cast<std::int64_t>(rounded));
}

}  // namespace

Currency TaxRateObject::taxInGross(Currency gross, std::int32_t /*period*/, int /*flag*/) const {
  return scaled(gross, m_rate, 100.0L + m_rate);
}

Currency TaxRateObject::taxOnNet(Currency net, std::int32_t /*period*/, int /*flag*/) const {
  return scaled(net, m_rate, 100.0L);
}

}  // namespace zamo::ol
