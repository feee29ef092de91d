/*
 * Checks that a plain read of a table named by a live HeldReads object is answered from memory
 * when it is repeated, and that a change to that table makes the next read go to the database
 * again. The fixture's read() pairs the value with whether statementCount() moved, and the tests
 * compare such pairs inside a span, after it and around writes. The order of the reads carries the
 * proof: the first one in a span fills the held answer, a second shows that it is held, and only
 * then can a write or a rollback show that it is dropped.
 */
#include "platform/db/held_reads.h"

#include <gtest/gtest.h>

#include <functional>

#include "db_test_support.h"

namespace zamo::db::test {
namespace {

// The ID is bound, not written into the text, so the same statement can be read with 1 and with 2
// to show that a held answer belongs to its parameters as well.
const QString kRead = QStringLiteral("SELECT Wert FROM Steuer WHERE ID = ?");

class HeldReadsTest : public DatabaseTest {
 protected:
  // The base SetUp opens db, so it has to run first. Steuer is the table the spans hold and Beleg
  // the one they leave out; both have an ID 1, so that joins of the two find a row.
  void SetUp() override {
    DatabaseTest::SetUp();
    db.execute(QStringLiteral("CREATE TABLE Steuer (ID int PRIMARY KEY, Wert int)"));
    db.execute(QStringLiteral("CREATE TABLE Beleg (ID int PRIMARY KEY, Wert int)"));
    db.execute(QStringLiteral("INSERT INTO Steuer VALUES (1, 19), (2, 7)"));
    db.execute(QStringLiteral("INSERT INTO Beleg VALUES (1, 100)"));
  }

  // The first value of the query as text and whether the query was sent to the database.
  std::pair<QString, bool> read(const QString& sql = kRead, const QList<Variant>& parameters = {Variant(1)}) {
    // The counter is compared only for a difference, since a road may send more than one statement
    // for a read. A query without rows gives empty text.
    const std::uint64_t before = statementCount();
    const Variant value = scalar(sql, parameters);
    return {value.toText(), statementCount() != before};
  }
};

TEST_P(HeldReadsTest, AReadOfAHeldTableIsSentOnceWithinTheSpanAndAgainAfterIt) {
  EXPECT_TRUE(read().second) << "outside a span nothing is held";
  EXPECT_TRUE(read().second);
  {
    // The name is given in small letters while the table and the query say Steuer: letter case
    // does not matter for what is held.
    const HeldReads held({QStringLiteral("steuer")});
    EXPECT_EQ(read(), std::make_pair(QStringLiteral("19"), true));
    EXPECT_EQ(read(), std::make_pair(QStringLiteral("19"), false));
    EXPECT_EQ(read(kRead, {Variant(2)}), std::make_pair(QStringLiteral("7"), true)) << "other parameters, another read";
    EXPECT_EQ(read(kRead, {Variant(2)}), std::make_pair(QStringLiteral("7"), false));

    // The held answer is a set of its own: moving through it leaves the next one at its start.
    Recordset rs = db.openRecordset(QStringLiteral("SELECT ID, Wert FROM Steuer ORDER BY ID"));
    // rs now stands on ID 2 with the value 7. If both sets shared one position, the next one would
    // show 7 instead of the 19 of its first row.
    rs.moveNext();
    Recordset again = db.openRecordset(QStringLiteral("SELECT ID, Wert FROM Steuer ORDER BY ID"));
    EXPECT_EQ(again.recordCount(), 2);
    EXPECT_EQ(again.value(QStringLiteral("wert")).toText(), QStringLiteral("19"));
    EXPECT_FALSE(again.isUpdatable());
  }
  // A change made between two spans is seen by the next one.
  Connection other = Connection::open(target(path(QStringLiteral("test.db"))));
  other.execute(QStringLiteral("UPDATE Steuer SET Wert = 16 WHERE ID = 1"));
  // The first span ended with its block. Had its answer outlived it, this read would give 19
  // without a statement instead of 16 with one.
  const HeldReads held({QStringLiteral("Steuer")});
  EXPECT_EQ(read(), std::make_pair(QStringLiteral("16"), true));
}

TEST_P(HeldReadsTest, WhatIsNotAPlainReadOfHeldTablesIsSentEveryTime) {
  const HeldReads held({QStringLiteral("Steuer")});
  // The values belong to ID 1: 100 from Beleg, 19 from Steuer. Apart from the first, each query
  // does read the held table, but also another table, a derived one or the clock.
  const std::pair<const char*, int> notHeld[] = {
      {"SELECT Wert FROM Beleg WHERE ID = ?", 100},
      {"SELECT s.Wert FROM Steuer s JOIN Beleg b ON b.ID = s.ID WHERE s.ID = ?", 19},
      {"SELECT s.Wert FROM Steuer s, Beleg b WHERE b.ID = s.ID AND s.ID = ?", 19},
      {"SELECT Wert FROM Steuer WHERE ID = ? AND EXISTS (SELECT 1 FROM Beleg)", 19},
      {"SELECT Wert FROM (SELECT * FROM Steuer) x WHERE ID = ?", 19},
      {"SELECT Wert FROM Steuer WHERE ID = ? AND GetDate() > '2000-01-01'", 19},
  };
  // Each query runs twice within the span. The first run checks the value and would be the one to
  // fill a held answer, so the second has to be sent all the same.
  for (const auto& [sql, value] : notHeld) {
    EXPECT_EQ(read(QString::fromLatin1(sql)).first, QString::number(value)) << sql;
    EXPECT_TRUE(read(QString::fromLatin1(sql)).second) << sql;
  }
  // An updatable set is always read afresh, and does not serve a later read-only one.
  Recordset rs = db.openRecordset(kRead, {Variant(1)}, LockType::Optimistic);
  EXPECT_TRUE(rs.isUpdatable());
  EXPECT_TRUE(read().second);
}

// Every way a held table can change within the span: the next read sees the change.
TEST_P(HeldReadsTest, AnyWriteThatCanChangeAHeldAnswerIsSeenByTheNextRead) {
  // A seen of 0 stands for a row that is gone, where the read gives empty text.
  struct Case {
    const char* name;
    std::function<void(Connection&)> write;
    int seen;
  };
  const Case cases[] = {
      {"UPDATE", [](Connection& c) { c.execute(QStringLiteral("UPDATE Steuer SET Wert = 16 WHERE ID = 1")); }, 16},
      {"DELETE without FROM", [](Connection& c) { c.execute(QStringLiteral("DELETE Steuer WHERE ID = 1")); }, 0},
      {"quoted owner name",
       [](Connection& c) { c.execute(QStringLiteral("UPDATE [dbo].[STEUER] SET Wert = 5 WHERE ID = 1")); }, 5},
      {"INSERT ... SELECT into it",
       [](Connection& c) {
         c.execute(QStringLiteral("DELETE FROM Beleg"));
         // The row goes first because a second ID 1 would break the primary key.
         c.execute(QStringLiteral("DELETE FROM Steuer WHERE ID = 1"));
         c.execute(QStringLiteral("INSERT INTO Steuer (ID, Wert) SELECT 1, 3"));
       },
       3},
      {"a batch opened as a query",
       [](Connection& c) { c.openRecordset(QStringLiteral("UPDATE Steuer SET Wert = 4 WHERE ID = 1; SELECT 1")); }, 4},
      {"a record set edit",
       [](Connection& c) {
         Recordset rs = c.openRecordset(QStringLiteral("SELECT * FROM Steuer WHERE ID = 1"), {}, LockType::Optimistic);
         rs.setValue(QStringLiteral("Wert"), Variant(8));
         rs.update();
       },
       8},
      {"a record set delete",
       [](Connection& c) {
         Recordset rs = c.openRecordset(QStringLiteral("SELECT * FROM Steuer WHERE ID = 1"), {}, LockType::Optimistic);
         rs.deleteCurrent();
       },
       0},
      {"a record set insert",
       [](Connection& c) {
         c.execute(QStringLiteral("DELETE FROM Steuer WHERE ID = 1"));
         Recordset rs = c.openRecordset(QStringLiteral("SELECT * FROM Steuer WHERE 1 = 2"), {}, LockType::Optimistic);
         rs.addNew();
         rs.setValue(QStringLiteral("ID"), Variant(1));
         rs.setValue(QStringLiteral("Wert"), Variant(9));
         rs.update();
       },
       9},
      {"another connection of the process",
       [this](Connection&) {
         Connection other = Connection::open(target(path(QStringLiteral("test.db"))));
         other.execute(QStringLiteral("UPDATE Steuer SET Wert = 2 WHERE ID = 1"));
       },
       2},
  };
  // Each round starts from the same two rows, since a case may have changed or deleted ID 1. They
  // are written before the span begins, and the span ends with the round.
  for (const Case& c : cases) {
    db.execute(QStringLiteral("DELETE FROM Steuer"));
    db.execute(QStringLiteral("INSERT INTO Steuer VALUES (1, 19), (2, 7)"));
    const HeldReads held({QStringLiteral("Steuer")});
    ASSERT_EQ(read().first, QStringLiteral("19")) << c.name;
    // Without an answer that is really held at this point, the statement counted after the write
    // would prove nothing.
    ASSERT_FALSE(read().second) << c.name;
    c.write(db);
    const auto [value, sent] = read();
    EXPECT_EQ(value, c.seen ? QString::number(c.seen) : QString()) << c.name;
    EXPECT_TRUE(sent) << c.name;
  }
}

TEST_P(HeldReadsTest, ARollbackForgetsWhatWasReadMeanwhile) {
  const HeldReads held({QStringLiteral("Steuer")});
  db.beginTrans();
  db.execute(QStringLiteral("UPDATE Steuer SET Wert = 16 WHERE ID = 1"));
  EXPECT_EQ(read(), std::make_pair(QStringLiteral("16"), true));
  EXPECT_EQ(read(), std::make_pair(QStringLiteral("16"), false));
  // The rollback names no table, yet the held 16 was never committed. Kept, it would be returned
  // here in place of 19.
  db.rollback();
  EXPECT_EQ(read(), std::make_pair(QStringLiteral("19"), true));
}

TEST_P(HeldReadsTest, AWriteToAnotherTableKeepsTheHeldAnswer) {
  const HeldReads held({QStringLiteral("Steuer")});
  EXPECT_TRUE(read().second);
  db.execute(QStringLiteral("UPDATE Beleg SET Wert = 1"));
  // Both kinds of write go to Beleg, a statement and a record set edit. Neither may cost Steuer
  // its held answer, so the last read still sends nothing.
  Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Beleg"), {}, LockType::Optimistic);
  rs.setValue(QStringLiteral("Wert"), Variant(2));
  rs.update();
  EXPECT_EQ(read(), std::make_pair(QStringLiteral("19"), false));
}

INSTANTIATE_TEST_SUITE_P(Backends, HeldReadsTest, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
