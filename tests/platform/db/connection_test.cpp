// Connections on both roads: opening, errors, batches, parameters, transactions, dialect helpers.
#include <QFile>

#include "db_test_support.h"
#include "platform/db/db_errors.h"
#include "platform/values/date_text.h"

namespace zamo::db::test {
namespace {

// Each test starts with an empty table named Text and runs once per road, so both must agree on
// error numbers, stored values and transaction behaviour.
class Connecting : public DatabaseTest {
 protected:
  // Nr is the primary key, which gives the tests a simple way to provoke a failing insert: the
  // same number twice. Wert ignores letter case for ASCII.
  void SetUp() override {
    DatabaseTest::SetUp();
    db.execute(
        QStringLiteral("CREATE TABLE Text (Nr int PRIMARY KEY, Wert varchar(40) COLLATE NOCASE, Datum datetime,"
                       " Flag smallint)"));
  }
  // Counts through a new query on each call, so it shows what the database holds at that moment,
  // including after a rollback or reconnect.
  int rows() { return scalar(QStringLiteral("SELECT count(*) FROM Text")).toInt32(); }
};

TEST_P(Connecting, KnowsItsDialect) {
  EXPECT_EQ(db.dialect(), Dialect::Sqlite);
  EXPECT_EQ(db.sqlDialect().kind(), Dialect::Sqlite);
}

TEST_P(Connecting, AFailedConnectionRaisesANegativeNumberWithTheBackendsMessage) {
  QString message;
  const QString missingFolder = path(QStringLiteral("fehlt/test.db"));
  // SQLite creates a missing file but not a missing folder, so opening fails. On the ODBC road the
  // driver option NoCreat additionally forbids creating the file.
  const QString spec = GetParam() == Road::Sqlite ? target(missingFolder)
                                                  : target(missingFolder) + QStringLiteral(";NoCreat=1");
  EXPECT_EQ(errorOf([&] { Connection::open(spec); }, &message), errors::kConnectionFailed);
  EXPECT_FALSE(message.isEmpty());

  QFile junk(path(QStringLiteral("junk.db")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // An existing file that is no database: 4096 bytes without SQLite's file header. The failure
  // must surface in open(), not at the first statement sent later.
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  EXPECT_EQ(errorOf([&] { Connection::open(target(junk.fileName())); }, &message), errors::kConnectionFailed);
  EXPECT_TRUE(message.contains(QLatin1String("not a database"))) << message.toStdString();
}

TEST_P(Connecting, AFailedStatementRaisesTheBackendsNumberAndMessage) {
  try {
    db.execute(QStringLiteral("SELECT * FROM Nirgends"));
    FAIL() << "no error";
  } catch (const DatabaseError& e) {
    // The error carries SQLite's own result code, its message and the statement that failed, so a
    // log line can name all three.
    EXPECT_EQ(e.number(), 1);  // SQLITE_ERROR
    EXPECT_TRUE(e.description().contains(QLatin1String("no such table: Nirgends"))) << e.description().toStdString();
    EXPECT_EQ(e.sql(), QStringLiteral("SELECT * FROM Nirgends"));
  }
  db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (1)"));
  // 19 is SQLITE_CONSTRAINT, raised here by the second row with primary key 1.
  EXPECT_EQ(errorOf([&] { db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (1)")); }), 19);
}

// The statements are separated by line breaks, without semicolons, yet not each line starts a new
// one: the SELECT belongs to the INSERT above it, and SET and WHERE to the UPDATE. The result adds
// up the changed rows of all three: 1 + 1 + 1 = 3.
TEST_P(Connecting, ABatchRunsStatementByStatementAndStopsAtTheFirstFailure) {
  const std::int64_t changed =
      db.execute(QStringLiteral("INSERT INTO Text (Nr, Wert) VALUES (1, 'a')\r\n"
                                "INSERT INTO Text (Nr, Wert)\r\n"
                                "SELECT 2, 'b'\r\n"
                                "UPDATE Text\r\n"
                                "SET Wert = 'c'\r\n"
                                "WHERE Nr = 2;"));
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(scalar(QStringLiteral("SELECT Wert FROM Text WHERE Nr = 2")), Variant("c"));
  // The second statement names a missing table. A batch is no transaction, so row 3 stays and the
  // table then holds rows 1, 2 and 3.
  EXPECT_EQ(errorOf([&] {
              db.execute(
                  QStringLiteral("INSERT INTO Text (Nr) VALUES (3)\r\nINSERT INTO Fehlt VALUES (1)\r\n"
                                 "INSERT INTO Text (Nr) VALUES (4)"));
            }),
            1);
  EXPECT_EQ(rows(), 3);  // the statement before the failure ran, the one after not
}

TEST_P(Connecting, ParametersCarryQuotesPercentAndEveryKindOfValue) {
  // Holds characters that would matter if the value were pasted into the statement: a quote, LIKE
  // wildcards, brackets, a semicolon and a comment start.
  const QString tricky = QStringLiteral("O'Brien 100% [x] _; --");
  const QDateTime date = makeDateTime(QDate(2024, 1, 31), QTime(13, 45, 7));
  db.execute(QStringLiteral("INSERT INTO Text (Nr, Wert, Datum, Flag) VALUES (?, ?, ?, ?)"),
             {Variant(1), Variant(tricky), Variant(date), Variant(true)});
  db.execute(QStringLiteral("INSERT INTO Text (Nr, Wert) VALUES (?, ?)"), {Variant(2), Variant("100 Stück")});
  db.execute(QStringLiteral("INSERT INTO Text (Nr, Wert) VALUES (?, ?)"), {Variant(3), Variant::null()});

  EXPECT_EQ(scalar(QStringLiteral("SELECT Nr FROM Text WHERE Wert = ?"), {Variant(tricky)}), Variant(1));
  // Dates are stored as the text both roads read back.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Nr FROM Text WHERE Datum = '2024-01-31 13:45:07'")), Variant(1));
  EXPECT_EQ(scalar(QStringLiteral("SELECT Datum FROM Text WHERE Nr = 1")), Variant(date));
  // True is stored in a smallint as -1, the Visual Basic value of True, and not as 1.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Flag FROM Text WHERE Nr = 1")), Variant::fromInt16(-1));
  EXPECT_TRUE(scalar(QStringLiteral("SELECT Wert FROM Text WHERE Nr = 3")).isNull());

  // An outside value inside a LIKE pattern matches only itself.
  const SqlDialect d = db.sqlDialect();
  // likeEscape() makes the inner % literal; the one appended here stays a wildcard. Without
  // escaping, 100%% would also match "100 Stück".
  const QString pattern = d.likeEscape(QStringLiteral("100%")) + u'%';
  Recordset like = db.openRecordset(QStringLiteral("SELECT Nr FROM Text WHERE Wert LIKE ?") + d.likeEscapeClause(),
                                    {Variant(pattern)});
  EXPECT_EQ(like.recordCount(), 0);  // "100 Stück" must not match "100%..."
  // The counterpart: the escaped text is found inside the tricky value of row 1, so escaping does
  // not spoil a real match.
  Recordset like2 = db.openRecordset(QStringLiteral("SELECT Nr FROM Text WHERE Wert LIKE ?") + d.likeEscapeClause(),
                                     {Variant(u'%' + d.likeEscape(QStringLiteral("100% [x] _")) + u'%')});
  EXPECT_EQ(like2.recordCount(), 1);

  QString message;
  // Two placeholders but one value: refused with the layer's own error instead of binding the
  // missing one as NULL, which would match no row and pass unnoticed.
  EXPECT_EQ(
      errorOf([&] { db.execute(QStringLiteral("UPDATE Text SET Wert = ? WHERE Nr = ?"), {Variant("x")}); }, &message),
      errors::kInvalidOperation);
  // The question mark stands inside a quoted text and is no placeholder, so the one value given is
  // one too many.
  EXPECT_EQ(errorOf([&] { db.openRecordset(QStringLiteral("SELECT '?' FROM Text"), {Variant(1)}); }),
            errors::kInvalidOperation);
}

// Whatever the process locale (the suite runs once more under LC_ALL=C): text written into the
// statement is stored, compared, named and reported as written.
TEST_P(Connecting, TextOutsideAsciiInTheStatementReachesTheDatabaseAsWritten) {
  const QString words = QStringLiteral("Grüße € ✓");
  // Once as a literal in the statement and once as a parameter. Both comparisons below must find
  // both rows, which holds just when the two ways store the same text.
  db.execute(QStringLiteral("INSERT INTO Text (Nr, Wert) VALUES (1, 'Grüße € ✓')"));
  db.execute(QStringLiteral("INSERT INTO Text (Nr, Wert) VALUES (?, ?)"), {Variant(2), Variant(words)});
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Text WHERE Wert = 'Grüße € ✓'")), Variant(2));
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Text WHERE Wert = ?"), {Variant(words)}), Variant(2));
  // Looks at the stored bytes: they must be the UTF-8 form of the text. Reading the value back
  // alone would miss an error that writing and reading make in opposite directions.
  EXPECT_EQ(scalar(QStringLiteral("SELECT hex(Wert) FROM Text WHERE Nr = 1")),
            Variant(QString::fromLatin1(words.toUtf8().toHex().toUpper())));
  EXPECT_EQ(scalar(QStringLiteral("SELECT Wert FROM Text WHERE Nr = 1")), Variant(words));

  // Column names take a separate path from values, so a name outside ASCII is checked for reading
  // and for lookup.
  Recordset named = db.openRecordset(QStringLiteral("SELECT Wert AS [Straße] FROM Text WHERE Nr = 1"));
  EXPECT_EQ(named.field(0).name(), QStringLiteral("Straße"));
  EXPECT_EQ(named.value(QStringLiteral("Straße")), Variant(words));

  QString message;
  EXPECT_NE(errorOf([&] { db.execute(QStringLiteral("SELECT * FROM Bücher")); }, &message), 0);
  EXPECT_TRUE(message.contains(QStringLiteral("Bücher"))) << message.toStdString();
}

// The database would read such a text only up to the NUL and run what stands before it.
TEST_P(Connecting, SqlTextHoldingANulCharacterIsRefusedRatherThanCutShort) {
  db.execute(QStringLiteral("INSERT INTO Text (Nr, Wert) VALUES (1, 'a'), (2, 'b')"));
  // Cut at the NUL, this would be a DELETE for all rows with Nr above 0. Both rows must survive,
  // which shows that nothing ran.
  const QString cut = QStringLiteral("DELETE FROM Text WHERE Nr > 0") + QChar(u'\0') + QStringLiteral(" AND Wert = 'x'");
  EXPECT_EQ(errorOf([&] { db.execute(cut); }), errors::kInvalidOperation);
  EXPECT_EQ(errorOf([&] { db.openRecordset(QStringLiteral("SELECT 1") + QChar(u'\0') + QStringLiteral(", 2")); }),
            errors::kInvalidOperation);
  EXPECT_EQ(rows(), 2);
}

// Uses names containing a closing bracket, the character that would end a bracketed name early.
// Creating, filling and reading the table has to work with the same quoteName() result.
TEST_P(Connecting, TheDialectSpellsConcatenationAndNamesForThisBackend) {
  const SqlDialect d = db.sqlDialect();
  db.execute(QStringLiteral("CREATE TABLE %1 (%2 varchar(10))")
                 .arg(d.quoteName(QStringLiteral("Sonder]Tabelle")), d.quoteName(QStringLiteral("a]b"))));
  db.execute(QStringLiteral("INSERT INTO %1 VALUES ('x')").arg(d.quoteName(QStringLiteral("Sonder]Tabelle"))));
  EXPECT_EQ(
      scalar(QStringLiteral("SELECT %1 FROM %2")
                 .arg(d.concat({d.quoteName(QStringLiteral("a]b")), QStringLiteral("'-'"), QStringLiteral("'y'")}),
                      d.quoteName(QStringLiteral("Sonder]Tabelle")))),
      Variant("x-y"));
  // Text is empty here, so the count is 0 whatever the date; what counts is that the database
  // accepts the literal as valid SQL.
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Text WHERE Datum < %1")
                       .arg(d.dateLiteral(makeDateTime(QDate(2024, 1, 1)))))
                .toInt32(),
            0);
}

TEST_P(Connecting, RollbackLeavesNothingAndCommitKeepsEverything) {
  db.beginTrans();
  EXPECT_TRUE(db.inTransaction());
  db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (1)"));
  // The condition matches no row, which gives an empty updatable set that serves just for adding a
  // record.
  Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Text WHERE 1 = 2"), {}, LockType::Optimistic);
  rs.addNew();
  rs[QStringLiteral("Nr")] = 2;
  rs.update();
  // Has to undo both the row inserted by statement and the one added through the record set, as
  // both belong to the same connection.
  db.rollback();
  EXPECT_EQ(rows(), 0);

  db.beginTrans();
  db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (3)"));
  db.commitTrans();
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows(), 1);

  // Ending a transaction that was not begun is an error and not a silent no-op, so unbalanced
  // calls become visible.
  EXPECT_EQ(errorOf([&] { db.commitTrans(); }), errors::kNoTransaction);
  EXPECT_EQ(errorOf([&] { db.rollback(); }), errors::kNoTransaction);
  db.beginTrans();
  // Transactions do not nest. The refused call leaves the first one open, which the rollback()
  // after it relies on.
  EXPECT_EQ(errorOf([&] { db.beginTrans(); }), errors::kInvalidOperation);
  db.rollback();
}

TEST_P(Connecting, TheGuardRollsBackUnlessCommitted) {
  // The second insert throws before commit() is reached, and the guard rolls back while the block
  // is left. Row 1, which was inserted successfully, is lost with it.
  try {
    TransactionGuard guard(db);
    db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (1)"));
    db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (1)"));  // fails: duplicate key
    guard.commit();
  } catch (const Error&) {
  }
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows(), 0);
  {
    TransactionGuard guard(db);
    db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (2)"));
    guard.commit();
  }
  EXPECT_EQ(rows(), 1);
}

TEST_P(Connecting, ClosingInsideATransactionDropsWhatWasNotCommitted) {
  db.beginTrans();
  db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (1)"));
  // Closing must not commit. Opening the same file again then shows what really reached it.
  db.close();
  db = Connection::open(target(path(QStringLiteral("test.db"))));
  EXPECT_EQ(rows(), 0);
  db.execute(QStringLiteral("INSERT INTO Text (Nr) VALUES (2)"));  // the file is not left locked
  EXPECT_EQ(rows(), 1);
}

TEST_P(Connecting, AClosedConnectionRefusesWorkAndItsSetsKeepTheirRows) {
  db.execute(QStringLiteral("INSERT INTO Text (Nr, Wert) VALUES (1, 'a')"));
  Recordset rs = db.openRecordset(QStringLiteral("SELECT Wert FROM Text"), {}, LockType::Optimistic);
  // A copy shares the underlying connection, so closing the copy closes db as well.
  Connection copy = db;
  copy.close();
  EXPECT_FALSE(db.isOpen());
  EXPECT_EQ(errorOf([&] { db.execute(QStringLiteral("SELECT 1")); }), errors::kClosed);
  // The rows were read when the set was opened and stay readable. A new value can still be
  // assigned too; the error comes with update(), the first step that needs the database.
  EXPECT_EQ(rs.value(0), Variant("a"));
  rs[0] = "b";
  EXPECT_EQ(errorOf([&] { rs.update(); }), errors::kClosed);
}

// The program sends the same texts again and again, so the database layer keeps them ready; each
// call must still see the schema, the parameters and the data of its own moment.
TEST_P(Connecting, ARepeatedTextSeesTheSchemaParametersAndDataOfItsCall) {
  const QString select = QStringLiteral("SELECT * FROM Text WHERE Nr >= ?");
  const QString insert = QStringLiteral("INSERT INTO Text (Nr, Wert) VALUES (?, ?)");
  db.execute(insert, {Variant(1), Variant("a")});
  // Same text as before, now failing on the duplicate key 1. A statement kept for reuse must be
  // reset after that, or the next call with it would fail too.
  EXPECT_EQ(errorOf([&] { db.execute(insert, {Variant(1), Variant("b")}); }), 19);
  db.execute(insert, {Variant(2), Variant("b")});  // the text that failed runs again
  EXPECT_EQ(rows(), 2);

  Recordset before = db.openRecordset(select, {Variant(2)});
  EXPECT_EQ(before.fields().count(), 4);
  EXPECT_EQ(before.value(QStringLiteral("Wert")), Variant("b"));

  // The select text has already run with four columns. Its next run must report five, or rows
  // would be read with an outdated column list.
  db.execute(QStringLiteral("ALTER TABLE Text ADD Extra int NOT NULL DEFAULT 7"));
  Recordset after = db.openRecordset(select, {Variant(1)});
  ASSERT_EQ(after.fields().count(), 5);
  EXPECT_EQ(after.value(QStringLiteral("Extra")), Variant(7));
  EXPECT_EQ(after.recordCount(), 2);
  // Same text with 3 instead of 1: an empty set shows that no parameter value of an earlier call
  // is kept.
  EXPECT_TRUE(db.openRecordset(select, {Variant(3)}).isEOF());

  // A reader left open does not hold the file: another connection can write.
  Recordset open = db.openRecordset(select, {Variant(1)});
  // A statement kept ready but not reset would hold a read lock on the file, and the insert
  // through this second connection would fail as locked.
  Connection other = Connection::open(target(path(QStringLiteral("test.db"))));
  other.execute(insert, {Variant(3), Variant("c")});
  // Run again on the first connection, the known text must also see the row the other connection
  // just wrote: 1, 2 and 3.
  EXPECT_EQ(db.openRecordset(select, {Variant(1)}).recordCount(), 3);
}

// Needs neither a database nor a road, hence a plain TEST outside the fixture. An unknown prefix
// counts as a failed connection, and a default-constructed Connection behaves like a closed one.
TEST(ConnectionTarget, AnUnknownKindIsAFailedConnection) {
  EXPECT_EQ(errorOf([] { Connection::open(QStringLiteral("mysql:server")); }), errors::kConnectionFailed);
  EXPECT_EQ(errorOf([] { Connection().execute(QStringLiteral("SELECT 1")); }), errors::kClosed);
}

// Runs the Connecting tests on both roads; the test names carry the road through roadName, so a
// failure shows which backend it belongs to.
INSTANTIATE_TEST_SUITE_P(Backends, Connecting, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
