#pragma once

// The rewrites of the T-SQL translation that live in files of their own; tsql_translator.cpp
// runs them in order on each statement.

#include <vector>

#include "platform/db/tsql_edit.h"
#include "platform/db/tsql_translator.h"

namespace zamo::db::tsql {

// CONVERT(type, v[, style]), CAST(v AS type), DATEADD, DATEDIFF and DATEPART as calls of the
// module's functions, the type or date part passed as a text. An unknown type or date part sets
// the editor's error.
void rewriteFunctionCalls(TokenEditor& e);

// Every binary "+" and "-" as a call of zamo_add or zamo_subtract, with T-SQL's precedence:
// "*", "/" and "%" bind tighter, "+", "-", "&" and "|" go from left to right (a chain with "&" or
// "|" gets parentheses, as SQLite ranks those below "+"). Literals and names stay as they are.
void rewriteOperators(TokenEditor& e);

// UPDATE t SET ... FROM ... whose FROM names the target (by alias or by name) in SQLite's form.
// With inner joins only: UPDATE t AS a SET ... FROM <the other tables> WHERE <their join
// conditions> AND (<where>). With an outer join the target joins a copy of itself on its rowid.
// The columns of SET lose their qualifier ("SET a.x = 1"), which SQLite does not take.
void rewriteUpdateFrom(TokenEditor& e, int update);

// The "column LIKE pattern" conditions whose pattern is a literal or a "?" and that stand where
// "(column LIKE pattern AND range)" means the same; offsets are left to the caller.
struct LikeSiteTokens {
  int columnStart = 0;  // the column, or "LOWER" of "LOWER(column)"
  int columnEnd = 0;    // the column's last token, or the ")" of "LOWER(column)"
  int nameEnd = 0;      // the column's last token
  bool folded = false;  // "LOWER(column) LIKE ..."
  int like = 0;
  int pattern = 0;
  int end = 0;  // the pattern or the ESCAPE literal
};
std::vector<LikeSiteTokens> findLikeSites(const TokenEditor& e);

// The tables the statement names behind FROM, JOIN, UPDATE and INTO, with their aliases.
std::vector<TableRef> tableRefs(const TokenEditor& e);

// Words of T-SQL that never name a column or table in the system's SQL.
bool isReservedWord(const sql::Token& t);

}  // namespace zamo::db::tsql
