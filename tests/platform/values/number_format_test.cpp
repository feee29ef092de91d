#include "platform/values/number_format.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

struct FormatCase {
  double value;
  const char* pattern;
  const char* expected;
};

TEST(NumberFormat, PatternsWriteGermanNumbers) {
  const FormatCase cases[] = {
      {1234.5, "0.00", "1234,50"},
      {1234.5, "0", "1235"},
      {0.5, "0", "1"},          // half away from zero
      {-0.5, "0", "-1"},
      {2.5, "0", "3"},          // not to the even neighbour
      {1.005, "0.00", "1,01"},  // rounded on the decimal digits, not the binary value
      {0.125, "#.##", ",13"},
      {7.0, "0.##", "7"},       // no separator without decimals
      {7.1, "0.0#", "7,1"},
      {0.0, "0.00", "0,00"},
      {-0.001, "0.00", "0,00"},  // rounds to zero: no sign
      {-12.345, "0.00", "-12,35"},
      {1234567.891, "#,##0.00", "1.234.567,89"},
      {999.999, "#,##0.00", "1.000,00"},
      {12.0, "000", "012"},
      {0.256, "0.0%", "25,6%"},
      {9.5, "0.00 \"EUR\"", "9,50 EUR"},
      {9.5, "\\#0", "#10"},
      {-3.0, "0.00;(0.00)", "(3,00)"},
      {0.0, "0.00;(0.00);\"null\"", "null"},
      {1e20, "0", "100000000000000000000"},
      {1.5, "", "1,5"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatNumberPattern(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
        << c.value << " with " << c.pattern;
  }
}

}  // namespace
}  // namespace zamo
