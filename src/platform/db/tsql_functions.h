#pragma once

struct sqlite3;

namespace zamo::db {

// Registers the T-SQL functions the system's SQL calls, on one SQLite connection:
//   zamo_isnull(a, b)        IsNull: a unless it is NULL, else b
//   getdate()                the local date and time as 'yyyy-MM-dd HH:mm:ss'
//   len(s)                   characters of s without its trailing blanks
//   zamo_left(s, n), zamo_right(s, n)   the first or last n characters
//   charindex(find, s[, start])          1-based position of find in s ignoring letter case, 0 if absent
//   year(d), month(d), day(d)            parts of a date text ('yyyy-MM-dd...' or 'yyyyMMdd...')
//   lower(s), upper(s)       letter case changed character by character over all of Unicode
//                            ("ß" stays "ß", as SQL Server keeps it)
//   like(pattern, s[, escape])           LIKE as SQL Server's case-insensitive collation matches:
//                            letter case ignored beyond ASCII, "%", "_", [abc], [a-z], [^abc]
//                            (so "[%]" is a literal percent), and an ESCAPE character
// NULL arguments give NULL. A negative length for zamo_left/zamo_right and a text that names no
// date for year/month/day fail the statement with SQL Server's message. Returns SQLite's result
// code. The same code is built into the loadable module that the SQLite ODBC driver loads.
int registerTsqlFunctions(sqlite3* db);

}  // namespace zamo::db

#include <QString>

namespace zamo::db {

// The loadable module that holds the same functions, for SQLite databases reached through the
// SQLite ODBC driver (which loads it from the LoadExt key of its connection string). By default
// it lies in the program's folder as kTsqlModuleFileName; tests and tools name another place.
inline constexpr const char* kTsqlModuleFileName = "zamo_tsql.so";
QString tsqlModulePath();
void setTsqlModulePath(const QString& path);

}  // namespace zamo::db
