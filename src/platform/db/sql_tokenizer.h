#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <vector>

namespace zamo::db::sql {

enum class TokenKind {
  Space,       // blanks, tabs and line breaks
  Comment,     // "-- ..." up to the line break, or "/* ... */" (nested as T-SQL nests them)
  Word,        // names and keywords: letters, digits, "_", "@", "#", "$"
  QuotedName,  // [name] or "name"
  String,      // '...' with '' inside, also N'...'
  Number,
  Parameter,  // ?
  Punct,      // any other single character
};

struct Token {
  TokenKind kind;
  QString text;
  int start = 0;  // offset in the source text
  int depth = 0;  // parentheses open before the token; "(" and its ")" share a depth

  bool significant() const { return kind != TokenKind::Space && kind != TokenKind::Comment; }
  bool isWord(QLatin1StringView word) const {
    return kind == TokenKind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
  }
  bool isPunct(char c) const { return kind == TokenKind::Punct && text.size() == 1 && text.at(0) == QLatin1Char(c); }
  bool isName() const { return kind == TokenKind::Word || kind == TokenKind::QuotedName; }
  bool hasLineBreak() const { return kind == TokenKind::Space && (text.contains(u'\n') || text.contains(u'\r')); }
  // A word or quoted name without its quotes ("[a]]b]" gives "a]b").
  QString name() const;
  // False for a literal or quoted name that the text ends inside of ("'abc", "[a"); true for
  // every other token.
  bool closed() const;
  // A word (not a quoted name) equal to one of the words, ignoring letter case.
  bool isWordIn(std::initializer_list<const char*> words) const;
};

// Splits SQL into tokens that, joined, give the text back unchanged. Literals, quoted names and
// comments are single tokens, so nothing inside them is ever taken for SQL. An unterminated
// literal or comment runs to the end of the text.
std::vector<Token> tokenize(QStringView sql);

// The "?" markers outside literals, quoted names and comments.
int countParameters(QStringView sql);

// Whether a word CREATE, ALTER or DROP stands in the SQL (outside literals), so that what is
// known of its tables may be stale.
bool mayChangeSchema(QStringView sql);

}  // namespace zamo::db::sql
