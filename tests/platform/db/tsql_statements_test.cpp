// T-SQL as users write it in their SQL files, run on the embedded database on both roads, each
// statement with the result SQL Server gives for it. docs/tsql-on-sqlite.md shows the same table.
#include "db_test_support.h"
#include "platform/db/db_errors.h"
#include "tsql_cases.h"

namespace zamo::db::test {
namespace {

enum class Mode {
  Query,         // the first value of the query
  Execute,       // run, then the first value of the probe
  OneStatement,  // run in one-statement mode
};

struct StatementCase {
  Mode mode;
  const char* tsql;
  // SQL Server's result: the first value ("NULL" for NULL), or the start of its error message.
  const char* sqlServer;
  bool fails = false;
  const char* probe = nullptr;
  int rows = -1;  // the rows of a query, where they tell more than its first value
};

const StatementCase kStatements[] = {
    // "+" between texts concatenates; NULL makes NULL; literals and comments stay as written.
    {Mode::Query, "SELECT Name1 + ' ' + Ort FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10", "MÜLLER Köln"},
    {Mode::Query, "SELECT 'Nr. ' + Name1 + '/' + Ort FROM KHKAdressen WHERE Adresse = 13", "Nr. 1000/Bonn"},
    {Mode::Query, "SELECT Name1 + Ort FROM KHKAdressen WHERE Adresse = 11", "NULL"},
    {Mode::Query, "SELECT IsNull(Ort, '-') + '/' + Name1 FROM KHKAdressen WHERE Adresse = 11", "-/müllerin"},
    {Mode::Query, "SELECT '1' + '2'", "12"},
    {Mode::Query, "SELECT 'a + b' /* + 1 */ + [Name1] FROM KHKAdressen WHERE Adresse = 13", "a + b1000"},
    {Mode::Query,
     "SELECT CASE WHEN Ort IS NULL THEN 'ohne' ELSE 'in ' + Ort END + '!' FROM KHKAdressen WHERE Adresse = 11",
     "ohne!"},
    {Mode::Query, "SELECT count(*) FROM KHKAdressen WHERE Name1 + '/' + Ort = '1000/BONN'", "1"},
    // Numbers still add, with SQL Server's precedence; a numeric text counts as its number.
    {Mode::Query, "SELECT Adresse + 1 FROM KHKAdressen WHERE Mandant = 2", "11"},
    {Mode::Query, "SELECT 2 + 3 * 4", "14"},
    {Mode::Query, "SELECT (2 + 3) * 4", "20"},
    {Mode::Query, "SELECT 10 - 2 - 3", "5"},
    {Mode::Query, "SELECT 10 - (2 - 3)", "11"},
    {Mode::Query, "SELECT -Adresse + 20 FROM KHKAdressen WHERE Mandant = 2", "10"},
    {Mode::Query, "SELECT 6 & 3 + 1", "3"},
    {Mode::Query, "SELECT '1' + 2", "3"},
    {Mode::Query, "SELECT 1.5 + '2'", "3.5"},
    {Mode::Query, "SELECT Name1 + 1 FROM KHKAdressen WHERE Adresse = 13", "1001"},
    {Mode::Query, "SELECT 'a' + 1", "Conversion failed when converting the varchar value 'a' to data type int.", true},
    {Mode::Query, "SELECT Name1 + 1 FROM KHKAdressen WHERE Adresse = 12",
     "Conversion failed when converting the varchar value '100%' to data type int.", true},
    // CONVERT and CAST.
    {Mode::Query, "SELECT CONVERT(varchar(10), Angelegt, 104) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "31.01.2024"},
    {Mode::Query, "SELECT CONVERT(varchar(19), Angelegt, 120) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "2024-01-31 13:45:00"},
    {Mode::Query, "SELECT CONVERT(varchar(23), Angelegt, 121) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "2024-01-31 13:45:00.000"},
    {Mode::Query, "SELECT CONVERT(varchar(8), Angelegt, 112) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "20240131"},
    {Mode::Query, "SELECT CONVERT(varchar(8), Angelegt, 108) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "13:45:00"},
    {Mode::Query, "SELECT CONVERT(varchar(20), Angelegt) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "Jan 31 2024  1:45PM"},
    {Mode::Query, "SELECT CONVERT(datetime, '31.01.2024', 104)", "2024-01-31 00:00:00"},
    {Mode::Query, "SELECT CAST(Name1 AS varchar(3)) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10", "MÜL"},
    {Mode::Query, "SELECT CAST(12345 AS varchar(3))", "*"},
    {Mode::Query, "SELECT CAST('ab' AS char(4)) + '|'", "ab  |"},
    {Mode::Query, "SELECT CAST('12' AS int) + 1", "13"},
    {Mode::Query, "SELECT CAST(2.345 AS decimal(10,2))", "2.35"},
    {Mode::Query, "SELECT CONVERT(int, 3.9)", "3"},
    {Mode::Query,
     "SELECT CAST(Adresse AS varchar(10)) + '-' + CAST(Mandant AS varchar(10)) FROM KHKAdressen WHERE Adresse = 12",
     "12-1"},
    {Mode::Query, "SELECT CAST('abc' AS int)", "Conversion failed when converting the varchar value 'abc' to data type int.",
     true},
    {Mode::Query, "SELECT CAST('1.5' AS int)", "Conversion failed when converting the varchar value '1.5' to data type int.",
     true},
    // Date functions; weeks begin on Sunday (DATEFIRST 7).
    {Mode::Query, "SELECT DATEADD(day, 1, Angelegt) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "2024-02-01 13:45:00"},
    {Mode::Query, "SELECT DATEADD(mm, 1, Angelegt) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "2024-02-29 13:45:00"},
    {Mode::Query, "SELECT DATEADD(hour, -14, Angelegt) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "2024-01-30 23:45:00"},
    {Mode::Query, "SELECT Angelegt + 1 FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10", "2024-02-01 13:45:00"},
    {Mode::Query, "SELECT DATEDIFF(day, '2024-01-31', '2024-03-01')", "30"},
    {Mode::Query, "SELECT DATEDIFF(month, '20240131', '20240201')", "1"},
    {Mode::Query, "SELECT DATEDIFF(year, '2023-12-31 23:59:59', '2024-01-01')", "1"},
    {Mode::Query, "SELECT DATEDIFF(hour, '2024-01-31 13:59', '2024-01-31 14:01')", "1"},
    {Mode::Query, "SELECT DATEDIFF(week, '2024-01-06', '2024-01-07')", "1"},
    {Mode::Query, "SELECT DATEDIFF(day, GetDate() - 1, GetDate())", "1"},
    {Mode::Query, "SELECT DATEPART(weekday, '2024-01-31')", "4"},
    {Mode::Query, "SELECT DATEPART(week, '2024-01-07')", "2"},
    {Mode::Query, "SELECT DATEPART(iso_week, '2024-12-30')", "1"},
    {Mode::Query, "SELECT DATEPART(quarter, Angelegt) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10", "1"},
    {Mode::Query, "SELECT YEAR(Angelegt) * 100 + MONTH(Angelegt) FROM KHKAdressen WHERE Mandant = 1 AND Adresse = 10",
     "202401"},
    {Mode::Query, "SELECT count(*) FROM KHKAdressen WHERE Angelegt >= DATEADD(day, -1, '2024-01-31 14:00:00')", "1"},
    {Mode::Query, "SELECT YEAR('kein Datum')",
     "Conversion failed when converting date and/or time from character string.", true},
    // UPDATE with a join, by alias and by name, inner and outer.
    {Mode::Execute,
     "UPDATE a SET a.Ort = b.Ort FROM KHKAdressen a INNER JOIN KHKAdressen b ON b.Adresse = a.Adresse "
     "AND b.Mandant = 2 WHERE a.Mandant = 1",
     "2", false, "SELECT count(*) FROM KHKAdressen WHERE Ort = 'Ulm'"},
    {Mode::Execute,
     "UPDATE KHKAdressen SET Name1 = u.Name1 + '*' FROM KHKAdressen JOIN (SELECT 13 AS Nr, 'neu' AS Name1) u "
     "ON u.Nr = KHKAdressen.Adresse",
     "neu*", false, "SELECT Name1 FROM KHKAdressen WHERE Adresse = 13"},
    {Mode::Execute, "UPDATE KHKAdressen SET Ort = 'x' FROM KHKAdressen k WHERE k.Adresse = 12", "1", false,
     "SELECT count(*) FROM KHKAdressen WHERE Ort = 'x'"},
    {Mode::Execute,
     "UPDATE a SET Ort = IsNull(b.Ort, 'unbekannt') FROM KHKAdressen a LEFT JOIN KHKAdressen b ON b.Mandant = 2 "
     "AND b.Adresse = a.Adresse + 100 WHERE a.Mandant = 1",
     "4", false, "SELECT count(*) FROM KHKAdressen WHERE Ort = 'unbekannt'"},
    // TOP in each part of a UNION; the ORDER BY sorts the whole.
    {Mode::Query,
     "SELECT count(*) FROM (SELECT TOP 2 Adresse FROM KHKAdressen WHERE Mandant = 1 UNION ALL "
     "SELECT TOP 1 Adresse FROM KHKAdressen WHERE Mandant = 2) x",
     "3"},
    {Mode::Query,
     "SELECT Name1 FROM KHKAdressen WHERE Mandant = 1 UNION ALL SELECT TOP 1 Name1 FROM KHKAdressen WHERE Mandant = 2 "
     "ORDER BY 1",
     "100%", false, nullptr, 5},
    // A batch in one-statement mode: SQL Server would run both; the mode refuses the text.
    {Mode::OneStatement, "SELECT count(*) FROM KHKAdressen; DELETE FROM KHKAdressen", "mehr als eine Anweisung", true,
     "SELECT count(*) FROM KHKAdressen"},
};

// A value as the table writes it: numbers plainly, dates as 'yyyy-MM-dd HH:mm:ss', NULL as "NULL".
QString shown(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
      return QStringLiteral("NULL");
    case VarType::Double:
    case VarType::Currency:
      return QString::number(v.toDouble(), 'g', 15);
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
      return QString::number(v.toInt64());
    case VarType::Date:
      return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
      return v.toText();
  }
}

using StatementsOnSqlite = AddressesOnSqlite;

TEST_P(StatementsOnSqlite, GiveWhatSqlServerGives) {
  for (const StatementCase& c : kStatements) {
    SCOPED_TRACE(c.tsql);
    TransactionGuard undo(db);  // each statement sees the fixture rows
    const QString sql = QString::fromUtf8(c.tsql);
    QString message;
    Variant first;
    int rows = -1;
    const int error = errorOf(
        [&] {
          switch (c.mode) {
            case Mode::Query: {
              Recordset rs = db.openRecordset(sql);
              rows = rs.recordCount();
              first = rs.isEOF() ? Variant::null() : rs.value(0);
              return;
            }
            case Mode::Execute:
              db.execute(sql);
              break;
            case Mode::OneStatement:
              db.executeOneStatement(sql);
              break;
          }
          first = scalar(QString::fromUtf8(c.probe));
        },
        &message);
    if (c.fails) {
      EXPECT_NE(error, 0);
      EXPECT_TRUE(message.contains(QString::fromUtf8(c.sqlServer))) << message.toStdString();
      if (c.probe) {
        EXPECT_EQ(scalar(QString::fromUtf8(c.probe)).toInt32(), 5) << "nothing ran";
      }
      continue;
    }
    ASSERT_EQ(error, 0) << message.toStdString();
    EXPECT_EQ(shown(first), QString::fromUtf8(c.sqlServer));
    if (c.rows >= 0) {
      EXPECT_EQ(rows, c.rows);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StatementsOnSqlite, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
