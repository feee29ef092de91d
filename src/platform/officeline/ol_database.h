#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/values/variant.h"

namespace zamo::ol {

// ADO's cursor kinds, as callers pass them. Every record set is buffered, so the kind changes
// nothing but is accepted as the ERP accepts it.
inline constexpr int kOpenForwardOnly = 0;
inline constexpr int kOpenKeyset = 1;
inline constexpr int kOpenDynamic = 2;
inline constexpr int kOpenStatic = 3;
// ADO's lock kinds: 1 read-only, 2 to 4 updatable.
inline constexpr int kLockReadOnly = 1;
inline constexpr int kLockPessimistic = 2;
inline constexpr int kLockOptimistic = 3;
inline constexpr int kLockBatchOptimistic = 4;

// The ERP's database object: one database of the catalogue (a company database or the system
// database), reached through the database layer. SQL is T-SQL; on SQLite the layer translates
// it. Every failure of the database raises zamo::Error (db::DatabaseError with the SQL text).
//
// Copies share one connection, which stays open as long as any copy or record set of it lives.
class OLDatabase {
 public:
  // identity: what tells this database apart from every other one in the process (the resolved
  // connection text).
  OLDatabase(QString name, db::Connection connection, QString identity)
      : m_name(std::move(name)), m_connection(std::move(connection)), m_identity(std::move(identity)) {}

  // The catalogue name of the database.
  const QString& name() const { return m_name; }
  const QString& identity() const { return m_identity; }
  db::Connection& connection() { return m_connection; }

  // A record set over sql: read-only for lock kind 1, updatable for 2 to 4 (updatable only where
  // the database layer allows it: a single-table SELECT). Another lock kind or a cursor kind
  // outside 0 to 3 raises errors::kInvalidArgument. Values from outside belong in parameters.
  db::Recordset openRecordset(const QString& sql, int cursorType = kOpenStatic, int lockType = kLockReadOnly);
  db::Recordset openRecordset(const QString& sql, const QList<Variant>& parameters, int cursorType, int lockType);

  // The column of the first row of "SELECT TOP 1 column FROM table WHERE filter" (no WHERE for
  // an empty filter): the caller writes filter as SQL text, values quoted. Empty when no row
  // matches; Null when the row holds NULL. No order is asked for.
  Variant singleValue(const QString& column, const QString& table, const QString& filter);

  // Runs a statement (or batch) that returns no rows; returns the rows it changed.
  std::int64_t execute(const QString& sql, const QList<Variant>& parameters = {});

  // The number of rows of table that meet filter (all rows for an empty filter).
  std::int32_t count(const QString& table, const QString& filter);

  void beginTrans() { m_connection.beginTrans(); }
  void commitTrans() { m_connection.commitTrans(); }
  void rollback() { m_connection.rollback(); }

 private:
  QString m_name;
  db::Connection m_connection;
  QString m_identity;
};

}  // namespace zamo::ol
