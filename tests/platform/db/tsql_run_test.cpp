// T-SQL run against SQLite on both roads: the system's own update script, its query forms, and
// the T-SQL functions with SQL Server's LIKE.
#include "db_test_support.h"
#include "platform/db/column_type.h"
#include "platform/db/db_errors.h"
#include "tsql_cases.h"

namespace zamo::db::test {
namespace {

class TsqlOnSqlite : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db.execute(QStringLiteral(
        "CREATE TABLE [dbo].[KHKAdressen] ([Mandant] [smallint] NOT NULL, [Adresse] [int] NOT NULL,\r\n"
        "[Name1] [varchar] (50) NULL, [Ort] [varchar] (40) NULL, [Angelegt] [datetime] NULL,\r\n"
        "CONSTRAINT [PK_KHKAdressen] PRIMARY KEY CLUSTERED ([Mandant] ASC, [Adresse] ASC) WITH (PAD_INDEX = OFF)"
        " ON [PRIMARY]) ON [PRIMARY]"));
    db.execute(
        QStringLiteral("INSERT INTO dba.KHKAdressen (Mandant, Adresse, Name1, Ort, Angelegt) VALUES\r\n"
                       "(1, 10, N'MÜLLER', 'Köln', '2024-01-31 13:45:00'), (1, 11, 'müllerin', NULL, NULL),\r\n"
                       "(1, 12, '100%', 'Bonn', NULL), (1, 13, '1000', 'Bonn', NULL), (2, 10, 'Straße', 'Ulm', NULL)"));
  }

  QString text(const QString& expression) { return scalar(QStringLiteral("SELECT ") + expression).toText(); }
};

TEST_P(TsqlOnSqlite, TheUpdateScriptCreatesItsTableAndLeavesTheKeyConstraintToSqlite) {
  QString message;
  const int error = errorOf(
      [&] {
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

  Recordset rs =
      db.openRecordset(QStringLiteral("SELECT * FROM [BrmZAMOFTPFiles] WHERE 1=2"), {}, LockType::Optimistic);
  EXPECT_EQ(rs.field(QStringLiteral("ShopID")).type(), ado::kVarChar);
  EXPECT_EQ(rs.field(QStringLiteral("ShopID")).definedSize(), 250);
  EXPECT_EQ(rs.field(QStringLiteral("Filedate")).type(), ado::kDBTimeStamp);
  EXPECT_EQ(rs.field(QStringLiteral("Timestamp")).type(), ado::kBinary);
  rs.addNew();
  rs[QStringLiteral("Mandant")] = 1;
  rs[QStringLiteral("Filename")] = "C:\\Export\\Artikel.xml";
  rs[QStringLiteral("Filedate")] = "31.01.2024 10:05";
  rs[QStringLiteral("Filesize")] = 1000;
  rs[QStringLiteral("LastUpload")] = "31.01.2024 10:06";
  EXPECT_EQ(errorOf([&] { rs[QStringLiteral("Filename")] = QString(251, u'x'); }), errors::kTruncated);
  rs.update();
  // Text columns compare as SQL Server compares them, ignoring letter case.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Filesize FROM BrmZAMOFTPFiles WHERE Filename = 'c:\\export\\ARTIKEL.xml'")),
            Variant(1000));

  db.execute(QStringLiteral("ALTER TABLE [BrmZAMOFTPFiles]\r\nADD [Extra] [varchar] (5) NULL"));
  EXPECT_NE(errorOf([&] { db.execute(QStringLiteral("UPDATE BrmZAMOFTPFiles SET Extra = '123456'")); }), 0);
}

TEST_P(TsqlOnSqlite, TheSystemsStatementsRun) {
  for (const TsqlCase& c : kSystemStatements) {
    const QString sql = QString::fromUtf8(c.tsql);
    QString message;
    Variant first;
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
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KHKAdressen WHERE Mandant = 2")).toInt32(), 0);
  Recordset notiz = db.openRecordset(QStringLiteral("SELECT * FROM Notiz"));
  EXPECT_EQ(notiz.field(QStringLiteral("Text")).type(), ado::kVarChar);
  EXPECT_EQ(notiz.field(QStringLiteral("Text")).definedSize(), 250);
  Recordset added = db.openRecordset(QStringLiteral("SELECT USER_Shop FROM KHKAdressen"), {}, LockType::Optimistic);
  EXPECT_EQ(errorOf([&] { added[0] = QString(21, u'x'); }), errors::kTruncated);
}

TEST_P(TsqlOnSqlite, TheTsqlFunctionsBehaveAsOnSqlServer) {
  struct Case {
    const char* expression;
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
  };
  for (const Case& c : cases) {
    QString message;
    Variant v;
    ASSERT_EQ(errorOf([&] { v = scalar(QStringLiteral("SELECT ") + QString::fromUtf8(c.expression)); }, &message), 0)
        << c.expression << ": " << message.toStdString();
    EXPECT_EQ(v.toText(), QString::fromUtf8(c.result)) << c.expression;
  }
  QString message;
  EXPECT_NE(errorOf([&] { text(QStringLiteral("Left('abc', -1)")); }, &message), 0);
  EXPECT_TRUE(message.contains(QLatin1String("Invalid length parameter passed to the left function")))
      << message.toStdString();
  EXPECT_NE(errorOf([&] { text(QStringLiteral("Year('kein Datum')")); }, &message), 0);
  EXPECT_TRUE(message.contains(QLatin1String("Conversion failed"))) << message.toStdString();
}

TEST_P(TsqlOnSqlite, WhatTheTranslationDoesNotKnowFailsWithSqlitesMessage) {
  QString message;
  EXPECT_EQ(
      errorOf([&] { db.openRecordset(QStringLiteral("SELECT TOP 10 PERCENT Name1 FROM KHKAdressen")); }, &message), 1);
  EXPECT_TRUE(message.contains(QLatin1String("syntax error"))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, TsqlOnSqlite, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
