#pragma once

#include <QString>
#include <initializer_list>
#include <vector>

#include "platform/db/sql_tokenizer.h"

namespace zamo::db::tsql {

// A token of a statement being rewritten: it may be dropped, and text may be put before or after
// it. Joined, the tokens' before, text (unless dropped) and after give the rewritten statement.
struct Tok : sql::Token {
  bool dropped = false;
  QString before;
  QString after;
};

// A word or quoted name equal to one of the names, ignoring letter case and quotes.
bool nameIn(const sql::Token& t, std::initializer_list<const char*> names);

// The tokens of one statement with the operations its rewrites share. Comments become blanks (a
// block comment still separates what stands around it) and depths count from the statement's
// start. Indices are positions in the token list; "significant" skips blanks and dropped tokens,
// and a search that finds nothing gives -1.
class TokenEditor {
 public:
  explicit TokenEditor(const std::vector<sql::Token>& tokens);

  int size() const { return static_cast<int>(m_t.size()); }
  Tok& operator[](int i) { return m_t[static_cast<std::size_t>(i)]; }
  const Tok& operator[](int i) const { return m_t[static_cast<std::size_t>(i)]; }

  int nextSig(int i) const;
  int prevSig(int i) const;
  // nextSig, but -1 from end on.
  int nextSigBefore(int i, int end) const;
  bool sigIs(int i, auto pred) const { return i >= 0 && pred(m_t[static_cast<std::size_t>(i)]); }

  // The ")" of the "(" at open; the last token when it is not closed.
  int matching(int open) const;
  // The ")" that closes open before end; -1 when there is none.
  int closing(int open, int end) const;
  // Drops tokens from..to together with the blanks in front, so that no double blank is left.
  void drop(int from, int to);
  // The last token of a name that may be qualified (owner.table.column), starting at i.
  int qualifiedNameEnd(int i) const;

  // Tokens from..to (inclusive) as they will be written; empty when from is -1.
  QString render(int from, int to) const;
  // The whole statement as it will be written, without blanks around it. With starts, also the
  // offset in it at which each token's own text begins (behind its before).
  QString text(std::vector<int>* starts = nullptr) const;

  // The first reason the statement cannot be translated; empty while it can.
  QString error;

 private:
  std::vector<Tok> m_t;
};

}  // namespace zamo::db::tsql
