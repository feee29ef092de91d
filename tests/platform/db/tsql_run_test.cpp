// T-SQL run against SQLite on both roads: the system's own update script, its query forms, and
// the T-SQL functions with SQL Server's LIKE.
#include "db_test_support.h"
#include "platform/db/column_type.h"
#include "platform/db/db_errors.h"
#include "platform/db/sql_tokenizer.h"
#include "tsql_cases.h"

namespace zamo::db::test {
namespace {

using TsqlOnSqlite = AddressesOnSqlite;

// The batch is not undone as a whole when one statement fails. The ALTER TABLE comes last, so SET
// and CREATE TABLE have already taken effect, and the rest of the test works on the table they
// left behind.
TEST_P(TsqlOnSqlite, TheUpdateScriptCreatesItsTableAndLeavesTheKeyConstraintToSqlite) {
  QString message;
  const int error = errorOf(
      [&] {
        // The literals join into one text in which only "\r\n" breaks a line, so the script has
        // three lines and one statement on each.
        db.execute(QStringLiteral(
            "SET QUOTED_IDENTIFIER ON\r\n"
            "CREATE TABLE [dbo].[BrmZAMOFTPFiles] ([Mandant] [smallint] NOT NULL ,[ShopID] [varchar] (250) NULL ,"
            "[Filename] [varchar] (250)  NOT NULL ,[Filedate] [datetime] NOT NULL ,[Filesize] [int] NOT NULL ,"
            "[LastUpload] [datetime] NOT NULL ,[Timestamp] [timestamp] NULL) ON [PRIMARY]\r\n"
            "ALTER TABLE [dbo].[BrmZAMOFTPFiles] WITH NOCHECK ADD CONSTRAINT [PK_BrmZAMOFTPFiles] PRIMARY KEY  "
            "CLUSTERED ([Mandant],[FileName]) ON [PRIMARY]"));
      },
      &message);
  // Adding a key constraint has no SQLite form: SQLite's own message, after the table was made.
  EXPECT_EQ(error, 1);
  EXPECT_TRUE(message.contains(QLatin1String("syntax error"))) << message.toStdString();

  // No row fulfils 1=2: the recordset opens empty but still describes its columns, which is enough
  // for the type checks and for addNew(). The optimistic lock makes it writable.
  Recordset rs =
      db.openRecordset(QStringLiteral("SELECT * FROM [BrmZAMOFTPFiles] WHERE 1=2"), {}, LockType::Optimistic);
  EXPECT_EQ(rs.field(QStringLiteral("ShopID")).type(), ado::kVarChar);
  EXPECT_EQ(rs.field(QStringLiteral("ShopID")).definedSize(), 250);
  EXPECT_EQ(rs.field(QStringLiteral("Filedate")).type(), ado::kDBTimeStamp);
  // In T-SQL a timestamp column is a binary row version and not a point in time, hence a binary
  // type and no date.
  EXPECT_EQ(rs.field(QStringLiteral("Timestamp")).type(), ado::kBinary);
  rs.addNew();
  rs[QStringLiteral("Mandant")] = 1;
  rs[QStringLiteral("Filename")] = "C:\\Export\\Artikel.xml";
  rs[QStringLiteral("Filedate")] = "31.01.2024 10:05";
  rs[QStringLiteral("Filesize")] = 1000;
  rs[QStringLiteral("LastUpload")] = "31.01.2024 10:06";
  // 251 characters are one more than the column takes. The error comes at the assignment, before
  // update(), and the earlier file name stays in place: the query below finds the row by it.
  EXPECT_EQ(errorOf([&] { rs[QStringLiteral("Filename")] = QString(251, u'x'); }), errors::kTruncated);
  rs.update();
  // Text columns compare as SQL Server compares them, ignoring letter case.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Filesize FROM BrmZAMOFTPFiles WHERE Filename = 'c:\\export\\ARTIKEL.xml'")),
            Variant(1000));

  // ADD on the next line still belongs to the ALTER TABLE.
  db.execute(QStringLiteral("ALTER TABLE [BrmZAMOFTPFiles]\r\nADD [Extra] [varchar] (5) NULL"));
  // Six characters for a varchar(5). SQLite itself does not enforce declared lengths, so this
  // shows that a column added later is limited too, even when plain SQL writes to it without a
  // recordset.
  EXPECT_NE(errorOf([&] { db.execute(QStringLiteral("UPDATE BrmZAMOFTPFiles SET Extra = '123456'")); }), 0);
}

// The statements share one database and run in the order of the list, which matters: the DELETE
// for Mandant 2 comes after the query that looks up an address of Mandant 2. A new entry has to
// fit the state left by those before it.
TEST_P(TsqlOnSqlite, TheSystemsStatementsRun) {
  for (const TsqlCase& c : kSystemStatements) {
    const QString sql = QString::fromUtf8(c.tsql);
    QString message;
    Variant first;
    // ASSERT stops at the first failure, because later statements may depend on the one that
    // failed.
    ASSERT_EQ(errorOf(
                  [&] {
                    if (c.firstValue) {
                      first = scalar(sql);
                    } else {
                      db.execute(sql);
                    }
                  },
                  &message),
              0)
        << c.tsql << ": " << message.toStdString();
    if (c.firstValue) {
      EXPECT_EQ(first.toText(), QString::fromUtf8(c.firstValue)) << c.tsql;
    }
  }
  // Statements without rows have nothing to compare in the loop, so their effects are checked from
  // here on: the deleted rows, the new table and the added column.
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KHKAdressen WHERE Mandant = 2")).toInt32(), 0);
  Recordset notiz = db.openRecordset(QStringLiteral("SELECT * FROM Notiz"));
  EXPECT_EQ(notiz.field(QStringLiteral("Text")).type(), ado::kVarChar);
  EXPECT_EQ(notiz.field(QStringLiteral("Text")).definedSize(), 250);
  // Writable, so that the assignment below reaches the width check: 21 characters against the
  // varchar(20) the last statement added.
  Recordset added = db.openRecordset(QStringLiteral("SELECT USER_Shop FROM KHKAdressen"), {}, LockType::Optimistic);
  EXPECT_EQ(errorOf([&] { added[0] = QString(21, u'x'); }), errors::kTruncated);
}

// SQLite's own functions differ from these: its lower(), upper() and LIKE fold only ASCII letters
// by default, and its LIKE knows no [ ] sets. The cases pin down the T-SQL results, such as Len()
// ignoring trailing but not leading blanks, and CharIndex() counting from the start of the text
// even when the search begins later: 'b' in 'abcb' from position 3 gives 4.
TEST_P(TsqlOnSqlite, TheTsqlFunctionsBehaveAsOnSqlServer) {
  struct Case {
    // Placed directly behind "SELECT ", so a case that is itself a query needs its own
    // parentheses. In the one that takes its escape character from the rows, only the row with '!'
    // matches; with '#' the pattern wants a literal "!" that 'a_b' does not have, so the count is
    // 1.
    const char* expression;
    // An empty text and NULL look the same in this comparison.
    const char* result;  // as text; empty for NULL
  } cases[] = {
      {"IsNull(NULL, 'x')", "x"},
      {"IsNull('a', 'x')", "a"},
      {"Len('ab  ')", "2"},
      {"Len('  ab')", "4"},
      {"Len(NULL)", ""},
      {"Left('Müller', 2)", "Mü"},
      {"Right('Müller', 3)", "ler"},
      {"Left('abc', 10)", "abc"},
      {"CharIndex('LL', 'Müller')", "3"},
      {"CharIndex('ü', 'MÜLLER')", "2"},
      {"CharIndex('x', 'abc')", "0"},
      {"CharIndex('b', 'abcb', 3)", "4"},
      {"Year('20240229 10:00:00')", "2024"},
      {"Month('2024-02-29')", "2"},
      {"Day('2024-02-29T10:00:00')", "29"},
      {"Upper('straße')", "STRAßE"},
      {"Lower('ÄÖÜ ẞ')", "äöü ß"},
      {"Len(GetDate())", "19"},
      {"'MÜLLER' LIKE 'müller%'", "1"},
      {"'Müller' LIKE 'Muller'", "0"},
      {"'100%' LIKE '100[%]'", "1"},
      {"'1000' LIKE '100[%]'", "0"},
      {"'b1' LIKE '[a-c]_'", "1"},
      {"'d1' LIKE '[a-c]_'", "0"},
      {"'d1' LIKE '[^a-c]_'", "1"},
      {"'[x' LIKE '[[]x'", "1"},
      {"'a_b' LIKE 'a!_b' ESCAPE '!'", "1"},
      {"'axb' LIKE 'a!_b' ESCAPE '!'", "0"},
      {"'abc' LIKE '%'", "1"},
      {"'' LIKE '_'", "0"},
      {"NULL LIKE 'a'", ""},
      // Plain ASCII takes a shorter way than other text: both give the same.
      {"Lower('ABC-xyz 09')", "abc-xyz 09"},
      {"Upper('abc-XYZ')", "ABC-XYZ"},
      {"Lower('ÀB😀Ç')", "àb😀ç"},
      {"'😀X' LIKE '_x'", "1"},
      {"'中文ABC' LIKE '中_abc'", "1"},
      {"'Straße' LIKE 'STRASSE'", "0"},
      // A pattern kept for the rows of a statement is kept with its escape character.
      {"(SELECT count(*) FROM (SELECT 'a_b' AS v UNION ALL SELECT 'axb' UNION ALL SELECT 'A_B') t "
       "WHERE v LIKE 'a!_b' ESCAPE '!')",
       "2"},
      {"(SELECT count(*) FROM (SELECT 'a_b' AS v, '!' AS e UNION ALL SELECT 'a_b', '#') t WHERE v LIKE 'a!_b' ESCAPE e)",
       "1"},
      {"(SELECT count(*) FROM (SELECT 'ab' AS v, 'a%' AS p UNION ALL SELECT 'ab', 'b%') t WHERE v LIKE p)", "1"},
  };
  for (const Case& c : cases) {
    QString message;
    Variant v;
    ASSERT_EQ(errorOf([&] { v = scalar(QStringLiteral("SELECT ") + QString::fromUtf8(c.expression)); }, &message), 0)
        << c.expression << ": " << message.toStdString();
    EXPECT_EQ(v.toText(), QString::fromUtf8(c.result)) << c.expression;
  }
  QString message;
  // A negative length is an error and not an empty text, with SQL Server's wording in the message.
  EXPECT_NE(errorOf([&] { text(QStringLiteral("Left('abc', -1)")); }, &message), 0);
  EXPECT_TRUE(message.contains(QLatin1String("Invalid length parameter passed to the left function")))
      << message.toStdString();
  // A text that is no date raises an error as well, where a NULL result would hide the bad value.
  EXPECT_NE(errorOf([&] { text(QStringLiteral("Year('kein Datum')")); }, &message), 0);
  EXPECT_TRUE(message.contains(QLatin1String("Conversion failed"))) << message.toStdString();
}

// The forms the translation rewrites, run: each statement, then a query whose first value shows
// what it did.
TEST_P(TsqlOnSqlite, TheRewrittenFormsDoWhatTheyDoOnSqlServer) {
  // The cases run in order on the same tables. The last one counts 4 rows because it deletes the
  // single row of Mandant 2 from the 5 that CREATE TABLE IF NOT EXISTS left untouched.
  struct Case {
    const char* statement;
    const char* probe;  // nullptr: the statement is the query
    // The join counts follow from address 10 existing for both Mandant values. For Mandant 1
    // alone, address 10 finds two partners and 11, 12 and 13 one each, which makes 5. Without that
    // filter both rows of address 10 find two each, so 4 + 3 = 7. In table t, column c tells 'Ab'
    // from 'AB' while d ignores case, so one row matches.
    const char* firstValue;
  } cases[] = {
      {"SELECT count(*) FROM (SELECT DISTINCT TOP (2) Ort FROM KHKAdressen WHERE Ort IS NOT NULL) x", nullptr, "2"},
      {"SELECT Name1 FROM KHKAdressen WHERE Adresse = (SELECT TOP 1 Adresse FROM KHKAdressen ORDER BY Adresse DESC) "
       "AND Mandant = 1",
       nullptr, "1000"},
      {"SELECT count(*) FROM KHKAdressen a With(NOLOCK, INDEX(PK_KHKAdressen)) JOIN KHKAdressen b (NOLOCK) "
       "ON b.Adresse = a.Adresse WHERE a.Mandant = 1",
       nullptr, "5"},
      {"SELECT count(*) FROM [dbo].[KHKAdressen] JOIN dba.KHKAdressen b ON dbo.KHKAdressen.Adresse = b.Adresse",
       nullptr, "7"},
      {"SELECT N'Müller' + n'x''y'", nullptr, "Müllerx'y"},
      {"SELECT 'TOP 1 WITH(NOLOCK) dbo.x IsNull(' /* TOP 5 */ -- (NOLOCK)", nullptr, "TOP 1 WITH(NOLOCK) dbo.x IsNull("},
      {"SELECT Right (a.Name1, 2) FROM KHKAdressen a RIGHT JOIN KHKAdressen b ON 1 = 0 LEFT JOIN KHKAdressen c ON 1 = 0",
       nullptr, ""},
      {"CREATE TABLE t (a nvarchar(max), c varchar(10) COLLATE Latin1_General_CS_AS, d char(2) COLLATE "
       "Latin1_General_CI_AS CHECK (d <> ''), CONSTRAINT PK_t PRIMARY KEY CLUSTERED (c ASC) WITH (PAD_INDEX = OFF) "
       "ON [PRIMARY]) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\n"
       "INSERT INTO t VALUES ('x', 'Ab', 'cd'), ('y', 'AB', 'CD')",
       "SELECT count(*) FROM t WHERE c = 'AB' AND d = 'cd'", "1"},
      {"CREATE UNIQUE CLUSTERED INDEX ix ON KHKAdressen (Adresse, Mandant) WITH FILLFACTOR = 90 ON [PRIMARY]",
       "SELECT count(*) FROM pragma_index_list('KHKAdressen') WHERE name = 'ix' AND \"unique\" = 1", "1"},
      {"CREATE TABLE IF NOT EXISTS [dbo].[KHKAdressen] ([a] [nchar] (3))", "SELECT count(*) FROM KHKAdressen", "5"},
      {"DELETE [KHKAdressen] WHERE Mandant = 2", "SELECT count(*) FROM KHKAdressen", "4"},
  };
  for (const Case& c : cases) {
    QString message;
    Variant first;
    ASSERT_EQ(errorOf(
                  [&] {
                    // With a probe the statement is only executed and the probe is read; without
                    // one the statement is itself the query.
                    if (c.probe) db.execute(QString::fromUtf8(c.statement));
                    first = scalar(QString::fromUtf8(c.probe ? c.probe : c.statement));
                  },
                  &message),
              0)
        << c.statement << ": " << message.toStdString();
    EXPECT_EQ(first.toText(), QString::fromUtf8(c.firstValue)) << c.statement;
  }
  // The check given and the width of the columns made above.
  EXPECT_NE(errorOf([&] { db.execute(QStringLiteral("INSERT INTO t VALUES ('z', 'q', '')")); }), 0);
  // The value for d passes the check and only c exceeds its ten characters, so the width is what
  // makes this fail.
  EXPECT_NE(errorOf([&] { db.execute(QStringLiteral("INSERT INTO t VALUES ('z', 'qqqqqqqqqqq', 'ab')")); }), 0);
}

// Written plainly, the bracketed type name ended the statement and a second one dropped a table.
TEST_P(TsqlOnSqlite, ABracketedTypeNameStaysInItsColumn) {
  // The table that the type name below would drop if its text got out of the brackets.
  db.execute(QStringLiteral("CREATE TABLE t (x int)"));
  db.execute(QStringLiteral("CREATE TABLE u (a [int);DROP TABLE t;--])"));
  // A count of 2 means u was created and t is still there.
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('t', 'u')")).toInt32(), 2);
}

// Broken SQL found by fuzzing made the translation read past its tokens, glue two tokens into one
// or swallow its own additions into an open literal; it fails with SQLite's message instead.
TEST_P(TsqlOnSqlite, BrokenSqlFailsWithSqlitesMessage) {
  // Each text breaks off or goes wrong at a different point: a missing SELECT, an empty WHERE, a
  // comma with nothing behind it, an unfinished operator, an unclosed hint list, a garbled type
  // and an open literal.
  const char* const broken[] = {
      "DISTINCT TOP (2) Name1 FROM KHKAdressen",
      "UPDATE a SET Ort = 'x' FROM KHKAdressen a JOIN KHKAdressen b ON b.Adresse = a.Adresse WHERE",
      "UPDATE a SET Ort = 'x' FROM KHKAdressen a,",
      "SELECT Adresse |",
      "SELECT * FROM KHKAdressen a (NOLOCK, Ort",
      "CREATE TABLE u (a varchar(i,)b ?nt)",
      "SELECT TOP 5 Name1 + 'b FROM KHKAdressen",
  };
  for (const char* sql : broken) {
    // The garbled type contains a "?". Each marker gets a value, so that a missing parameter
    // cannot be the cause of the error.
    const int markers = sql::countParameters(QString::fromUtf8(sql));
    QList<Variant> parameters;
    for (int i = 0; i < markers; ++i) parameters << Variant(1);
    // 1 is SQLITE_ERROR, SQLite's general code for SQL it cannot process.
    EXPECT_EQ(errorOf([&] { db.execute(QString::fromUtf8(sql), parameters); }), 1) << sql;
  }
  // Two of the broken texts are UPDATEs that set Ort to 'x'; no row may carry it afterwards.
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KHKAdressen WHERE Ort = 'x'")).toInt32(), 0);
}

// TOP with a plain number is rewritten, but PERCENT is not. The query has to fail visibly, as
// running it with a limit of 10 rows would return a wrong result without notice.
TEST_P(TsqlOnSqlite, WhatTheTranslationDoesNotKnowFailsWithSqlitesMessage) {
  QString message;
  EXPECT_EQ(
      errorOf([&] { db.openRecordset(QStringLiteral("SELECT TOP 10 PERCENT Name1 FROM KHKAdressen")); }, &message), 1);
  EXPECT_TRUE(message.contains(QLatin1String("syntax error"))) << message.toStdString();
}

// Every test here runs once per road, each time with the address rows created anew by SetUp().
INSTANTIATE_TEST_SUITE_P(Backends, TsqlOnSqlite, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
