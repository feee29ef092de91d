/*
 * Checks Currency, a fixed-point amount held as a 64-bit count of ten-thousandths. Arithmetic
 * cases compare raw counts, so text formatting cannot hide a rounding difference. Results outside
 * the 64-bit range raise an Error instead of wrapping.
 */
#include "platform/values/currency.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/values/error.h"

namespace zamo {
namespace {

// Makes an amount from its count: raw(5000) is 0.5 and raw(1) is the smallest step, 0.0001.
Currency raw(std::int64_t v) { return Currency::fromRaw(v); }

// A product of two counts carries the scale twice: 3 * 5000 / 10000 is 1.5, a tie that goes to 2,
// while 1 * 5000 / 10000 is 0.5 and goes to 0. Rounding to fewer places follows the same rule:
// 10150 lies midway between 10100 and 10200 and takes 10200, since 102 is even.
TEST(Currency, ArithmeticRoundsTiesToEven) {
  struct Case {
    const char* what;
    Currency result;
    std::int64_t expectedRaw;
  } cases[] = {
      {"1,5 + 2,25", raw(15000) + raw(22500), 37500},
      {"1 - 2,5", raw(10000) - raw(25000), -15000},
      {"0,0001 * 0,5 (tie, even 0)", raw(1) * raw(5000), 0},
      {"0,0003 * 0,5 (tie, even 2)", raw(3) * raw(5000), 2},
      {"-0,0003 * 0,5", raw(-3) * raw(5000), -2},
      {"12,34 * 3", raw(123400) * raw(30000), 370200},
      {"10 / 3", raw(100000) / raw(30000), 33333},
      {"2 / 3", raw(20000) / raw(30000), 6667},
      {"0,0001 / 2 (tie, even 0)", raw(1) / raw(20000), 0},
      {"0,0003 / 2 (tie, even 2)", raw(3) / raw(20000), 2},
      {"fromDouble 19.99", Currency::fromDouble(19.99), 199900},
      {"fromDouble 0.00005 (tie)", Currency::fromDouble(0.5 / 10000), 0},
      {"fromDouble -2.5", Currency::fromDouble(-2.5), -25000},
      {"round 0,0025 to 3", raw(25).rounded(3), 20},
      {"round 0,0035 to 3", raw(35).rounded(3), 40},
      {"round 2,5 to 0", raw(25000).rounded(0), 20000},
      {"round 3,5 to 0", raw(35000).rounded(0), 40000},
      {"round -2,5 to 0", raw(-25000).rounded(0), -20000},
      {"round 1,005 to 2", raw(10050).rounded(2), 10000},
      {"round 1,015 to 2", raw(10150).rounded(2), 10200},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.raw(), c.expectedRaw) << c.what;
}

TEST(Currency, LeavingTheRangeRaisesOverflow) {
  const Currency max = raw(std::numeric_limits<std::int64_t>::max());
  // Returns 0 when nothing is raised, so a missing error shows up as 0 against the expected
  // number.
  auto overflowNumber = [](auto&& op) {
    try {
      op();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(overflowNumber([&] { (void)(max + raw(1)); }), 6);
  EXPECT_EQ(overflowNumber([&] { (void)(max * raw(20000)); }), 6);
  EXPECT_EQ(overflowNumber([&] { (void)Currency::fromDouble(1e20); }), 6);
  // The integer itself fits 64 bits; scaling it by 10000 does not.
  EXPECT_EQ(overflowNumber([&] { (void)Currency::fromInt(std::numeric_limits<std::int64_t>::max()); }), 6);
  EXPECT_EQ(overflowNumber([&] { (void)(raw(1) / raw(0)); }), 11);
}

TEST(Currency, TextForms) {
  struct Case {
    std::int64_t raw;
    const char* german;
    const char* invariant;
  } cases[] = {
      {125000, "12,5", "12.5"},  {30000, "3", "3"},         {-1, "-0,0001", "-0.0001"},
      {0, "0", "0"},             {12345678, "1234,5678", "1234.5678"},
      {std::numeric_limits<std::int64_t>::min(), "-922337203685477,5808", "-922337203685477.5808"},
  };
  // The smallest count has no positive counterpart in 64 bits, so its digits cannot be had by
  // simply negating it.
  for (const auto& c : cases) {
    EXPECT_EQ(raw(c.raw).toText(), QString::fromUtf8(c.german)) << c.raw;
    EXPECT_EQ(raw(c.raw).toInvariantText(), QString::fromUtf8(c.invariant)) << c.raw;
  }
}

}  // namespace
}  // namespace zamo
