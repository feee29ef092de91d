#include "transfer/sql_template.h"

namespace zamo {
namespace {

enum class LexState { Code, TextLiteral, QuotedName, BracketName, LineComment, BlockComment };

SqlContext contextOf(LexState state) {
  switch (state) {
    case LexState::Code: return SqlContext::Code;
    case LexState::TextLiteral: return SqlContext::TextLiteral;
    case LexState::QuotedName: return SqlContext::QuotedName;
    case LexState::BracketName: return SqlContext::BracketName;
    case LexState::LineComment:
    case LexState::BlockComment: return SqlContext::Comment;
  }
  return SqlContext::Code;
}

// A closing delimiter that is doubled stands for itself and keeps the state.
bool isDoubled(const QString& sql, qsizetype index, QChar delimiter) {
  return index + 1 < sql.size() && sql.at(index + 1) == delimiter;
}

QString doubled(QString value, QChar delimiter) {
  return value.replace(delimiter, QString(2, delimiter));
}

}  // namespace

std::vector<SqlContext> sqlContexts(const QString& sql) {
  std::vector<SqlContext> contexts(static_cast<std::size_t>(sql.size()), SqlContext::Code);
  LexState state = LexState::Code;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql.at(i);
    const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
    bool pairClosesOrOpens = false;  // the delimiter is two characters long
    switch (state) {
      case LexState::Code:
        if (c == u'\'') {
          state = LexState::TextLiteral;
        } else if (c == u'"') {
          state = LexState::QuotedName;
        } else if (c == u'[') {
          state = LexState::BracketName;
        } else if (c == u'-' && next == u'-') {
          state = LexState::LineComment;
          pairClosesOrOpens = true;
        } else if (c == u'/' && next == u'*') {
          state = LexState::BlockComment;
          pairClosesOrOpens = true;
        }
        break;
      case LexState::TextLiteral:
      case LexState::QuotedName:
      case LexState::BracketName: {
        const QChar closing =
            state == LexState::TextLiteral ? u'\'' : (state == LexState::QuotedName ? u'"' : u']');
        if (c == closing) {
          if (isDoubled(sql, i, closing)) {
            pairClosesOrOpens = true;
          } else {
            contexts[static_cast<std::size_t>(i)] = contextOf(state);
            state = LexState::Code;
            continue;
          }
        }
        break;
      }
      case LexState::LineComment:
        if (c == u'\n') {
          contexts[static_cast<std::size_t>(i)] = SqlContext::Comment;
          state = LexState::Code;
          continue;
        }
        break;
      case LexState::BlockComment:
        if (c == u'*' && next == u'/') {
          contexts[static_cast<std::size_t>(i)] = SqlContext::Comment;
          contexts[static_cast<std::size_t>(i + 1)] = SqlContext::Comment;
          state = LexState::Code;
          ++i;
          continue;
        }
        break;
    }
    contexts[static_cast<std::size_t>(i)] = contextOf(state);
    if (pairClosesOrOpens) {
      contexts[static_cast<std::size_t>(i + 1)] = contextOf(state);
      ++i;
    }
  }
  return contexts;
}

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
  const std::vector<SqlContext> contexts = sqlContexts(sql.text());
  return sql.fill(placeholders, [&](const TemplateText::Placeholder& placeholder,
                                    qsizetype position) -> std::optional<QString> {
    switch (contexts[static_cast<std::size_t>(position)]) {
      case SqlContext::TextLiteral: return doubled(placeholder.value, u'\'');
      case SqlContext::QuotedName: return doubled(placeholder.value, u'"');
      case SqlContext::BracketName: return doubled(placeholder.value, u']');
      case SqlContext::Comment: return placeholder.name;
      case SqlContext::Code: return sqlNumber(placeholder.value);
    }
    return std::nullopt;
  });
}

bool beginsWithSelect(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) ++i;
  return QStringView(text).mid(i).startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

}  // namespace zamo
