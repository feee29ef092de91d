/*
 * Fills the placeholders of an SQL template so that each value fits the place it stands in.
 * fillSqlPlaceholders first marks every character of the template with its context, then lets
 * sqlPlaceholderText choose the replacement for each position. Quoted places take any text with
 * the delimiter doubled, while bare code takes only a plain number and otherwise yields no
 * replacement.
 */
#include "transfer/sql_template.h"

#include <algorithm>

#include "platform/db/sql_tokenizer.h"

namespace zamo {
namespace {

// With the delimiter ' the value O'Brien becomes O''Brien, so the quote stays inside the literal
// instead of ending it.
QString doubled(QString value, QChar delimiter) {
  return value.replace(delimiter, QString(2, delimiter));
}

}  // namespace

std::vector<SqlContext> sqlContexts(const QString& sql) {
  // The database layer's own tokenizer, so that a placeholder's context is what the database sees.
  std::vector<SqlContext> contexts(static_cast<std::size_t>(sql.size()), SqlContext::Code);
  for (const db::sql::Token& token : db::sql::tokenize(sql)) {
    SqlContext context = SqlContext::Code;
    switch (token.kind) {
      case db::sql::TokenKind::String: context = SqlContext::TextLiteral; break;
      case db::sql::TokenKind::Comment: context = SqlContext::Comment; break;
      case db::sql::TokenKind::QuotedName:
        // Both name forms share one token kind, so the first character decides which delimiter
        // must be doubled later.
        context = token.text.startsWith(u'[') ? SqlContext::BracketName : SqlContext::QuotedName;
        break;
      default: break;
    }
    std::fill_n(contexts.begin() + token.start, token.text.size(), context);
  }
  return contexts;
}

// " +12,50 " gives "12.50" and "-3" stays "-3". At least one digit is needed before the separator
// and, if there is one, after it, so ".5", "5." and "1.234,50" give nullopt.
std::optional<QString> sqlNumber(const QString& value) {
  const QString text = value.trimmed();
  qsizetype i = 0;
  QString number;
  if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
    if (text.at(i) == u'-') number += u'-';
    ++i;
  }
  qsizetype digits = 0;
  while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
    number += text.at(i++);
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text.at(i) == u'.' || text.at(i) == u',')) {
    number += u'.';
    ++i;
    qsizetype decimals = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
      number += text.at(i++);
      ++decimals;
    }
    if (decimals == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return number;
}

bool fillSqlPlaceholders(TemplateText& sql, const QList<TemplateText::Placeholder>& placeholders) {
  // Computed once, before anything is filled in, so positions are looked up in the text as it was
  // before the first replacement.
  const std::vector<SqlContext> contexts = sqlContexts(sql.text());
  return sql.fill(placeholders, [&](const TemplateText::Placeholder& placeholder, qsizetype position) {
    return sqlPlaceholderText(contexts[static_cast<std::size_t>(position)], placeholder);
  });
}

std::optional<QString> sqlPlaceholderText(SqlContext context, const TemplateText::Placeholder& placeholder) {
  switch (context) {
    case SqlContext::TextLiteral: return doubled(placeholder.value, u'\'');
    case SqlContext::QuotedName: return doubled(placeholder.value, u'"');
    case SqlContext::BracketName: return doubled(placeholder.value, u']');
    case SqlContext::Comment: return placeholder.name;
    case SqlContext::Code: {
      // In parentheses a negative number stays one token whatever stands before it: behind a
      // "-" its sign would otherwise start a comment that drops the rest of the statement.
      std::optional<QString> number = sqlNumber(placeholder.value);
      // Value -5 behind "x-" gives "x-(-5)" instead of "x--5".
      if (number && number->startsWith(u'-')) *number = u'(' + *number + u')';
      return number;
    }
  }
  return std::nullopt;
}

// Skips only spaces and tabs, so a text starting with a line break or a comment gives false.
bool beginsWithSelect(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) ++i;
  return QStringView(text).mid(i).startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

}  // namespace zamo
