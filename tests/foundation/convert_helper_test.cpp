/*
 * Checks text, number and pause helpers, each called through oConvertHelper, against fixed inputs
 * and results. Most tests are plain calls with expected values; the parameter and price tests run
 * tables in a loop, with the failing row's input in the message. The pause test swaps real time
 * for a fake clock.
 */
#include "foundation/convert_helper.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "platform/values/date_text.h"

namespace zamo {
namespace {

TEST(ConvertHelper, ParameterLookup) {
  // "Empty" has a separator but no value, so it yields an empty text, while "Odd" has no ":=" and
  // yields the default like a missing name. Names are matched without regard to case or
  // surrounding blanks.
  const QString params = QStringLiteral("Mask:=#####\u00B0\u00B0;Presets:=K;BelID:=4711;Empty:=;Odd");
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Mask", "#####\u00B0\u00B0"}, {"mask", "#####\u00B0\u00B0"}, {" Presets ", "K"}, {"BelID", "4711"},
      {"Empty", ""},                 {"Missing", "<default>"},      {"Odd", "<default>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(oConvertHelper.paramValue(params, QString::fromUtf8(c.name), QStringLiteral("<default>")),
              QString::fromUtf8(c.expected))
        << c.name;
  }
  EXPECT_EQ(oConvertHelper.paramValue(QString(), QStringLiteral("Mask"), QString()), QString());
  EXPECT_EQ(oConvertHelper.paramValue(QStringLiteral("Ref 12"), QStringLiteral("BelID"), QString()), QString());
}

TEST(ConvertHelper, TextOperations) {
  EXPECT_EQ(oConvertHelper.sqlText(QStringLiteral("O'Brien's")), QStringLiteral("'O''Brien''s'"));
  EXPECT_EQ(oConvertHelper.sqlText(QString()), QStringLiteral("''"));
  // Replacement is a single pass: the two pairs in "aaaa" give "aa", which is not searched again,
  // or "a" would remain.
  EXPECT_EQ(oConvertHelper.replace(QStringLiteral("aaaa"), QStringLiteral("aa"), QStringLiteral("a")),
            QStringLiteral("aa"));
  // An empty search text leaves the input alone, unlike QString::replace, which would insert the
  // "x" around every character.
  EXPECT_EQ(oConvertHelper.replace(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
  EXPECT_TRUE(oConvertHelper.isEmpty(QString()));
  EXPECT_TRUE(oConvertHelper.isEmpty(Variant::null()));
  EXPECT_FALSE(oConvertHelper.isEmpty(QStringLiteral("0")));
}

TEST(ConvertHelper, Numbers) {
  EXPECT_TRUE(oConvertHelper.hasFlag(9 | 4, 9));
  // The whole mask must be set: 8 holds just one of the two bits of 9 (8 + 1).
  EXPECT_FALSE(oConvertHelper.hasFlag(8, 9));
  EXPECT_EQ(oConvertHelper.minimum(3, -2), -2);
  // Ties go to the even digit, so 2.5 becomes 2 and 0.125, exact in binary, becomes 0.12.
  EXPECT_DOUBLE_EQ(oConvertHelper.round(2.5, 0), 2.0);
  EXPECT_DOUBLE_EQ(oConvertHelper.round(0.125, 2), 0.12);
  // Raw values count ten-thousandths: 1.2345 rounded to two places is 1.23, raw 12300.
  EXPECT_EQ(oConvertHelper.round(Currency::fromRaw(12345), 2).raw(), 12300);

  // A factor of 0 leaves the price as it is, in place of wiping it out. With code 3, 0.5 comes out
  // as 50, and 2.345 is a tie that ends on the even 2.34.
  struct Case {
    double price;
    double factor;
    bool multiply;
    int decimals;
    int code;
    double expected;
  } cases[] = {
      {10.0, 2.5, true, 2, 0, 25.0},   {10.0, 3.0, false, 2, 1, 3.33}, {1.0, 0.0, true, 2, 0, 1.0},
      {0.5, 1.0, true, 2, 3, 50.0},    {2.345, 1.0, true, 2, 1, 2.34},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(oConvertHelper
                         .convertPriceUnit(Currency::fromDouble(c.price), c.factor, c.multiply, c.decimals, c.code)
                         .toDouble(),
                     c.expected)
        << c.price << " x " << c.factor;
  }
}

TEST(ConvertHelper, PauseRunsOnTheProgramClock) {
  test::FakeClock clock(makeDateTime(QDate(2024, 1, 1), QTime(12, 0)));
  oConvertHelper.pause(100);
  oConvertHelper.pause(0);
  // The test takes no real 100 ms: the fake clock records the pause and moves its own time on, and
  // a pause of 0 adds nothing.
  EXPECT_EQ(clock.slept(), 100);
  EXPECT_EQ(clock.now(), makeDateTime(QDate(2024, 1, 1), QTime(12, 0, 0, 100)));
}

}  // namespace
}  // namespace zamo
