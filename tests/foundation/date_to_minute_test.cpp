/*
 * Checks that a date-time is cut down to its minute, and that an invalid one throws.
 */
#include "foundation/date_to_minute.h"

#include <gtest/gtest.h>

#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

TEST(DateToMinuteTest, DropsSecondsAndMilliseconds) {
  const QDateTime cases[][2] = {
      {makeDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)), makeDateTime(QDate(2026, 2, 3), QTime(9, 5))},
      {makeDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)), makeDateTime(QDate(2026, 12, 31), QTime(23, 59))},
      {makeDateTime(QDate(2024, 2, 29), QTime(0, 0)), makeDateTime(QDate(2024, 2, 29), QTime(0, 0))},
  };
  // The value is cut, not rounded: 23:59:59.999 on 31 December stays at 23:59 and does not roll
  // into the new year.
  for (const auto& c : cases) EXPECT_EQ(gdDateToMinute(c[0]), c[1]) << c[0].toString().toStdString();
  EXPECT_THROW(gdDateToMinute(QDateTime()), Error);
}

}  // namespace
}  // namespace zamo
