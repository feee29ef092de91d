#pragma once

#include <QDateTime>
#include <QString>

namespace zamo::db {

// The SQL spelling a connection understands: the ERP's SQL Server in production, SQLite for the
// embedded database.
enum class Dialect { SqlServer, Sqlite };

// A date and time as a literal of the dialect, to the second. SQL Server gets the unseparated
// form that no language or date-format setting reinterprets ('20240131 13:45:00'); SQLite gets
// the text form its date columns hold ('2024-01-31 13:45:00').
QString sqlDateLiteral(const QDateTime& value, Dialect dialect);

}  // namespace zamo::db
