#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/values/variant.h"

namespace zamo::db {

class Connection;

// New rows of one table, written together: rows added are kept and sent as INSERT statements of
// many rows each (one statement while they fit: at most 1,000 rows and 2,000 parameters, what SQL
// Server takes in one VALUES list), so a document of many positions costs a few statements
// instead of one per row. Rows are written in the order added.
//
// Nothing is written before flush(); rows still pending when the batch is destroyed are dropped,
// so a caller that fails half-way writes none of them (its transaction rolls back the rest). The
// connection must outlive the batch. Table and column names are the caller's own, not input.
class RowBatch {
 public:
  RowBatch(Connection& connection, const QString& table, const QStringList& columns);
  RowBatch(const RowBatch&) = delete;
  RowBatch& operator=(const RowBatch&) = delete;

  // One row: a value per column, in the columns' order; another count raises
  // errors::kInvalidOperation (a parameter count that does not fit).
  void add(const QList<Variant>& values);
  // Writes the pending rows; a failing statement raises the database's error, and the rows of
  // statements sent before it stay written (the caller's transaction decides).
  void flush();
  qsizetype pending() const { return m_values.size() / m_columns.size(); }

 private:
  void send(qsizetype firstRow, qsizetype rows);

  Connection& m_connection;
  QString m_table;
  QStringList m_columns;
  QList<Variant> m_values;
};

}  // namespace zamo::db
