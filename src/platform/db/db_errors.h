#pragma once

#include <QString>

#include "platform/values/error.h"

namespace zamo::db {

// Error numbers of the database layer itself. Errors of a backend carry the backend's own number
// (SQLite's result code, the native error of the ODBC driver or server) and its message.
namespace errors {
// Opening a connection failed; the description is the backend's message.
inline constexpr int kConnectionFailed = -2147467259;
// A text is longer than its column's declared width (as SQL Server refuses it).
inline constexpr int kTruncated = -2147217833;
// The row an update or delete addresses is no longer there.
inline constexpr int kRowNotFound = -2147217864;
// Commit or rollback without an open transaction.
inline constexpr int kNoTransaction = -2147168242;
// Field access on EOF, BOF or a deleted row.
inline constexpr int kNoCurrentRecord = 3021;
// No field of that name or position.
inline constexpr int kItemNotFound = 3265;
// An edit on a read-only set, a field that maps to no table column, or a table without a key.
inline constexpr int kNotUpdatable = 3251;
// An operation on a closed connection or record set.
inline constexpr int kClosed = 3704;
// A second BeginTrans while a transaction is open, a parameter count that does not fit, or SQL text
// with more than one statement where one is required.
inline constexpr int kInvalidOperation = 3219;
// T-SQL that the translation for SQLite knows it cannot run as SQL Server would (an unknown date
// part, a CONVERT to a type it does not convert to): SQLite's number for a statement it refuses.
inline constexpr int kNotTranslated = 1;
}  // namespace errors

// A failed statement: number and description as the backend reported them, plus the SQL text
// that was sent, for the log lines that want to show it.
class DatabaseError : public Error {
 public:
  DatabaseError(int number, QString description, QString sql)
      : Error(number, std::move(description)), m_sql(std::move(sql)) {}

  const QString& sql() const noexcept { return m_sql; }

 private:
  QString m_sql;
};

}  // namespace zamo::db
