/*
 * Collects rows as one flat list of values and writes them with multi-row INSERT statements. add()
 * checks each row's width, flush() cuts the list into portions and send() builds one statement per
 * portion.
 */
#include "platform/db/row_batch.h"

#include <algorithm>

#include "platform/db/connection.h"
#include "platform/db/db_errors.h"

namespace zamo::db {
namespace {

// What SQL Server accepts in one INSERT ... VALUES: 1,000 rows, and 2,100 parameters per
// request (a few kept free).
constexpr qsizetype kMaxRows = 1000;
constexpr qsizetype kMaxParameters = 2000;

}  // namespace

RowBatch::RowBatch(Connection& connection, const QString& table, const QStringList& columns)
    : m_connection(connection), m_table(table), m_columns(columns) {
  // An empty list would make pending() and flush() divide by zero; more columns than
  // kMaxParameters would give zero rows per statement, and the loop in flush() would never
  // advance.
  if (m_columns.isEmpty() || m_columns.size() > kMaxParameters) {
    throw Error(errors::kInvalidOperation, QStringLiteral("Ungültige Spaltenliste für %1").arg(table));
  }
}

void RowBatch::add(const QList<Variant>& values) {
  if (values.size() != m_columns.size()) {
    throw Error(errors::kInvalidOperation, QStringLiteral("%1 Werte für %2 Spalten von %3")
                                               .arg(values.size())
                                               .arg(m_columns.size())
                                               .arg(m_table));
  }
  m_values += values;
}

void RowBatch::flush() {
  const qsizetype rows = pending();
  // With 7 columns, 2000 / 7 gives 285 rows, so 600 rows go out as 285, 285 and 30.
  const qsizetype perStatement = std::min(kMaxRows, kMaxParameters / m_columns.size());
  try {
    for (qsizetype first = 0; first < rows; first += perStatement) send(first, std::min(perStatement, rows - first));
  } catch (...) {
    // Dropped on failure too, so a later flush() does not send rows again that were already
    // written.
    m_values.clear();
    throw;
  }
  m_values.clear();
}

void RowBatch::send(qsizetype firstRow, qsizetype rows) {
  const qsizetype width = m_columns.size();
  QStringList marks(width, QStringLiteral("?"));
  const QString row = u'(' + marks.join(QStringLiteral(", ")) + u')';
  QStringList tuples(rows, row);
  // Names enter the statement unquoted, exactly as the caller gave them.
  m_connection.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                           .arg(m_table, m_columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))),
                       m_values.mid(firstRow * width, rows * width));
}

}  // namespace zamo::db
