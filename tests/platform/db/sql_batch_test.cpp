// Splitting a batch into statements, and the one-statement mode that SQL written by users runs in.
#include "platform/db/sql_batch.h"

#include <QStringList>
#include <utility>

#include "db_test_support.h"
#include "platform/db/db_errors.h"

namespace zamo::db::test {
namespace {

// Checks where SQL text is cut into statements and when a text counts as a single one. This helper
// tokenizes a batch, lets splitBatch() group the tokens and glues each group back together, so the
// tables below can compare plain strings. Comments and line breaks inside a statement stay in the
// text, while blanks around it are trimmed and empty statements dropped. The last tests need no
// splitting result: they ask whyNotOneStatement() directly, or run SQL on a database to see that a
// refused text changed nothing.
QStringList statementsOf(const QString& batch, sql::StatementEnds ends = sql::StatementEnds::SemicolonOrNewLine) {
  QStringList out;
  for (const std::vector<sql::Token>& statement : sql::splitBatch(sql::tokenize(batch), ends)) {
    QString text;
    for (const sql::Token& t : statement) text += t.text;
    if (!text.trimmed().isEmpty()) out << text.trimmed();
  }
  return out;
}

// A line break alone does not end a statement; the word that opens the next line has to begin a
// new one at that point. SET after "UPDATE t" continues the UPDATE, but a further SET after its
// assignments stands alone. SELECT stays with the INSERT INTO or UNION before it and inside open
// parentheses, and Left( on a new line is a function call. Semicolons within a string or a
// trigger's BEGIN ... END do not split either.
TEST(SqlBatch, ABatchSplitsWhereANewStatementBeginsOnANewLine) {
  struct Case {
    const char* batch;
    QStringList statements;
  } cases[] = {
      {"SET QUOTED_IDENTIFIER ON\r\nCREATE TABLE a (x int)\r\nSET NOCOUNT ON\r\nINSERT INTO a (x)\r\nSELECT 1",
       {"SET QUOTED_IDENTIFIER ON", "CREATE TABLE a (x int)", "SET NOCOUNT ON", "INSERT INTO a (x)\r\nSELECT 1"}},
      {"ALTER TABLE [BrmZAMOFTPFiles]\r\nADD [ShopID] [varchar] (250) NULL",
       {"ALTER TABLE [BrmZAMOFTPFiles]\r\nADD [ShopID] [varchar] (250) NULL"}},
      {"UPDATE t\nSET a = 1\nWHERE b IN (\nSELECT c FROM u)\nDELETE FROM t\nWHERE a = 2",
       {"UPDATE t\nSET a = 1\nWHERE b IN (\nSELECT c FROM u)", "DELETE FROM t\nWHERE a = 2"}},
      {"SELECT a,\nLeft(b, 1)\nFROM t\nUNION\nSELECT a, b FROM u", {"SELECT a,\nLeft(b, 1)\nFROM t\nUNION\nSELECT a, b FROM u"}},
      {"INSERT INTO t VALUES ('a;\nSELECT')\nGO\nSELECT 1; SELECT 2;",
       {"INSERT INTO t VALUES ('a;\nSELECT')", "GO", "SELECT 1", "SELECT 2"}},
      {"CREATE TRIGGER tr AFTER UPDATE ON t BEGIN UPDATE t SET a = 1; UPDATE t SET b = 2; END;\nSELECT 1",
       {"CREATE TRIGGER tr AFTER UPDATE ON t BEGIN UPDATE t SET a = 1; UPDATE t SET b = 2; END", "SELECT 1"}},
      // The statement behind WITH goes on over its lines as it would without WITH.
      {"WITH x (a) AS (SELECT 1)\nINSERT INTO t (a)\nSELECT a FROM x\nSELECT 2",
       {"WITH x (a) AS (SELECT 1)\nINSERT INTO t (a)\nSELECT a FROM x", "SELECT 2"}},
      {"WITH x AS (SELECT 1 AS a)\nUPDATE t\nSET b = (SELECT a FROM x)\nSET NOCOUNT ON",
       {"WITH x AS (SELECT 1 AS a)\nUPDATE t\nSET b = (SELECT a FROM x)", "SET NOCOUNT ON"}},
  };
  for (const Case& c : cases) EXPECT_EQ(statementsOf(QString::fromUtf8(c.batch)), c.statements) << c.batch;
}

// A line holding only GO ends the statement before it whatever that statement's last word, and the
// line after it begins a new one. WITH begins a statement when a common table expression follows,
// and is a table hint or an option of the statement before it otherwise.
TEST(SqlBatch, GoLinesAndCommonTableExpressionsBeginStatementsOnTheirLines) {
  // What each way of ending statements makes of the batch; a script that ends its statements with
  // ";" has none here, so only its GO lines split it.
  struct Case {
    const char* batch;
    // Expected with SemicolonOrNewLine. In the second case "WITH y AS (" opens a statement on its
    // own line, which gives two.
    QStringList byLines;
    // Expected with Semicolon. The same second case stays one statement here, since it has neither
    // ";" nor a GO line.
    QStringList bySemicolons;
  } cases[] = {
      {"SELECT 1\nGO\nWITH x AS (SELECT 1 AS a)\nSELECT a FROM x",
       {"SELECT 1", "GO", "WITH x AS (SELECT 1 AS a)\nSELECT a FROM x"},
       {"SELECT 1", "GO", "WITH x AS (SELECT 1 AS a)\nSELECT a FROM x"}},
      {"WITH x (a) AS (SELECT 1)\nINSERT INTO t (a)\nSELECT a FROM x\nWITH y AS (SELECT 2 AS b)\nSELECT b FROM y",
       {"WITH x (a) AS (SELECT 1)\nINSERT INTO t (a)\nSELECT a FROM x", "WITH y AS (SELECT 2 AS b)\nSELECT b FROM y"},
       {"WITH x (a) AS (SELECT 1)\nINSERT INTO t (a)\nSELECT a FROM x\nWITH y AS (SELECT 2 AS b)\nSELECT b FROM y"}},
      {"UPDATE t SET a = 1\nWITH [x y]\n(a)\nAS\n(SELECT 1)\nDELETE FROM t WHERE a IN (SELECT a FROM [x y])",
       {"UPDATE t SET a = 1", "WITH [x y]\n(a)\nAS\n(SELECT 1)\nDELETE FROM t WHERE a IN (SELECT a FROM [x y])"},
       {"UPDATE t SET a = 1\nWITH [x y]\n(a)\nAS\n(SELECT 1)\nDELETE FROM t WHERE a IN (SELECT a FROM [x y])"}},
      {"SELECT 1\nGO\nIF 1 = 1 PRINT 'x'", {"SELECT 1", "GO", "IF 1 = 1 PRINT 'x'"}, {"SELECT 1", "GO", "IF 1 = 1 PRINT 'x'"}},
      {"SELECT a FROM t UNION\nGO\nSELECT 2", {"SELECT a FROM t UNION", "GO", "SELECT 2"},
       {"SELECT a FROM t UNION", "GO", "SELECT 2"}},
      // WITH as a table hint or an option of the statement before it.
      {"SELECT a FROM t\nWITH (NOLOCK)\nWHERE a = 1", {"SELECT a FROM t\nWITH (NOLOCK)\nWHERE a = 1"},
       {"SELECT a FROM t\nWITH (NOLOCK)\nWHERE a = 1"}},
      {"SELECT a, count(*) FROM t GROUP BY a\nWITH ROLLUP", {"SELECT a, count(*) FROM t GROUP BY a\nWITH ROLLUP"},
       {"SELECT a, count(*) FROM t GROUP BY a\nWITH ROLLUP"}},
      {"CREATE INDEX i ON t (a)\nWITH (FILLFACTOR = 80)", {"CREATE INDEX i ON t (a)\nWITH (FILLFACTOR = 80)"},
       {"CREATE INDEX i ON t (a)\nWITH (FILLFACTOR = 80)"}},
      {"ALTER TABLE t\nWITH CHECK ADD CONSTRAINT c CHECK (a > 0)", {"ALTER TABLE t\nWITH CHECK ADD CONSTRAINT c CHECK (a > 0)"},
       {"ALTER TABLE t\nWITH CHECK ADD CONSTRAINT c CHECK (a > 0)"}},
      {"CREATE VIEW v\nWITH SCHEMABINDING\nAS SELECT a FROM t", {"CREATE VIEW v\nWITH SCHEMABINDING\nAS SELECT a FROM t"},
       {"CREATE VIEW v\nWITH SCHEMABINDING\nAS SELECT a FROM t"}},
      {"CREATE PROCEDURE p\nWITH EXECUTE AS CALLER\nAS SELECT 1", {"CREATE PROCEDURE p\nWITH EXECUTE AS CALLER\nAS SELECT 1"},
       {"CREATE PROCEDURE p\nWITH EXECUTE AS CALLER\nAS SELECT 1"}},
  };
  for (const Case& c : cases) {
    // Both pairs must have the same type for the braced list to be iterated, so each one couples
    // the mode with a QStringList.
    for (const auto& [ends, expected] : {std::pair{sql::StatementEnds::SemicolonOrNewLine, c.byLines},
                                         std::pair{sql::StatementEnds::Semicolon, c.bySemicolons}}) {
      // The suffix tells which mode failed, as both report the same batch text.
      EXPECT_EQ(statementsOf(QString::fromUtf8(c.batch), ends), expected) << c.batch << (ends == sql::StatementEnds::Semicolon ? " (semicolons)" : " (lines)");
    }
  }
}

// A script whose every statement ends with ";" is split there only, wherever its lines break.
TEST(SqlBatch, AScriptSplitsOnlyAtItsSemicolonsAndGoLines) {
  // The first script would be cut before DELETE if line breaks counted; here UPDATE and DELETE
  // stay together up to the first ";". Semicolons inside a string or a "--" comment do not count,
  // and the one that closes a statement is not part of its text. GO still counts with a comment
  // behind it, but not as a column name within a line.
  struct Case {
    const char* script;
    QStringList statements;
  } cases[] = {
      {"UPDATE t\nSET a = 1\nDELETE FROM u;\nSELECT 1;", {"UPDATE t\nSET a = 1\nDELETE FROM u", "SELECT 1"}},
      {"INSERT INTO t VALUES ('a;\nSELECT') -- b; c\n;SELECT 2", {"INSERT INTO t VALUES ('a;\nSELECT') -- b; c", "SELECT 2"}},
      {"SELECT 1\nGO\nSELECT 2\nGO -- Ende\nSELECT go FROM t;", {"SELECT 1", "GO", "SELECT 2", "GO -- Ende", "SELECT go FROM t"}},
      {"CREATE TRIGGER tr AFTER UPDATE ON t BEGIN\nUPDATE t SET a = 1;\nEND;\nSELECT 1;",
       {"CREATE TRIGGER tr AFTER UPDATE ON t BEGIN\nUPDATE t SET a = 1;\nEND", "SELECT 1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statementsOf(QString::fromUtf8(c.script), sql::StatementEnds::Semicolon), c.statements) << c.script;
  }
}

// SQL Server runs "SELECT 1 DELETE FROM t" as two statements: one-statement mode looks beyond
// ";" and line breaks, at every word that begins a statement of its own.
TEST(SqlBatch, OneStatementModeKnowsWhatBelongsToTheStatement) {
  // The true cases hold words that could begin a statement but belong to the one around them:
  // SELECT after UNION ALL, INSERT INTO or a WITH list, REPLACE as a function, DELETE and UPDATE
  // in a foreign key's ON clauses. A closing ";" or a last GO line does not make a second
  // statement. The false cases put a further statement behind a complete one, mostly without any
  // separator.
  struct Case {
    const char* sql;
    bool one;
  } cases[] = {
      {"SELECT a FROM t WHERE b IN (SELECT c FROM u) ORDER BY a", true},
      {"SELECT a FROM t UNION ALL SELECT b FROM u;", true},
      {"INSERT INTO t (a) SELECT b FROM u", true},
      {"INSERT INTO t (a) VALUES (1)", true},
      {"UPDATE t SET a = 1 FROM t WITH (NOLOCK) WHERE b = 2", true},
      {"WITH x AS (SELECT 1 AS a) SELECT a FROM x", true},
      {"DELETE FROM t WHERE a = 'x; DROP TABLE t'", true},
      {"SELECT REPLACE(a, 'x', 'y') FROM t -- DELETE FROM t", true},
      {"SELECT TOP 5 WITH TIES a FROM t ORDER BY a", true},
      {"CREATE VIEW v AS SELECT a FROM t", true},
      {"ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES u (b) ON DELETE CASCADE ON UPDATE SET NULL", true},
      {"SELECT 1\r\nGO", true},
      {"SELECT 1; SELECT 2", false},
      {"SELECT 1\nDELETE FROM t", false},
      {"SELECT a FROM t DELETE FROM t", false},
      {"SELECT 1 EXEC('DROP TABLE t')", false},
      {"UPDATE t SET a = 1 SELECT * FROM t", false},
      {"INSERT INTO t (a) VALUES (1) SELECT 2", false},
      {"SET NOCOUNT ON SELECT 1", false},
      {"DECLARE @a int SET @a = 1", false},
      {"WITH x AS (SELECT 1 AS a) SELECT a FROM x DROP TABLE t", false},
      {"SELECT a FROM t WHERE a = 1 WAITFOR DELAY '00:01'", false},
  };
  for (const Case& c : cases) {
    // The answer is the reason for refusing, and empty text means the SQL is one statement. A
    // failing case prints that reason.
    const QString why = sql::whyNotOneStatement(QString::fromUtf8(c.sql));
    EXPECT_EQ(why.isEmpty(), c.one) << c.sql << ": " << why.toStdString();
  }
}

// Gives each test a table t with the two rows 1 and 2, so that rows() shows whether any DELETE got
// through.
class OneStatementMode : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // Two statements in one execute() call, separated only by the line break: ordinary execution
    // splits batches, which one-statement mode refuses to do.
    db.execute(QStringLiteral("CREATE TABLE t (a int)\nINSERT INTO t VALUES (1), (2)"));
  }
  int rows() { return scalar(QStringLiteral("SELECT count(*) FROM t")).toInt32(); }
};

TEST_P(OneStatementMode, ASecondStatementIsRefusedBeforeAnythingRuns) {
  QString message;
  // The first DELETE is valid on its own. Had it run before the check, one row would be left, and
  // with the second none, so the count of 2 further down proves the whole text was looked at
  // first.
  EXPECT_EQ(errorOf([&] { db.executeOneStatement(QStringLiteral("DELETE FROM t WHERE a = 1; DELETE FROM t")); },
                    &message),
            errors::kInvalidOperation);
  // The wording is part of what is tested, so changing the German message means changing it here
  // too.
  EXPECT_TRUE(message.contains(QLatin1String("mehr als eine Anweisung"))) << message.toStdString();
  // Opening a recordset is checked in the same way, here with no ";" between the two statements.
  EXPECT_EQ(errorOf([&] { db.openOneStatement(QStringLiteral("SELECT a FROM t DELETE FROM t")); }),
            errors::kInvalidOperation);
  EXPECT_EQ(rows(), 2);

  // One statement with a closing ";" passes, and its parameter is bound as usual.
  Recordset rs = db.openOneStatement(QStringLiteral("SELECT a FROM t WHERE a = ? ORDER BY a;"), {Variant(2)});
  EXPECT_EQ(rs.value(0), Variant(2));
  // The result is the number of rows deleted, 1 of the 2.
  EXPECT_EQ(db.executeOneStatement(QStringLiteral("DELETE FROM t WHERE a = ?"), {Variant(1)}), 1);
  EXPECT_EQ(rows(), 1);
}

// Only the tests that need a database run once per road; the splitting tests above are plain TESTs
// and run once.
INSTANTIATE_TEST_SUITE_P(Backends, OneStatementMode, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
