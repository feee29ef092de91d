#pragma once

#include <QString>
#include <QStringView>
#include <vector>

#include "platform/db/sql_tokenizer.h"

namespace zamo::db::sql {

// Where the statements of a batch end besides ";".
enum class StatementEnds {
  // Also at a line break after which a new statement begins (a line that starts with SELECT,
  // INSERT, UPDATE, DELETE, CREATE, ALTER, DROP, SET, ..., or with WITH and a common table
  // expression, and cannot continue the statement before it), as the system's own update scripts
  // join their statements with CR LF.
  SemicolonOrNewLine,
  // Only at ";" and around a line holding only GO, wherever else the line breaks fall: a script
  // file whose every statement ends with ";".
  Semicolon,
};

// Splits the tokens of a batch into its statements, as T-SQL runs them one after the other.
// Statements end at ";" (outside literals, comments and brackets) and as `ends` says; in either
// way a line holding only GO is a statement of its own, ending the one before it. The body of a
// trigger (BEGIN ... END) stays with its CREATE TRIGGER. Every token goes into a statement but the
// separating ";"; a statement may hold only blanks and comments.
std::vector<std::vector<Token>> splitBatch(const std::vector<Token>& tokens,
                                           StatementEnds ends = StatementEnds::SemicolonOrNewLine);

// Why the SQL text is not exactly one statement; empty when it is one. SQL that users write and
// that must run as one statement (the HTTP requester's SQL function, ...) is checked with it
// before anything runs, on every database: besides the statements splitBatch finds, a word that
// begins a statement of its own stands in the same line ("SELECT 1 DELETE FROM t" is two
// statements on SQL Server), unless it belongs to the statement (SELECT behind UNION or in
// INSERT ... SELECT, SET of an UPDATE, the main statement behind WITH, the events of a trigger,
// ON DELETE of a key, ...); REPLACE followed by "(" is the function. GO,
// blanks, comments and a trailing ";" count as nothing. The bodies of CREATE TRIGGER, PROCEDURE
// and FUNCTION belong to their statement.
QString whyNotOneStatement(QStringView sql);

}  // namespace zamo::db::sql
