#pragma once

#include <QString>
#include <vector>

#include "platform/db/sql_tokenizer.h"

namespace zamo::db {

// "column LIKE pattern" in a translated statement, where an index on the column can serve the
// literal prefix of the pattern. The connection adds the range for it (like_prefix_range.h) once
// it knows the column holds text and, for a "?", the pattern's value.
struct LikeSite {
  int open = 0;        // offset in the statement's sql where the column begins
  int close = 0;       // offset right behind the pattern (and its ESCAPE character)
  QString column;      // the column as the sql writes it ("a.[Name1]"; "LOWER(a.[Name1])" when folded)
  QString qualifier;   // the table or alias in front of the column, unquoted; may be empty
  QString name;        // the column's name, unquoted
  bool folded = false;  // the LIKE compares LOWER(column)
  int parameter = -1;  // the pattern's "?" among the statement's markers; -1 for a literal
  QString pattern;     // the literal pattern
  QString escape;      // the ESCAPE character; empty without one
  int markersBefore = 0;  // "?" markers of the sql in front of close
};

// A table a statement reads or writes, with its alias. A derived table ("(SELECT ...) x") has an
// empty table name: nothing is known of its columns.
struct TableRef {
  QString table;  // unquoted, without owner
  QString alias;  // unquoted; empty when there is none
};

// One statement of a batch in SQLite's dialect.
struct TranslatedStatement {
  QString sql;
  int parameters = 0;          // "?" markers in it, in the order they stand in the batch
  bool changesSchema = false;  // CREATE, ALTER or DROP
  // Why the statement cannot run on SQLite as SQL Server would run it; empty when it can. The
  // connection raises it before any statement of the batch runs.
  QString error;
  std::vector<LikeSite> likeSites;
  std::vector<TableRef> tables;  // filled where there are LIKE sites
};

// Splits a batch of T-SQL into statements (sql_batch.h) and rewrites each one for SQLite.
//
// The rewriting works on tokens, so literals, quoted names and comments are never touched
// (comments are dropped):
// - SELECT [DISTINCT] TOP n ... becomes ... LIMIT n at the end of that SELECT; in a part of a
//   UNION, EXCEPT or INTERSECT the part becomes SELECT * FROM (... LIMIT n);
// - table hints WITH (NOLOCK, INDEX(ix), ...), (NOLOCK) and index options WITH (PAD_INDEX = OFF,
//   ...) go when every entry is one SQLite has no use for;
// - DELETE [t] WHERE ... becomes DELETE FROM [t] WHERE ...;
// - UPDATE t SET ... FROM t JOIN u ON ... (and UPDATE a SET ... FROM t a JOIN ...) becomes
//   SQLite's UPDATE t AS a SET ... FROM u WHERE ..., the columns of SET lose their qualifier;
// - binary "+" and "-" become calls of zamo_add and zamo_subtract with SQL Server's precedence
//   ("*", "/" and "%" bind tighter; "+", "-", "&" and "|" go from left to right), so that texts
//   concatenate; CONVERT(type, value[, style]) and CAST(value AS type) become zamo_convert('type',
//   value[, style]), DATEADD, DATEDIFF and DATEPART zamo_dateadd('day', ...) and so on
//   (tsql_functions.h); not in table and index definitions, whose expressions SQLite keeps;
// - the owner prefixes dbo. and dba. (bracketed or not) go; N'..' becomes '..';
// - CLUSTERED, NONCLUSTERED, ON [PRIMARY], TEXTIMAGE_ON [...], WITH NOCHECK go;
// - SET QUOTED_IDENTIFIER, SET NOCOUNT and the other session options become no statement (SET
//   DATEFIRST only with SQL Server's default 7, which the date functions follow);
// - calls of IsNull, Left and Right (SQLite keywords) become zamo_isnull, zamo_left, zamo_right;
// - column definitions of CREATE TABLE and ALTER TABLE ... ADD get plain type names
//   ("[varchar] (250)" -> "varchar(250)", "(max)" -> text/ntext/image; a bracketed name that is
//   no plain word stays quoted), text columns COLLATE NOCASE (as SQL Server compares) unless a
//   collation is given, char-type columns a CHECK on their width unless a CHECK is given, and
//   timestamp columns a default value.
// Whatever the rewriting does not know stays as written, so SQLite reports it; what it knows it
// cannot run (an unknown date part, a CONVERT to xml) sets the statement's error.
std::vector<TranslatedStatement> translateToSqlite(const QString& tsql);

// One statement as splitBatch gives it, rewritten; its sql is empty when it has no effect on
// SQLite (a session option, GO, blanks).
TranslatedStatement translateStatement(const std::vector<sql::Token>& tokens);

}  // namespace zamo::db
