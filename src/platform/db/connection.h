#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/db/dialect.h"
#include "platform/db/recordset.h"
#include "platform/values/variant.h"

namespace zamo::db {

class ConnectionCore;

// A connection to the ERP's database or the embedded one. Every other part of the system reaches
// a database only through this class and Recordset.
//
// ADO names and theirs here:
//   Connection.Open "..."           Connection::open("sqlite:<path>") / open("odbc:<connection string>")
//   Connection.Execute sql          execute(sql, parameters)
//   Recordset.Open sql, cn, , lock  openRecordset(sql, parameters, lock)
//   BeginTrans / CommitTrans / RollbackTrans   beginTrans() / commitTrans() / rollback()
//   Close                           close()
//
// SQL is written in T-SQL. On SQLite (directly or through the SQLite ODBC driver) it is translated
// first (tsql_translator.h) and the T-SQL functions come from an extension (tsql_functions.h); on
// SQL Server it is sent as written. docs/tsql-on-sqlite.md says what runs on SQLite and what is
// refused. A statement the translation knows it cannot run as SQL Server would raises
// errors::kNotTranslated before any statement of the batch runs. On SQLite a LIKE on a text column
// whose pattern (written or bound) begins with literal characters gets the equivalent range beside
// it, so that an index on the column serves the search. Parameters are "?" markers with Variant values, in order;
// their number must match the markers, else errors::kInvalidOperation, as for SQL text holding a
// NUL character (the database would run only what stands before it). Dates travel as the
// database's date type on SQL Server and as 'yyyy-MM-dd HH:mm:ss' text on SQLite; Boolean true as
// -1, the ERP's true.
//
// Errors raise zamo::Error: a failed connection with errors::kConnectionFailed (negative) and the
// backend's message; a failed statement as DatabaseError with the backend's number (SQLite's
// result code, the driver's or server's native error) and message, plus the SQL text.
//
// Copies share one connection, as references to one ADO object do; it closes when the last copy
// and the last record set of it are gone, or at close().
class Connection {
 public:
  // A closed connection; every operation but open raises errors::kClosed.
  Connection();
  ~Connection();
  Connection(const Connection&);
  Connection& operator=(const Connection&);

  static Connection open(const QString& target);

  bool isOpen() const;
  // Closes for every copy; record sets keep their rows but can no longer write.
  void close();
  Dialect dialect() const;
  SqlDialect sqlDialect() const { return SqlDialect(dialect()); }

  // Runs a statement or a batch of them (separated by ";" or by line breaks, as the system's
  // update scripts are written); returns the rows they changed.
  std::int64_t execute(const QString& sql, const QList<Variant>& parameters = {});

  // Runs a query and reads all its rows at once. With a lock other than ReadOnly the set is
  // updatable when the query is a plain SELECT of one table with a primary key (or, on SQLite,
  // a rowid); otherwise edits raise errors::kNotUpdatable.
  Recordset openRecordset(const QString& sql, const QList<Variant>& parameters = {},
                          LockType lock = LockType::ReadOnly);

  // SQL that users write (data configuration files of the exports, the CSV SQL import's templates,
  // the HTTP requester's SQL function) goes through these two: they run exactly one statement.
  // SQL text that holds a second statement, behind ";", on a line of its own or even in the same
  // line ("SELECT 1 DELETE FROM t", which SQL Server runs as two), raises errors::kInvalidOperation
  // before anything runs, on every database (sql_batch.h, whyNotOneStatement). Otherwise they do
  // what execute and openRecordset do; those keep running the batches of the system's own scripts.
  std::int64_t executeOneStatement(const QString& sql, const QList<Variant>& parameters = {});
  Recordset openOneStatement(const QString& sql, const QList<Variant>& parameters = {},
                             LockType lock = LockType::ReadOnly);

  // One transaction at a time: a second beginTrans raises errors::kInvalidOperation, commit or
  // rollback without one errors::kNoTransaction.
  void beginTrans();
  void commitTrans();
  void rollback();
  bool inTransaction() const;
  // Whether openRecordset gives the rows of an INSERT, UPDATE or DELETE ... RETURNING: on an
  // SQLite database opened directly; false through ODBC (the SQLite driver does not pass them
  // on; SQL Server spells it OUTPUT). Raises errors::kClosed once closed.
  bool returnsWrittenRows() const;

 private:
  explicit Connection(std::shared_ptr<ConnectionCore> core);
  ConnectionCore& core() const;
  Recordset open(const QString& sql, const QList<Variant>& parameters, LockType lock, bool oneStatement);

  std::shared_ptr<ConnectionCore> m_core;
};

// The statements sent to a database by every connection of the process since it started: each
// statement of a batch, each query, the writes of record sets and the layer's own catalogue
// queries; on SQLite also BEGIN, COMMIT and ROLLBACK. For benchmarks and diagnostics; never reset.
std::uint64_t statementCount();

// Sees every statement text a connection of the process is given to execute or open (as written,
// before translation) with its parameters: how the tests read the plans of the statements a step
// really sends, and how a benchmark traces them. Empty (the default) for none.
using StatementObserver = std::function<void(const QString& sql, const QList<Variant>& parameters)>;
void setStatementObserver(StatementObserver observer);

// Rolls back a transaction it began unless commit() was called, so every way out of a scope
// (an exception among them) leaves the database as it was.
class TransactionGuard {
 public:
  explicit TransactionGuard(Connection& connection);
  ~TransactionGuard();
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;

  void commit();

 private:
  Connection& m_connection;
  bool m_done = false;
};

}  // namespace zamo::db
