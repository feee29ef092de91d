/*
 * Does fixed-point arithmetic on a 64-bit count of ten-thousandths. Sums, products and quotients
 * are formed in 128 bits, rounded where digits are lost, and only then narrowed by checked(),
 * which throws if the result does not fit. Text output works on the integer count too, so no
 * floating-point error enters it.
 */
#include "platform/values/currency.h"

#include <cmath>
#include <limits>

#include "platform/values/error.h"

namespace zamo {
namespace {

// Integer division whose tie goes to the even quotient.
__int128 divideRoundHalfEven(__int128 num, __int128 den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  __int128 q = num / den;
  __int128 r = num % den;
  if (r < 0) r = -r;
  const __int128 twice = 2 * r;
  // The remainder is compared doubled to avoid fractions: 25/10 stays 2, 35/10 becomes 4 and
  // -35/10 becomes -4. The step follows the sign of num because den is positive by now.
  if (twice > den || (twice == den && (q % 2 != 0))) q += (num < 0) ? -1 : 1;
  return q;
}

std::int64_t checked(__int128 v) {
  if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min()) {
    errors::overflow();
  }
  return static_cast<std::int64_t>(v);
}

}  // namespace

Currency Currency::fromInt(std::int64_t units) { return fromRaw(checked(static_cast<__int128>(units) * kScale)); }

Currency Currency::fromDouble(double value) {
  // The range is tested on the scaled double before the cast, since casting a double that does not
  // fit is undefined.
  const double scaled = std::nearbyint(value * kScale);  // default rounding mode: ties to even
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) {
    errors::overflow();
  }
  return fromRaw(static_cast<std::int64_t>(scaled));
}

Currency Currency::operator+(Currency o) const { return fromRaw(checked(static_cast<__int128>(m_raw) + o.m_raw)); }
Currency Currency::operator-(Currency o) const { return fromRaw(checked(static_cast<__int128>(m_raw) - o.m_raw)); }
Currency Currency::operator-() const { return fromRaw(checked(-static_cast<__int128>(m_raw))); }

Currency Currency::operator*(Currency o) const {
  // The raw product carries the scale twice, so one factor is divided out again.
  return fromRaw(checked(divideRoundHalfEven(static_cast<__int128>(m_raw) * o.m_raw, kScale)));
}

Currency Currency::operator/(Currency o) const {
  if (o.m_raw == 0) errors::divisionByZero();
  // Scaling the dividend first keeps four decimals: 1 / 3 is 100000000 / 30000, raw 3333, or
  // 0.3333.
  return fromRaw(checked(divideRoundHalfEven(static_cast<__int128>(m_raw) * kScale, o.m_raw)));
}

Currency Currency::rounded(int decimals) const {
  if (decimals >= 4) return *this;
  if (decimals < 0) decimals = 0;
  std::int64_t unit = 1;
  // For 2 decimals unit becomes 100: raw 12350 (1.235) gives 123.5, rounded to 124 and scaled back
  // to 12400 (1.24).
  for (int i = decimals; i < 4; ++i) unit *= 10;
  return fromRaw(checked(divideRoundHalfEven(m_raw, unit) * unit));
}

QString Currency::toInvariantText() const {
  const bool negative = m_raw < 0;
  // Negating in 128 bits also works for the smallest 64-bit value, whose magnitude does not fit in
  // 64 bits.
  const unsigned __int128 mag = negative ? -static_cast<__int128>(m_raw) : m_raw;
  const auto whole = static_cast<unsigned long long>(mag / kScale);
  auto frac = static_cast<unsigned>(mag % kScale);
  QString out = negative ? QStringLiteral("-") : QString();
  out += QString::number(whole);
  if (frac != 0) {
    // The padding keeps leading zeros: raw 10500 has frac 500, which becomes "0500", then "05",
    // giving "1.05".
    QString digits = QString::number(frac).rightJustified(4, u'0');
    while (digits.endsWith(u'0')) digits.chop(1);
    out += u'.' + digits;
  }
  return out;
}

QString Currency::toText() const {
  QString out = toInvariantText();
  out.replace(u'.', u',');
  return out;
}

}  // namespace zamo
