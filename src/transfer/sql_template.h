#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include "transfer/template_text.h"

namespace zamo {

// SQL statements that users write with placeholders in them (the lookups of the order constants
// file): each placeholder is filled according to where it stands, so that no value can change
// what the statement does.

// Where a character of an SQL statement stands, by T-SQL's lexical rules (the database layer's
// tokenizer).
enum class SqlContext {
  Code,
  // '...', with '' standing for one quote inside (also N'...').
  TextLiteral,
  // "..." with "" inside, and [...] with ]] inside.
  QuotedName,
  BracketName,
  // -- up to the line end, and /* ... */ (nested as T-SQL nests them).
  Comment,
};

// The context of each character of sql; a delimiter counts as the context it opens or closes.
// An unclosed literal, name or comment runs to the end.
std::vector<SqlContext> sqlContexts(const QString& sql);

// A number as SQL text: blanks around it dropped, an optional sign, digits, and optionally one
// "." or "," followed by digits, written with "."; nothing for any other text (the empty text,
// "1e3", "12 34", "1.000,50", "0x1F").
std::optional<QString> sqlNumber(const QString& value);

// Fills the placeholders of sql (TemplateText::fill), each occurrence by its context: inside a
// text literal the value with every single quote doubled (the literal's own quotes stay; none are
// added); inside a quoted or bracketed name the value with its closing character doubled; inside
// a comment the placeholder stays as written; anywhere else the value must be a number
// (sqlNumber), written as such, a negative one in parentheses ("1-$2" with -1 gives "1-(-1)").
// Returns false, with sql unchanged, when a value that stands as a number is none.
bool fillSqlPlaceholders(TemplateText& sql, const QList<TemplateText::Placeholder>& placeholders);

// What fillSqlPlaceholders puts in the place of one occurrence of a placeholder that stands in
// `context`; nothing for a value that stands as a number and is none.
std::optional<QString> sqlPlaceholderText(SqlContext context, const TemplateText::Placeholder& placeholder);

// Whether text, after leading blanks and tabs, begins with "SELECT" in any letter case.
bool beginsWithSelect(const QString& text);

}  // namespace zamo
