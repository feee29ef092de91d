/*
 * Checks reading a double from text and writing one in German and invariant form. Comma and point
 * both serve as decimal sign, blanks are skipped, and empty text reads as 0.
 */
#include "platform/values/number_text.h"

#include <gtest/gtest.h>

#include "platform/values/error.h"

namespace zamo {
namespace {

// Once the text has a point, the leading number counts and the rest is dropped: 1.234,56 gives
// 1.234 and abc.def gives 0. Without a point the whole text must be a number, so 12a is refused
// below.
TEST(NumberText, ReadingRule) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},           {"12.50", 12.5},       {"1.234,56", 1.234},  {"12,5", 12.5},    {"-3", -3},
      {" 1 2.5", 12.5},  {"abc.def", 0},        {"10.5 EUR", 10.5},   {"1,5E3", 1500},   {"+7", 7},
      {"1.5e2", 150},    {".5", 0.5},           {"-0,25", -0.25},     {"  42  ", 42},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(readNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumberText, TextsThatAreNoNumberRaiseTypeMismatch) {
  for (const char* text : {"abc", "12a", "1,2,3", ",", "-", "1E"}) {
    try {
      readNumber(QString::fromUtf8(text));
      ADD_FAILURE() << text << " was read as a number";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 13) << text;
    }
  }
}

TEST(NumberText, DoubleTextForms) {
  struct Case {
    double value;
    const char* german;
  } cases[] = {
      {1234.5, "1234,5"}, {0.1 + 0.2, "0,3"}, {-2, "-2"}, {1e20, "1E+20"}, {1.5e-7, "1,5E-07"}, {0.0, "0"},
  };
  // In binary 0.1 + 0.2 lies slightly above 0.3, so the row expecting 0,3 needs output rounded to
  // fewer than 17 digits.
  for (const auto& c : cases) EXPECT_EQ(formatGermanDouble(c.value), QString::fromUtf8(c.german)) << c.german;
  EXPECT_EQ(formatInvariantDouble(1234.5), QStringLiteral("1234.5"));
}

}  // namespace
}  // namespace zamo
