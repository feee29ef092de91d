#include "platform/db/tsql_translator.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/db/sql_tokenizer.h"
#include "tsql_cases.h"

namespace zamo::db {
namespace {

QStringList translated(const QString& tsql) {
  QStringList out;
  for (const TranslatedStatement& s : translateToSqlite(tsql)) out << s.sql;
  return out;
}

TEST(TsqlTranslation, StatementsBecomeTheirSqliteText) {
  struct Case {
    const char* tsql;
    const char* sqlite;
  } cases[] = {
      {"SELECT DISTINCT TOP (5) a FROM t", "SELECT DISTINCT a FROM t LIMIT 5"},
      {"SELECT a FROM t WHERE b = (SELECT TOP 1 c FROM u ORDER BY d) AND e = 1",
       "SELECT a FROM t WHERE b = (SELECT c FROM u ORDER BY d LIMIT 1) AND e = 1"},
      {"SELECT TOP 1 a FROM t WITH(NOLOCK)", "SELECT a FROM t LIMIT 1"},
      {"SELECT TOP 10 PERCENT a FROM t", "SELECT TOP 10 PERCENT a FROM t"},
      {"SELECT * FROM KHKArtikel a With(NOLOCK, INDEX(IX_1)) JOIN KHKLager l (NOLOCK) ON l.x = a.x",
       "SELECT * FROM KHKArtikel a JOIN KHKLager l ON l.x = a.x"},
      {"DELETE [BrmZAMOFTPFiles] WHERE Mandant = 1", "DELETE FROM [BrmZAMOFTPFiles] WHERE Mandant = 1"},
      {"DELETE FROM t WHERE a = 1", "DELETE FROM t WHERE a = 1"},
      {"SELECT * FROM [dbo].[KHKArtikel] JOIN dba.KHKDruckbelegeKennzeichen k ON dbo.KHKArtikel.x = k.x",
       "SELECT * FROM [KHKArtikel] JOIN KHKDruckbelegeKennzeichen k ON KHKArtikel.x = k.x"},
      {"SELECT N'Müller', n'x''y'", "SELECT 'Müller', 'x''y'"},
      {"SELECT IsNull(a, 'x'), Left(b, 2), RIGHT (b, 2) FROM t LEFT JOIN u ON 1 = 1 RIGHT JOIN v ON 1 = 1",
       "SELECT zamo_isnull(a, 'x'), zamo_left(b, 2), zamo_right (b, 2) FROM t LEFT JOIN u ON 1 = 1 RIGHT JOIN v ON 1 = "
       "1"},
      // Literals, quoted names and comments are never rewritten; comments go.
      {"SELECT 'TOP 1 WITH(NOLOCK) dbo.x IsNull(', [dbo].[IsNull], \"Left\"(1) FROM t /* TOP 5 */ -- (NOLOCK)",
       "SELECT 'TOP 1 WITH(NOLOCK) dbo.x IsNull(', [IsNull], \"Left\"(1) FROM t"},
      {"CREATE TABLE [dbo].[BrmZAMOFTPFiles] ([Mandant] [smallint] NOT NULL ,[ShopID] [varchar] (250) NULL ,"
       "[Filedate] [datetime] NOT NULL ,[Betrag] [decimal](18, 4) NULL ,[Timestamp] [timestamp] NULL) ON [PRIMARY]",
       "CREATE TABLE [BrmZAMOFTPFiles] ([Mandant] smallint NOT NULL ,[ShopID] varchar(250) COLLATE NOCASE NULL "
       "CHECK(length([ShopID]) <= 250) ,[Filedate] datetime NOT NULL ,[Betrag] decimal(18,4) NULL ,"
       "[Timestamp] timestamp DEFAULT x'0000000000000000' NULL)"},
      {"CREATE TABLE t (a nvarchar(max), b varbinary(max), c varchar(10) COLLATE Latin1_General_CS_AS, "
       "d char(2) COLLATE Latin1_General_CI_AS CHECK (d <> ''), CONSTRAINT PK_t PRIMARY KEY CLUSTERED (c ASC) "
       "WITH (PAD_INDEX = OFF) ON [PRIMARY]) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]",
       "CREATE TABLE t (a ntext COLLATE NOCASE, b image, c varchar(10) COLLATE BINARY CHECK(length(c) <= 10), "
       "d char(2) COLLATE NOCASE CHECK (d <> ''), CONSTRAINT PK_t PRIMARY KEY (c ASC))"},
      {"ALTER TABLE [dbo].[KHKVKBelege] ADD [USER_ZAMOWebCommerceID] [varchar] (250)",
       "ALTER TABLE [KHKVKBelege] ADD [USER_ZAMOWebCommerceID] varchar(250) COLLATE NOCASE "
       "CHECK(length([USER_ZAMOWebCommerceID]) <= 250)"},
      {"CREATE NONCLUSTERED INDEX [ZZZ_ZAMOWebCommerceID] ON [dbo].[KHKVKBelege] ([BelID] ASC, [Mandant] ASC, "
       "[USER_ZAMOWebCommerceID] Asc) WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, SORT_IN_TEMPDB = OFF,"
       "IGNORE_DUP_KEY = OFF, DROP_EXISTING = OFF, ONLINE = OFF, ALLOW_ROW_LOCKS  = ON,ALLOW_PAGE_LOCKS  = ON) "
       "ON [PRIMARY]",
       "CREATE INDEX [ZZZ_ZAMOWebCommerceID] ON [KHKVKBelege] ([BelID] ASC, [Mandant] ASC, "
       "[USER_ZAMOWebCommerceID] Asc)"},
      {"CREATE TABLE IF NOT EXISTS [dbo].[t] ([a] [nchar] (3))",
       "CREATE TABLE IF NOT EXISTS [t] ([a] nchar(3) COLLATE NOCASE CHECK(length([a]) <= 3))"},
      {"CREATE UNIQUE CLUSTERED INDEX ix ON t (a) WITH FILLFACTOR = 90 ON [PRIMARY]",
       "CREATE UNIQUE INDEX ix ON t (a)"},
      // No SQLite form: what is known goes, the rest reaches SQLite as written.
      {"ALTER TABLE [dbo].[BrmZAMOFTPFiles] WITH NOCHECK ADD CONSTRAINT [PK_BrmZAMOFTPFiles] PRIMARY KEY  CLUSTERED "
       "([Mandant],[FileName]) ON [PRIMARY]",
       "ALTER TABLE [BrmZAMOFTPFiles] ADD CONSTRAINT [PK_BrmZAMOFTPFiles] PRIMARY KEY ([Mandant],[FileName])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translated(QString::fromUtf8(c.tsql)), QStringList{QString::fromUtf8(c.sqlite)}) << c.tsql;
  }
  for (const test::TsqlCase& c : test::kSystemStatements) {
    const QString sqlite = QString::fromUtf8(c.sqlite);
    EXPECT_EQ(translated(QString::fromUtf8(c.tsql)), sqlite.isEmpty() ? QStringList() : QStringList{sqlite}) << c.tsql;
  }
}

TEST(TsqlTranslation, ABatchSplitsWhereANewStatementBeginsOnANewLine) {
  struct Case {
    const char* tsql;
    QStringList statements;
  } cases[] = {
      {"SET QUOTED_IDENTIFIER ON\r\nCREATE TABLE a (x int)\r\nSET NOCOUNT ON\r\nINSERT INTO a (x)\r\nSELECT 1",
       {"CREATE TABLE a (x int)", "INSERT INTO a (x)\r\nSELECT 1"}},
      {"ALTER TABLE [BrmZAMOFTPFiles]\r\nADD [ShopID] [varchar] (250) NULL",
       {"ALTER TABLE [BrmZAMOFTPFiles]\r\nADD [ShopID] varchar(250) COLLATE NOCASE NULL CHECK(length([ShopID]) <= "
        "250)"}},
      {"UPDATE t\nSET a = 1\nWHERE b IN (\nSELECT c FROM u)\nDELETE FROM t\nWHERE a = 2",
       {"UPDATE t\nSET a = 1\nWHERE b IN (\nSELECT c FROM u)", "DELETE FROM t\nWHERE a = 2"}},
      {"SELECT a,\nLeft(b, 1)\nFROM t\nUNION\nSELECT a, b FROM u",
       {"SELECT a,\nzamo_left(b, 1)\nFROM t\nUNION\nSELECT a, b FROM u"}},
      {"INSERT INTO t VALUES ('a;\nSELECT')\nGO\nSELECT 1; SELECT 2;",
       {"INSERT INTO t VALUES ('a;\nSELECT')", "SELECT 1", "SELECT 2"}},
      {"CREATE TRIGGER tr AFTER UPDATE ON t BEGIN UPDATE t SET a = 1; UPDATE t SET b = 2; END;\nSELECT 1",
       {"CREATE TRIGGER tr AFTER UPDATE ON t BEGIN UPDATE t SET a = 1; UPDATE t SET b = 2; END", "SELECT 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(translated(QString::fromUtf8(c.tsql)), c.statements) << c.tsql;
}

TEST(TsqlTranslation, EachStatementCountsItsOwnParameters) {
  const auto statements =
      translateToSqlite(QStringLiteral("INSERT INTO t VALUES (?, '?')\nUPDATE t SET a = ? WHERE b = ?"));
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0].parameters, 1);
  EXPECT_EQ(statements[1].parameters, 2);
  EXPECT_FALSE(statements[0].changesSchema);
  EXPECT_TRUE(translateToSqlite(QStringLiteral("DROP TABLE t")).front().changesSchema);
}

// A column type's parentheses keep every token in them, so that nothing is glued together, no
// marker is lost from the count, and an unclosed parenthesis loses nothing behind it.
TEST(TsqlTranslation, AColumnTypeKeepsEveryTokenOfItsParentheses) {
  struct Case {
    const char* tsql;
    const char* sqlite;
    int parameters;
  } cases[] = {
      {"CREATE TABLE t (a varchar(1 2))", "CREATE TABLE t (a varchar(1 2) COLLATE NOCASE)", 0},
      {"CREATE TABLE t (a varchar(?), b int)", "CREATE TABLE t (a varchar(?) COLLATE NOCASE, b int)", 1},
      {"ALTER TABLE t ADD a [decimal] ( 18 , /* x */ 4 )", "ALTER TABLE t ADD a decimal(18,4)", 0},
      {"CREATE TABLE t (a varchar(10, b int) SELECT ?", "CREATE TABLE t (a varchar(10, b int) COLLATE NOCASE SELECT ?",
       1},
      {"CREATE TABLE t (a varchar(10, b int, c char(?)", "CREATE TABLE t (a varchar(10, b int, c char(?)", 1},
      {"ALTER TABLE t ADD a char(3", "ALTER TABLE t ADD a char(3", 0},
  };
  for (const Case& c : cases) {
    const auto statements = translateToSqlite(QString::fromUtf8(c.tsql));
    ASSERT_EQ(statements.size(), 1u) << c.tsql;
    EXPECT_EQ(statements[0].sql, QString::fromUtf8(c.sqlite)) << c.tsql;
    EXPECT_EQ(statements[0].parameters, c.parameters) << c.tsql;
    EXPECT_EQ(statements[0].parameters, sql::countParameters(statements[0].sql)) << c.tsql;
  }
}

}  // namespace
}  // namespace zamo::db
