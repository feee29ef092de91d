// Rows written together: as many rows as fit in one statement, in the order added, on both roads.
#include "platform/db/row_batch.h"

#include "db_test_support.h"
#include "platform/db/db_errors.h"

namespace zamo::db::test {
namespace {

// Queues rows in a RowBatch, flushes them into a real table and reads that table back, checking
// row count, order and values. Because add() only queues and flush() sends, the tests compare
// pending(), the table's row count and statementCount() before and after flush(). The base SetUp()
// has to run first, since the table is created through db.
class RowBatchTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db.execute(QStringLiteral("CREATE TABLE Zeile (Nr int NOT NULL PRIMARY KEY, Text varchar(5), Menge money)"));
  }

  // A NULL reads as empty text, so row 2 of a filled table comes back as "2||2".
  QStringList stored() {
    QStringList out;
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT Nr, Text, Menge FROM Zeile ORDER BY Nr")); !rs.isEOF();
         rs.moveNext()) {
      out << rs.value(0).toText() + u'|' + rs.value(1).toText() + u'|' + rs.value(2).toText();
    }
    return out;
  }
};

TEST_P(RowBatchTest, RowsGoInTogetherInAsFewStatementsAsFit) {
  const struct {
    int rows;
    // 666 rows of 3 columns hold 1998 values and still go as one statement; 1500 rows go as 666 +
    // 666 + 168, hence 3.
    std::uint64_t statements;  // INSERTs sent by flush()
  } cases[] = {{0, 0}, {1, 1}, {5, 1}, {666, 1}, {667, 2}, {1500, 3}};  // 3 columns: 666 rows per statement
  for (const auto& c : cases) {
    db.execute(QStringLiteral("DELETE FROM Zeile"));
    RowBatch batch(db, QStringLiteral("Zeile"), {QStringLiteral("Nr"), QStringLiteral("Text"), QStringLiteral("Menge")});
    for (int i = 1; i <= c.rows; ++i) {
      batch.add({Variant(i), i % 2 ? Variant(QStringLiteral("z%1").arg(i % 100)) : Variant::null(),
                 Variant(Currency::fromInt(i))});
    }
    EXPECT_EQ(batch.pending(), c.rows);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Zeile")).toInt32(), 0) << "nothing before flush";
    // Read after the count query above and compared before stored() runs, so that only the
    // statements of flush() fall in between.
    const std::uint64_t before = statementCount();
    batch.flush();
    EXPECT_EQ(statementCount() - before, c.statements) << c.rows;
    EXPECT_EQ(batch.pending(), 0);
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(rows.front(), QStringLiteral("1|z1|1"));
      EXPECT_EQ(rows.back(), QStringLiteral("%1|%2|%1").arg(c.rows).arg(c.rows % 2 ? QStringLiteral("z%1").arg(c.rows % 100) : QString()));
    }
  }
}

TEST_P(RowBatchTest, AWrongValueCountOrAFailingRowRaisesAndLeavesNothingPending) {
  RowBatch batch(db, QStringLiteral("Zeile"), {QStringLiteral("Nr"), QStringLiteral("Text")});
  EXPECT_EQ(errorOf([&] { batch.add({Variant(1)}); }), errors::kInvalidOperation);
  batch.add({Variant(1), Variant(QStringLiteral("a"))});
  batch.add({Variant(1), Variant(QStringLiteral("b"))});  // the same key twice
  // Both rows travel in one INSERT, so the second key takes the first row down with it.
  EXPECT_EQ(errorOf([&] { batch.flush(); }), 19);      // SQLITE_CONSTRAINT
  EXPECT_EQ(batch.pending(), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Zeile")).toInt32(), 0) << "the statement failed as a whole";
  // The same batch goes on working after a failed flush, without sending the old rows again.
  batch.add({Variant(2), Variant(QStringLiteral("c"))});
  batch.flush();
  EXPECT_EQ(stored(), QStringList{QStringLiteral("2|c|")});
}

INSTANTIATE_TEST_SUITE_P(Backends, RowBatchTest, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
