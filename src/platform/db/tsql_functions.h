#pragma once

struct sqlite3;

namespace zamo::db {

// Registers the T-SQL functions the system's SQL and its users' SQL call, on one SQLite
// connection. Names that SQLite reserves, and T-SQL forms SQLite cannot parse, reach them through
// the translation (tsql_translator.h):
//   zamo_isnull(a, b)        IsNull: a unless it is NULL, else b
//   getdate()                the local date and time as 'yyyy-MM-dd HH:mm:ss'
//   len(s)                   characters of s without its trailing blanks
//   zamo_left(s, n), zamo_right(s, n)   the first or last n characters
//   charindex(find, s[, start])          1-based position of find in s ignoring letter case, 0 if absent
//   lower(s), upper(s)       letter case changed character by character over all of Unicode
//                            ("ß" stays "ß", as SQL Server keeps it)
//   like(pattern, s[, escape])           LIKE as SQL Server's case-insensitive collation matches:
//                            letter case ignored beyond ASCII, "%", "_", [abc], [a-z], [^abc]
//                            (so "[%]" is a literal percent), and an ESCAPE character
//   zamo_add(a, b), zamo_subtract(a, b)  "+" and "-": texts concatenate, numbers add, a numeric
//                            text counts as its number, a date text and a number of days give a
//                            date; a text that is no number fails the statement
//   zamo_convert(type, value[, style])   CONVERT and CAST (tsql_convert_type.h names the types),
//                            with SQL Server's date styles (104 dd.mm.yyyy, 120, 121, 112, 108, ...)
//   year(d), month(d), day(d)            parts of a date
//   zamo_dateadd(part, n, d), zamo_datediff(part, a, b), zamo_datepart(part, d)
//                            DATEADD, DATEDIFF and DATEPART, the part as a text ('day', 'mm', ...);
//                            weeks begin on Sunday (SQL Server's DATEFIRST 7)
// A date is a text as the embedded database holds it ('yyyy-MM-dd HH:mm:ss', 'yyyy-MM-dd'); the
// date functions also read 'yyyyMMdd' and numbers of days since 1900-01-01. NULL arguments give
// NULL. Wrong arguments fail the statement with SQL Server's message (a negative length, a text
// that names no date, an unknown date part, a number that does not fit). Returns SQLite's result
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
