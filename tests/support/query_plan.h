#pragma once

// What SQLite plans for a query, read so that a test can say "an index serves it" without
// relying on the planner's wording, which changes between SQLite versions.

#include <QList>
#include <QStringList>

#include "platform/db/connection.h"

namespace zamo::test {

// The steps of SQLite's plan for the query (EXPLAIN QUERY PLAN), one text each. The query is
// T-SQL, translated as every query is.
inline QStringList queryPlan(db::Connection& connection, const QString& sql, const QList<Variant>& parameters = {}) {
  db::Recordset plan = connection.openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, parameters);
  QStringList steps;
  for (; !plan.isEOF(); plan.moveNext()) steps << plan.value(QStringLiteral("detail")).toText();
  return steps;
}

// The indexes of the table that hold the column.
inline QStringList indexesOn(db::Connection& connection, const QString& table, const QString& column) {
  db::Recordset rs = connection.openRecordset(
      QStringLiteral("SELECT l.name FROM pragma_index_list(?) l, pragma_index_info(l.name) i WHERE i.name = ? "
                     "COLLATE NOCASE"),
      {Variant(table), Variant(column)});
  QStringList names;
  for (; !rs.isEOF(); rs.moveNext()) names << rs.value(0).toText();
  return names;
}

// The steps that read the table, and how many of them name one of the indexes. The plan names a
// table by its alias where the query gives it one: pass that as the table then.
struct TableReads {
  int steps = 0;
  int byIndex = 0;
};

inline TableReads tableReads(const QStringList& plan, const QString& table, const QStringList& indexes) {
  TableReads reads;
  for (const QString& step : plan) {
    if (!step.split(u' ').contains(table, Qt::CaseInsensitive)) continue;
    ++reads.steps;
    for (const QString& index : indexes) {
      if (step.split(u' ').contains(index, Qt::CaseInsensitive)) {
        ++reads.byIndex;
        break;
      }
    }
  }
  return reads;
}

}  // namespace zamo::test
