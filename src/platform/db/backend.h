#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/db/column_type.h"
#include "platform/db/dialect.h"
#include "platform/db/row_buffer.h"
#include "platform/values/variant.h"

namespace zamo::db {

struct ColumnInfo {
  QString name;
  ColumnType type;
};

// The columns and every row of one query.
struct ResultSet {
  std::vector<ColumnInfo> columns;
  RowBuffer rows{1};
};

// One database connection of a backend. Statements arrive in the backend's own dialect, one at a
// time; every failure raises zamo::db::DatabaseError with the backend's number and message.
class Backend {
 public:
  virtual ~Backend() = default;

  virtual Dialect dialect() const = 0;
  // Runs a statement with its "?" parameters; returns the rows it changed (0 for DDL).
  virtual std::int64_t execute(const QString& sql, std::span<const Variant> parameters) = 0;
  // Runs a query and reads all its rows.
  virtual ResultSet query(const QString& sql, std::span<const Variant> parameters) = 0;
  // Whether query() gives the rows of an INSERT, UPDATE or DELETE ... RETURNING (SQLite's own
  // library does; its ODBC driver does not pass them on).
  virtual bool returnsWrittenRows() const { return false; }
  virtual void beginTransaction() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

// Adds one to statementCount() (connection.h); every backend calls it for each statement it sends.
void countStatement();

// path: a file name (created when missing) or ":memory:". Raises zamo::Error with
// errors::kConnectionFailed and SQLite's message when the file cannot be opened as a database.
std::unique_ptr<Backend> openSqliteBackend(const QString& path);

// An ODBC connection string. The dialect follows from the DBMS name the driver reports. An SQLite
// database reached through ODBC gets the T-SQL function module loaded (LoadExt) unless the
// connection string names one itself. Raises errors::kConnectionFailed with the driver's message.
std::unique_ptr<Backend> openOdbcBackend(const QString& connectionString);

// Helpers the backends share for filling a result.

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.fff]]" (also with "T") or "yyyyMMdd[ HH:mm[:ss]]" as
// milliseconds since 1970 of the naive date; false for anything else.
bool parseSqlDateTime(const char* text, std::size_t length, std::int64_t& msecs);
// A text cell of a column of that kind: dates parsed, everything else kept as text.
void storeTextCell(RowBuffer& rows, std::uint32_t row, int column, ValueKind kind, const char* utf8, std::size_t bytes);
// An integer cell of a column of that kind.
void storeIntegerCell(RowBuffer& rows, std::uint32_t row, int column, ValueKind kind, std::int64_t value);
// A real cell of a column of that kind.
void storeRealCell(RowBuffer& rows, std::uint32_t row, int column, ValueKind kind, double value);
// Gives expression columns (kind Unknown) the type their values show.
void resolveExpressionColumns(ResultSet& result);
// Bytes as "0x..." text, as SQL Server writes binary values.
QString hexText(const unsigned char* bytes, std::size_t length);

}  // namespace zamo::db
