#include "platform/db/tsql_translator.h"

#include <gtest/gtest.h>

#include "platform/db/sql_tokenizer.h"

namespace zamo::db {
namespace {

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
// marker is lost from the count, and an unclosed parenthesis loses nothing behind it. None of
// these runs; the text is all there is to show it.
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

// A bracketed type name is one name whatever it holds; written plainly, ");" inside it ended the
// statement and began another one.
TEST(TsqlTranslation, ABracketedTypeNameStaysOneName) {
  const auto statements = translateToSqlite(QStringLiteral("CREATE TABLE u (a [int);DROP TABLE t;--])"));
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(sql::countParameters(statements[0].sql), 0);
  int names = 0;
  for (const sql::Token& t : sql::tokenize(statements[0].sql)) {
    if (t.kind == sql::TokenKind::QuotedName && t.name() == QLatin1String("int);DROP TABLE t;--")) ++names;
  }
  EXPECT_EQ(names, 1) << statements[0].sql.toStdString();
}

// What the translation knows it cannot run as SQL Server would is an error of its own, not a
// statement that SQLite might run differently.
TEST(TsqlTranslation, WhatCannotRunAsOnSqlServerCarriesAnError) {
  struct Case {
    const char* tsql;
    const char* error;
  } cases[] = {
      {"SELECT DATEADD(fortnight, 1, GetDate())", "'fortnight' is not a recognized dateadd option."},
      {"SELECT DATEDIFF(iso_week, a, b) FROM t", "'iso_week' is not a recognized datediff option."},
      {"SELECT DATEPART(tzoffset, a) FROM t", "'tzoffset' is not a recognized datepart option."},
      {"SELECT CONVERT(xml, a) FROM t", "'xml'"},
      {"SELECT CAST(a AS varbinary(10)) FROM t", "'varbinary(10)'"},
      {"SELECT CAST(a AS char(max)) FROM t", "'char(max)'"},
  };
  for (const Case& c : cases) {
    const auto statements = translateToSqlite(QString::fromUtf8(c.tsql));
    ASSERT_EQ(statements.size(), 1u) << c.tsql;
    EXPECT_TRUE(statements[0].error.contains(QString::fromUtf8(c.error))) << c.tsql << ": "
                                                                           << statements[0].error.toStdString();
  }
  EXPECT_TRUE(translateToSqlite(QStringLiteral("SELECT DATEADD(dd, 1, CAST(a AS varchar(3))) FROM t"))
                  .front()
                  .error.isEmpty());
}

}  // namespace
}  // namespace zamo::db
