#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zamo {

// Data configuration files: the text files that describe the query of one export profile, one
// line each for a column, a filter or a whole statement. The customer, order-status and article
// exports read them; each export's own builder decides what its line kinds make of the query.
//
// A file is 8-bit text (Windows-1252), lines ended by CR LF or LF. Lines are used as written,
// never trimmed; only the comment test looks past blanks.

// The lines of the file, without their line ends; nothing when the file is missing or cannot be
// read. An empty file gives an empty list (the builders count that as a failure).
std::optional<QStringList> readDataConfigLines(const QString& path);

// A comment line: empty after trimming blanks, or ";" as its very first character (a ";" behind
// blanks does not make a comment).
bool isDataConfigComment(const QString& line);

// Whether the line's first characters, in upper case, are `keyword` (which is given in upper
// case): "SELECT" for the line that makes a file a free SELECT, "WHERE" for the filter line.
bool lineStartsWith(const QString& line, const QString& keyword);

// One column line turned into its select item.
struct DataConfigColumn {
  // The table the column belongs to, "[" and "]" removed: the text before the first "."; for an
  // expression line (first character "(") the text from its first "KHK" (exact case) to the first
  // "." at or behind it.
  QString table;
  // The select item: the line, "$" and the table when the line in upper case holds " AS "; else
  // the line, " AS ", the text behind the "." that ended the table, "$" and the table. The writers
  // take the part of the alias before the first "$" as the column's name and the part behind it
  // as its table.
  QString item;
};

// The select item of a column line; nothing for a line without "." and for an expression line
// without "KHK" or without a "." at or behind it.
std::optional<DataConfigColumn> dataConfigColumn(const QString& line);

// The column's name of an alias as the column-mode writers use it: the part before the first "$"
// (the whole alias when it has none).
QString dataColumnName(const QString& alias);
// The column's table of an alias: the part behind the first "$"; empty when it has none.
QString dataColumnTable(const QString& alias);

// Whether the upper-cased path of a data configuration file holds the option ("ARCHIV",
// "NOHEADER"); folders count as well as the file's name.
bool dataConfigOption(const QString& dataConfigPath, const QString& option);

}  // namespace zamo
