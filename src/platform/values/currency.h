#pragma once

#include <QString>
#include <compare>
#include <cstdint>

namespace zamo {

// Fixed-point money value: a signed 64-bit count of ten-thousandths (four decimals), with the
// range and rounding of the Windows currency type. Every operation that leaves the range raises
// zamo::Error 6 (overflow); every rounding step rounds a tie to the even digit.
class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;

  static constexpr Currency fromRaw(std::int64_t tenThousandths) {
    Currency c;
    c.m_raw = tenThousandths;
    return c;
  }
  static Currency fromInt(std::int64_t units);
  // Rounds to four decimals; NaN, infinities and values out of range raise overflow.
  static Currency fromDouble(double value);

  constexpr std::int64_t raw() const { return m_raw; }
  double toDouble() const { return static_cast<double>(m_raw) / kScale; }

  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator-() const;
  Currency operator*(Currency other) const;
  // Division by zero raises zamo::Error 11.
  Currency operator/(Currency other) const;
  Currency& operator+=(Currency other) { return *this = *this + other; }
  Currency& operator-=(Currency other) { return *this = *this - other; }

  constexpr auto operator<=>(const Currency&) const = default;

  // Rounded to 0 to 4 decimals.
  Currency rounded(int decimals) const;

  // German form as the system shows amounts: decimal comma, no thousands separator, no trailing
  // zeros ("12,5", "-0,0001", "3").
  QString toText() const;
  // The same digits with "." as decimal separator, as SQL text and URLs need them ("12.5").
  QString toInvariantText() const;

 private:
  std::int64_t m_raw = 0;
};

}  // namespace zamo
