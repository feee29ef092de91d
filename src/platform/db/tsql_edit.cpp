/*
 * Holds a statement as a list of tokens that rewrites change in place, and joins it back into SQL.
 * The constructor gives every token its parenthesis depth, on which the bracket searches rely.
 * Rewrites find their way with the searches, mark tokens as dropped or hang text on them, and
 * never remove an entry, so indices stay valid throughout. Rendering then puts the pieces together
 * and adds blanks where two would merge.
 */
#include "platform/db/tsql_edit.h"

#include <algorithm>

namespace zamo::db::tsql {

using sql::Token;
using sql::TokenKind;

bool nameIn(const Token& t, std::initializer_list<const char*> names) {
  if (!t.isName()) return false;
  const QString n = t.name();
  for (const char* w : names) {
    if (n.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

TokenEditor::TokenEditor(const std::vector<Token>& tokens) {
  int depth = 0;
  m_t.reserve(tokens.size());
  for (const Token& token : tokens) {
    Tok t;
    static_cast<Token&>(t) = token;
    if (t.kind == TokenKind::Comment) {
      t.kind = TokenKind::Space;
      t.text = t.text.startsWith(QLatin1String("--")) ? QString() : QStringLiteral(" ");
    }
    t.depth = depth;
    if (t.isPunct('(')) ++depth;
    // A ")" gets the depth of its "(", and what stands between is one deeper: in f(a) the depths
    // are 0, 0, 1, 0. A surplus ")" stays at 0.
    if (t.isPunct(')') && depth > 0) t.depth = --depth;
    m_t.push_back(std::move(t));
  }
}

// Starting from -1 finds the first significant token.
int TokenEditor::nextSig(int i) const {
  for (int j = i + 1; j < size(); ++j) {
    if (!m_t[j].dropped && m_t[j].significant()) return j;
  }
  return -1;
}

int TokenEditor::prevSig(int i) const {
  for (int j = i - 1; j >= 0; --j) {
    if (!m_t[j].dropped && m_t[j].significant()) return j;
  }
  return -1;
}

int TokenEditor::nextSigBefore(int i, int end) const {
  const int j = nextSig(i);
  return j >= 0 && j < end ? j : -1;
}

int TokenEditor::matching(int open) const {
  for (int j = open + 1; j < size(); ++j) {
    if (m_t[j].isPunct(')') && m_t[j].depth == m_t[open].depth) return j;
  }
  return size() - 1;
}

int TokenEditor::closing(int open, int end) const {
  const int close = matching(open);
  // matching falls back to the last token when nothing closes, so kind and depth are checked again
  // here.
  return close < end && m_t[close].isPunct(')') && m_t[close].depth == m_t[open].depth ? close : -1;
}

void TokenEditor::drop(int from, int to) {
  // Looked up before anything is marked, since the blank in front may be dropped as well.
  const bool spaceBefore = from > 0 && m_t[from - 1].kind == TokenKind::Space && !m_t[from - 1].dropped;
  const bool spaceAfter = to + 1 < size() && m_t[to + 1].kind == TokenKind::Space;
  for (int j = from; j <= to; ++j) m_t[j].dropped = true;
  if (spaceBefore) {
    m_t[from - 1].dropped = true;
  } else if (!spaceAfter && from > 0 && to + 1 < size()) {
    // With no blank on either side the neighbours would touch. The text can hang on a dropped
    // token because its before and after are still written.
    m_t[to].after += QLatin1Char(' ');
  }
}

int TokenEditor::qualifiedNameEnd(int i) const {
  while (i >= 0) {
    const int dot = nextSig(i);
    // A dot counts only when a name follows, so a trailing dot is not taken in.
    if (dot >= 0 && m_t[dot].isPunct('.') && sigIs(nextSig(dot), [](const Token& t) { return t.isName(); })) {
      i = nextSig(dot);
    } else {
      return i;
    }
  }
  return i;
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// Appends a piece, with a blank where it would otherwise run into the token before it: a rewrite
// that adds " COLLATE NOCASE" behind a token must not make one word of it and the next token, nor
// a name it quotes anew ("a]b" from [a]]b]) one name with a quoted name behind it.
void put(QString& out, const QString& piece) {
  // Two quoted pieces with the same quote mark need the blank because 'a''b' reads as one string
  // with a quote inside.
  if (!out.isEmpty() && !piece.isEmpty() &&
      ((isWordChar(out.back()) && isWordChar(piece.front())) ||
       ((out.back() == u'"' || out.back() == u'\'') && piece.front() == out.back()))) {
    out += u' ';
  }
  out += piece;
}

}  // namespace

QString TokenEditor::render(int from, int to) const {
  QString out;
  for (int j = std::max(from, 0); j <= to && j < size(); ++j) {
    put(out, m_t[j].before);
    if (!m_t[j].dropped) put(out, m_t[j].text);
    put(out, m_t[j].after);
  }
  return out;
}

QString TokenEditor::text(std::vector<int>* starts) const {
  QString out;
  if (starts) starts->assign(m_t.size(), 0);
  for (std::size_t j = 0; j < m_t.size(); ++j) {
    put(out, m_t[j].before);
    if (!m_t[j].dropped) put(out, m_t[j].text);
    // Measured back from the end after the text was added, because put may have inserted a blank
    // first. A dropped token gets the position where its text would have ended.
    if (starts) (*starts)[j] = static_cast<int>(out.size() - (m_t[j].dropped ? 0 : m_t[j].text.size()));
    put(out, m_t[j].after);
  }
  qsizetype lead = 0;
  while (lead < out.size() && out.at(lead).isSpace()) ++lead;
  if (starts) {
    // The blanks trimmed off the front move every offset; tokens lying within them are held at 0.
    for (int& s : *starts) s = std::max(0, s - static_cast<int>(lead));
  }
  return out.trimmed();
}

}  // namespace zamo::db::tsql
