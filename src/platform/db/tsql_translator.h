#pragma once

#include <QString>
#include <vector>

namespace zamo::db {

// One statement of a batch in SQLite's dialect.
struct TranslatedStatement {
  QString sql;
  int parameters = 0;          // "?" markers in it, in the order they stand in the batch
  bool changesSchema = false;  // CREATE, ALTER or DROP
};

// Splits a batch of T-SQL into statements and rewrites each one for SQLite.
//
// Statements end at ";" and at a line break after which a new statement begins (a line that
// starts with SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, DROP, SET, ... and cannot continue
// the statement before it), as the system's own update scripts join their statements with CR LF.
// A line holding only GO ends a statement too.
//
// The rewriting works on tokens, so literals, quoted names and comments are never touched
// (comments are dropped):
// - SELECT [DISTINCT] TOP n ... becomes ... LIMIT n at the end of that SELECT;
// - table hints WITH (NOLOCK), WITH(ReadUncommitted), (NOLOCK) and index options WITH (...) go;
// - DELETE [t] WHERE ... becomes DELETE FROM [t] WHERE ...;
// - the owner prefixes dbo. and dba. (bracketed or not) go; N'..' becomes '..';
// - CLUSTERED, NONCLUSTERED, ON [PRIMARY], TEXTIMAGE_ON [...], WITH NOCHECK go;
// - SET QUOTED_IDENTIFIER, SET NOCOUNT and the other session options become no statement;
// - calls of IsNull, Left and Right (SQLite keywords) become zamo_isnull, zamo_left, zamo_right;
// - column definitions of CREATE TABLE and ALTER TABLE ... ADD get plain type names
//   ("[varchar] (250)" -> "varchar(250)", "(max)" -> text/ntext/image), text columns
//   COLLATE NOCASE (as SQL Server compares) unless a collation is given, char-type columns a
//   CHECK on their width unless a CHECK is given, and timestamp columns a default value.
// Whatever the rewriting does not know stays as written, so SQLite reports it.
std::vector<TranslatedStatement> translateToSqlite(const QString& tsql);

}  // namespace zamo::db
