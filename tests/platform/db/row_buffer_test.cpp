#include "platform/db/row_buffer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zamo::db
