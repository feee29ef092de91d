/*
 * Checks date helpers called through oDateHelper: a numeric week key, the recognition and parsing
 * of date texts, and SQL literals. Recognition and parsing must agree, so the same impossible date
 * is rejected by one and makes the other throw.
 */
#include "foundation/date_helper.h"

#include <gtest/gtest.h>

#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// The key is the ISO year times 100 plus the ISO week, and that year can differ from the
// calendar's. Monday 30.12.2024 opens week 1 of 2025 and gives 202501; Friday 1.1.2021 still
// belongs to week 53 of 2020 and gives 202053.
TEST(DateHelper, DeliveryDateKeyIsTheIsoWeekAroundTheYearsEnd) {
  struct Case {
    QDate date;
    int key;
  } cases[] = {
      {QDate(2024, 12, 29), 202452}, {QDate(2024, 12, 30), 202501}, {QDate(2025, 1, 5), 202501},
      {QDate(2021, 1, 1), 202053},   {QDate(2021, 1, 4), 202101},   {QDate(2026, 12, 31), 202653},
      {QDate(2027, 1, 3), 202653},   {QDate(2024, 6, 15), 202424},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(oDateHelper.deliveryDateKey(makeDateTime(c.date)), c.key) << c.date.toString().toStdString();
  }
}

TEST(DateHelper, ReadsTheSystemsOwnAndGermanDateTexts) {
  EXPECT_TRUE(oDateHelper.isDate(QStringLiteral("5.1.2024 7:3")));
  EXPECT_TRUE(oDateHelper.isDate(Variant(makeDateTime(QDate(2024, 1, 5)))));
  EXPECT_FALSE(oDateHelper.isDate(QStringLiteral("31.02.2024")));
  // A plain number is not taken for a date.
  EXPECT_FALSE(oDateHelper.isDate(Variant(45000)));
  EXPECT_EQ(oDateHelper.toDate(QStringLiteral("5.1.2024 7:3:9")), makeDateTime(QDate(2024, 1, 5), QTime(7, 3, 9)));
  EXPECT_THROW(oDateHelper.toDate(QStringLiteral("31.02.2024")), Error);
}

TEST(DateHelper, SqlDateLiteralPerDialect) {
  const QDateTime dt = makeDateTime(QDate(2024, 1, 31), QTime(13, 45, 7));
  // The quotes are part of the literal; without a dialect argument the date part has no dashes.
  EXPECT_EQ(oDateHelper.sqlDate(dt), QStringLiteral("'20240131 13:45:07'"));
  EXPECT_EQ(oDateHelper.sqlDate(dt, db::Dialect::Sqlite), QStringLiteral("'2024-01-31 13:45:07'"));
}

}  // namespace
}  // namespace zamo
