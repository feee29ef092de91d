#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zamo::db {

// The SQL spelling a connection understands: the ERP's SQL Server in production, SQLite for the
// embedded database.
enum class Dialect { SqlServer, Sqlite };

// A date and time as a literal of the dialect, to the second. SQL Server gets the unseparated
// form that no language or date-format setting reinterprets ('20240131 13:45:00'); SQLite gets
// the text form its date columns hold ('2024-01-31 13:45:00').
QString sqlDateLiteral(const QDateTime& value, Dialect dialect);

// What the system's own SQL must spell per backend. Everything else is written in T-SQL, which
// SQLite connections translate.
class SqlDialect {
 public:
  explicit SqlDialect(Dialect dialect) : m_dialect(dialect) {}

  Dialect kind() const { return m_dialect; }

  // Text expressions joined: "a + b" on SQL Server, "a || b" on SQLite. The parts must be texts
  // (on SQL Server "+" adds numbers); a NULL part makes the result NULL on both.
  QString concat(const QStringList& parts) const;

  QString dateLiteral(const QDateTime& value) const { return sqlDateLiteral(value, m_dialect); }

  // A value that shall match only itself inside a LIKE pattern: "%", "_", "[" and the escape
  // character are escaped. The pattern needs likeEscapeClause() behind it:
  //   "Name LIKE " + sqlText(d.likeEscape(value) + "%") + d.likeEscapeClause()
  QString likeEscape(const QString& value) const;
  QString likeEscapeClause() const { return QStringLiteral(" ESCAPE '\\'"); }

  // A table or column name as a delimited identifier, so that a name from outside can only ever
  // name a table or column: [name] with "]" doubled on SQL Server, "name" with '"' doubled on
  // SQLite (whose brackets cannot hold a "]").
  QString quoteName(const QString& name) const;

 private:
  Dialect m_dialect;
};

}  // namespace zamo::db
