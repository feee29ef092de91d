/*
 * Cuts SQL text into tokens in one pass from left to right and answers simple questions about the
 * result. The first character of a token, at times with the one after it, picks its kind, and the
 * branch for that kind finds its end. countParameters and mayChangeSchema run a fresh tokenize on
 * each call and look only at kinds and words. The Token methods work from the token's own text, so
 * they need neither the source nor its neighbours.
 */
#include "platform/db/sql_tokenizer.h"

namespace zamo::db::sql {
namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'@' || c == u'#'; }
// "$" and digits may continue a word but not start one, so a lone "$" ends up as Punct.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// The end of a quoted run that starts at i with the opening character; a doubled closing
// character stands for itself.
qsizetype quotedEnd(QStringView s, qsizetype i, QChar close) {
  // For "[a]]b]" the scan skips the pair at 2 and 3, stops at the single "]" at 5 and returns 6,
  // one past the run.
  qsizetype j = i + 1;
  while (j < s.size()) {
    if (s.at(j) == close) {
      if (j + 1 < s.size() && s.at(j + 1) == close) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return s.size();
}

}  // namespace

QString Token::name() const {
  // A lone opening character has no inside to cut out and is returned as it stands.
  if (kind == TokenKind::QuotedName && text.size() >= 2) {
    const QChar open = text.at(0);
    const QChar close = open == u'[' ? QChar(u']') : open;
    QString inner = text.mid(1, text.size() - 2);
    inner.replace(QString(2, close), QString(close));
    return inner;
  }
  return text;
}

bool Token::closed() const {
  if (kind != TokenKind::String && kind != TokenKind::QuotedName) return true;
  QStringView t(text);
  // Without the prefix the opening quote is at index 0, where the closing character is read from.
  if (kind == TokenKind::String && (t.startsWith(u'N') || t.startsWith(u'n'))) t = t.mid(1);
  const QChar close = t.isEmpty() ? QChar() : t.at(0) == u'[' ? QChar(u']') : t.at(0);
  // A doubled closing character stands for itself; the first single one closes the run.
  for (qsizetype i = 1; i < t.size(); ++i) {
    if (t.at(i) != close) continue;
    if (i + 1 < t.size() && t.at(i + 1) == close) {
      ++i;
      continue;
    }
    // The first single closing character must also be the last one. In "'a''" the two quotes at
    // the end form a pair, so the loop runs out and the literal counts as open.
    return i == t.size() - 1;
  }
  return false;
}

std::vector<Token> tokenize(QStringView s) {
  std::vector<Token> out;
  int depth = 0;
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n) {
    const QChar c = s.at(i);
    // A token takes at least one character, so the loop moves on whatever it meets.
    qsizetype j = i + 1;
    TokenKind kind = TokenKind::Punct;
    if (c.isSpace()) {
      kind = TokenKind::Space;
      while (j < n && s.at(j).isSpace()) ++j;
    } else if (c == u'-' && j < n && s.at(j) == u'-') {
      kind = TokenKind::Comment;
      while (j < n && s.at(j) != u'\n' && s.at(j) != u'\r') ++j;
    } else if (c == u'/' && j < n && s.at(j) == u'*') {
      kind = TokenKind::Comment;
      int nesting = 1;
      j = i + 2;
      while (j < n && nesting > 0) {
        if (s.at(j) == u'/' && j + 1 < n && s.at(j + 1) == u'*') {
          ++nesting;
          j += 2;
        } else if (s.at(j) == u'*' && j + 1 < n && s.at(j + 1) == u'/') {
          --nesting;
          j += 2;
        } else {
          ++j;
        }
      }
    } else if (c == u'\'') {
      kind = TokenKind::String;
      j = quotedEnd(s, i, u'\'');
    } else if ((c == u'N' || c == u'n') && j < n && s.at(j) == u'\'') {
      // Tested before isWordStart, which would otherwise take the N as a word of its own.
      kind = TokenKind::String;
      j = quotedEnd(s, i + 1, u'\'');
    } else if (c == u'[') {
      kind = TokenKind::QuotedName;
      j = quotedEnd(s, i, u']');
    } else if (c == u'"') {
      kind = TokenKind::QuotedName;
      j = quotedEnd(s, i, u'"');
    } else if (c.isDigit() || (c == u'.' && j < n && s.at(j).isDigit())) {
      kind = TokenKind::Number;
      // Letters are taken too, which covers "0xFF" and "1e5". A sign belongs to the number only
      // after an exponent: "1e-5" is one token, but "0x1E+2" stops before the "+", because that E
      // is a hex digit.
      while (j < n) {
        const QChar d = s.at(j);
        if (d.isLetterOrNumber() || d == u'.') {
          ++j;
        } else if ((d == u'+' || d == u'-') && (s.at(j - 1) == u'e' || s.at(j - 1) == u'E') &&
                   !s.mid(i, j - i).startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
          ++j;
        } else {
          break;
        }
      }
    } else if (isWordStart(c)) {
      kind = TokenKind::Word;
      while (j < n && isWordChar(s.at(j))) ++j;
    } else if (c == u'?') {
      kind = TokenKind::Parameter;
    }
    Token t{kind, s.mid(i, j - i).toString(), static_cast<int>(i), depth};
    if (kind == TokenKind::Punct) {
      if (c == u'(') {
        ++depth;
      } else if (c == u')' && depth > 0) {
        // The ")" gets the lowered depth: in "f(a)" the depths are 0, 0, 1, 0. A stray ")" leaves
        // the depth at 0.
        --depth;
        t.depth = depth;
      }
    }
    out.push_back(std::move(t));
    i = j;
  }
  return out;
}

int countParameters(QStringView sql) {
  int n = 0;
  for (const Token& t : tokenize(sql)) {
    if (t.kind == TokenKind::Parameter) ++n;
  }
  return n;
}

bool Token::isWordIn(std::initializer_list<const char*> words) const {
  if (kind != TokenKind::Word) return false;
  for (const char* w : words) {
    if (text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool mayChangeSchema(QStringView sql) {
  // The position of the word does not matter, so a true result may be a false alarm. Whole words
  // are compared: CREATED and [Create] do not match.
  for (const Token& t : tokenize(sql)) {
    if (t.isWord(QLatin1StringView("CREATE")) || t.isWord(QLatin1StringView("ALTER")) ||
        t.isWord(QLatin1StringView("DROP"))) {
      return true;
    }
  }
  return false;
}

}  // namespace zamo::db::sql
