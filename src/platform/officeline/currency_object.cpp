#include "platform/officeline/currency_object.h"

#include <algorithm>

namespace zamo::ol {

Currency roundCommercially(Currency amount, int decimals) {
  decimals = std::clamp(decimals, 0, 4);
  std::int64_t step = 1;
  for (int i = decimals; i < 4; ++i) step *= 10;
  const std::int64_t raw = amount.raw();
  std::int64_t units = raw / step;
  const std::int64_t rest = raw % step;
  if (rest * 2 >= step) ++units;
  if (rest * 2 <= -step) --units;
  return Currency::fromRaw(units * step);
}

Currency CurrencyObject::round(Currency amount) const { return roundCommercially(amount, m_amountDecimals); }

}  // namespace zamo::ol
