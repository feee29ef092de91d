#include "platform/db/row_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/db/backend.h"
#include "platform/values/date_text.h"

namespace zamo::db {
namespace {

// Rows far beyond the first small chunks and text blocks, texts longer than a block, and rows
// taken out: every value comes back where it was put.
TEST(RowBuffer, KeepsEveryValueAcrossChunksAndTextBlocks) {
  RowBuffer rows(3);
  const QString longText(300000, u'ä');
  const QDateTime date = makeDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
  constexpr int kRows = 70000;
  for (int i = 0; i < kRows; ++i) {
    const std::uint32_t r = rows.appendRow();
    ASSERT_EQ(r, static_cast<std::uint32_t>(i));
    rows.setValue(r, 0, Variant(i));
    rows.setValue(r, 1, i % 10000 == 0 ? Variant(longText) : Variant(QStringLiteral("Text %1").arg(i)));
    if (i % 2 == 0) rows.setValue(r, 2, Variant(date));
  }
  rows.removeAt(0);
  rows.removeAt(1);  // row 2
  ASSERT_EQ(rows.size(), kRows - 2);
  EXPECT_EQ(rows.rowId(0), 1u);
  EXPECT_EQ(rows.rowId(1), 3u);
  for (int p = 0; p < rows.size(); ++p) {
    const std::uint32_t r = rows.rowId(p);
    const int i = static_cast<int>(r);
    ASSERT_EQ(rows.value(r, 0), Variant(i)) << i;
    ASSERT_EQ(rows.value(r, 1), i % 10000 == 0 ? Variant(longText) : Variant(QStringLiteral("Text %1").arg(i))) << i;
    ASSERT_EQ(rows.value(r, 2), i % 2 == 0 ? Variant(date) : Variant::null()) << i;
  }
}

// A buffer takes over the memory of buffers that went away: none of their values shows through.
TEST(RowBuffer, ABufferOnTheMemoryOfAnEarlierOneHoldsOnlyItsOwnValues) {
  constexpr int kRows = 40000;
  {
    RowBuffer earlier(4);
    for (int i = 0; i < kRows; ++i) {
      const std::uint32_t r = earlier.appendRow();
      for (int c = 0; c < 4; ++c) earlier.setValue(r, c, Variant(QStringLiteral("alt %1").arg(i)));
    }
  }
  RowBuffer rows(4);
  for (int i = 0; i < kRows; ++i) {
    const std::uint32_t r = rows.appendRow();
    if (i % 3 == 0) rows.setValue(r, 1, Variant(i));
  }
  for (int i = 0; i < kRows; ++i) {
    const auto r = static_cast<std::uint32_t>(i);
    ASSERT_EQ(rows.value(r, 0), Variant::null()) << i;
    ASSERT_EQ(rows.value(r, 1), i % 3 == 0 ? Variant(i) : Variant::null()) << i;
  }
}

// Date texts become the same milliseconds QDateTime gives; impossible dates stay texts.
TEST(RowBuffer, DateTextsBecomeTheirInstant) {
  struct Case {
    const char* text;
    QDate date;  // invalid: no date
    QTime time;
  } cases[] = {
      {"2024-02-29", QDate(2024, 2, 29), QTime(0, 0)},
      {"2024-02-29 13:45:07.250", QDate(2024, 2, 29), QTime(13, 45, 7, 250)},
      {"20000229 23:59", QDate(2000, 2, 29), QTime(23, 59)},
      {"1900-03-01T00:00:01", QDate(1900, 3, 1), QTime(0, 0, 1)},
      {"0001-01-01", QDate(1, 1, 1), QTime(0, 0)},
      {"9999-12-31 23:59:59", QDate(9999, 12, 31), QTime(23, 59, 59)},
      {"1969-12-31 12:00", QDate(1969, 12, 31), QTime(12, 0)},
      {"2023-02-29", QDate(), QTime()},
      {"1900-02-29", QDate(), QTime()},
      {"2024-04-31", QDate(), QTime()},
      {"2024-13-01", QDate(), QTime()},
      {"0000-01-01", QDate(), QTime()},
      {"2024-01-31 24:00", QDate(), QTime()},
  };
  for (const Case& c : cases) {
    std::int64_t msecs = 0;
    const bool read = parseSqlDateTime(c.text, std::strlen(c.text), msecs);
    ASSERT_EQ(read, c.date.isValid()) << c.text;
    if (read) {
      EXPECT_EQ(msecs, QDateTime(c.date, c.time, Qt::UTC).toMSecsSinceEpoch()) << c.text;
    }
  }
}

}  // namespace
}  // namespace zamo::db
