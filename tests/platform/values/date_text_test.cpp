/*
 * Checks reading dates from text, writing them as German text, and converting them to and from day
 * numbers. Text that is no date gives an empty optional. A date without a time means midnight, and
 * a time without a date falls on 1899-12-30, which is day 0.
 */
#include "platform/values/date_text.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

// Two-digit years split between 29 and 30: 29 becomes 2029, 30 becomes 1930. The compared format
// has no milliseconds, so the row ending in .123 shows only that a fraction is accepted.
TEST(DateText, ReadsGermanAndIsoTexts) {
  struct Case {
    const char* text;
    const char* expected;  // yyyy-MM-dd HH:mm:ss, or nullptr when no date
  } cases[] = {
      {"31.01.2024", "2024-01-31 00:00:00"},
      {"1.2.2024 9:05", "2024-02-01 09:05:00"},
      {"1.2.2024 9:5:7", "2024-02-01 09:05:07"},
      {"31.12.29", "2029-12-31 00:00:00"},
      {"31.12.30", "1930-12-31 00:00:00"},
      {"29.02.2024", "2024-02-29 00:00:00"},
      {"2024-01-31", "2024-01-31 00:00:00"},
      {"2024-01-31T13:45:10", "2024-01-31 13:45:10"},
      {"2024-01-31 13:45:10.123", "2024-01-31 13:45:10"},
      {"31/01/2024", "2024-01-31 00:00:00"},
      {"31. Januar 2024", "2024-01-31 00:00:00"},
      {"3. M\xC3\xA4rz 2024 10:30", "2024-03-03 10:30:00"},
      {"13:45", "1899-12-30 13:45:00"},
      {"29.02.2023", nullptr},
      {"32.01.2024", nullptr},
      {"31.01.2024 24:00", nullptr},
      {"31.01-2024", nullptr},
      {"20240131", nullptr},
      {"", nullptr},
      {"morgen", nullptr},
  };
  for (const auto& c : cases) {
    const auto parsed = parseDateText(QString::fromUtf8(c.text));
    if (!c.expected) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
      continue;
    }
    // Must stop the test on failure, because the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromUtf8(c.expected)) << c.text;
  }
}

TEST(DateText, TextFormsAndWindowsDayNumbers) {
  EXPECT_EQ(formatDateText(makeDateTime(QDate(2024, 1, 31))), QStringLiteral("31.01.2024"));
  EXPECT_EQ(formatDateText(makeDateTime(QDate(2024, 1, 31), QTime(7, 5, 3))), QStringLiteral("31.01.2024 07:05:03"));
  // On the base date only the time is written, the counterpart of reading a lone time.
  EXPECT_EQ(formatDateText(makeDateTime(oleBaseDate(), QTime(13, 45))), QStringLiteral("13:45:00"));

  // Below zero the fraction still counts forward from midnight: 06:00 on the day before day 0 is
  // -1.25, not -0.75.
  struct Case {
    QDateTime dt;
    double days;
  } cases[] = {
      {makeDateTime(QDate(1899, 12, 30)), 0.0},
      {makeDateTime(QDate(2024, 1, 31), QTime(18, 0)), 45322.75},
      {makeDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(toOleDate(c.dt), c.days) << c.days;
    EXPECT_EQ(fromOleDate(c.days), c.dt) << c.days;
  }
}

}  // namespace
}  // namespace zamo
