// Where a LIKE could be served by an index, and the tables whose columns tell whether it can.
#include "platform/db/tsql_rewrites.h"

namespace zamo::db::tsql {
namespace {

using sql::Token;
using sql::TokenKind;

// Tokens in front of a condition: "(column LIKE ... AND range)" put there means what the LIKE
// alone meant, because the range holds for every row the LIKE matches.
bool opensCondition(const Token& t) {
  return t.isPunct('(') || t.isWordIn({"WHERE", "AND", "OR", "NOT", "ON", "HAVING", "WHEN"});
}

bool closesCondition(const Token& t) {
  return t.isPunct(')') || t.isPunct(';') ||
         t.isWordIn({"AND", "OR", "ORDER", "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT", "THEN", "WHERE", "JOIN",
                     "INNER", "LEFT", "RIGHT", "CROSS", "FULL", "LIMIT", "WHEN", "ELSE", "END"});
}

}  // namespace

std::vector<LikeSiteTokens> findLikeSites(const TokenEditor& e) {
  std::vector<LikeSiteTokens> out;
  for (int like = e.nextSig(-1); like >= 0; like = e.nextSig(like)) {
    if (!e[like].isWord(QLatin1StringView("LIKE"))) continue;
    LikeSiteTokens s;
    s.like = like;
    s.columnEnd = e.prevSig(like);
    if (s.columnEnd < 0) continue;
    // "LOWER(column)": the folded text, which an index on the folded column holds.
    int close = -1;
    if (e[s.columnEnd].isPunct(')')) {
      close = s.columnEnd;
      s.columnEnd = e.prevSig(close);
      if (s.columnEnd < 0) continue;
    }
    if (!e[s.columnEnd].isName() || isReservedWord(e[s.columnEnd])) continue;
    s.nameEnd = s.columnEnd;
    s.columnStart = s.columnEnd;
    while (true) {
      const int dot = e.prevSig(s.columnStart);
      const int part = dot >= 0 && e[dot].isPunct('.') ? e.prevSig(dot) : -1;
      if (part < 0 || !e[part].isName()) break;
      s.columnStart = part;
    }
    if (close >= 0) {
      const int open = e.prevSig(s.columnStart);
      const int function = open >= 0 && e[open].isPunct('(') ? e.prevSig(open) : -1;
      if (function < 0 || !e[function].isWord(QLatin1StringView("LOWER")) || e.matching(open) != close) {
        continue;
      }
      s.columnStart = function;
      s.columnEnd = close;
      s.folded = true;
    }
    const int before = e.prevSig(s.columnStart);
    if (before < 0 || !opensCondition(e[before])) continue;
    s.pattern = e.nextSig(like);
    if (s.pattern < 0 || !(e[s.pattern].kind == TokenKind::String || e[s.pattern].kind == TokenKind::Parameter)) continue;
    s.end = s.pattern;
    int next = e.nextSig(s.pattern);
    if (next >= 0 && e[next].isWord(QLatin1StringView("ESCAPE"))) {
      const int escape = e.nextSig(next);
      if (escape < 0 || e[escape].kind != TokenKind::String) continue;
      s.end = escape;
      next = e.nextSig(escape);
    }
    // Nothing inserted around the column or the pattern: neither is part of a longer expression.
    bool plain = e[s.columnStart].before.isEmpty() && e[s.pattern].before.isEmpty();
    for (int j = s.columnStart; j <= s.end; ++j) plain = plain && (j == s.end || e[j].after.isEmpty());
    if (!plain || (next >= 0 && !closesCondition(e[next]))) continue;
    out.push_back(s);
  }
  return out;
}

std::vector<TableRef> tableRefs(const TokenEditor& e) {
  std::vector<TableRef> out;
  std::vector<int> listDepths;  // depths at which a FROM list runs, where "," brings another table
  for (int i = e.nextSig(-1); i >= 0; i = e.nextSig(i)) {
    const Token& t = e[i];
    while (!listDepths.empty() && listDepths.back() > t.depth) listDepths.pop_back();
    const bool inList = !listDepths.empty() && listDepths.back() == t.depth;
    if (inList && t.isWordIn({"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "SET",
                              "ON"})) {
      listDepths.pop_back();
      continue;
    }
    const bool source = t.isWordIn({"FROM", "JOIN", "UPDATE", "INTO"}) || (inList && t.isPunct(','));
    if (!source) continue;
    if (t.isWord(QLatin1StringView("FROM")) && !inList) listDepths.push_back(t.depth);
    const int first = e.nextSig(i);
    if (first < 0) break;
    TableRef ref;
    int last = first;
    if (e[first].isPunct('(')) {
      last = e.matching(first);
    } else if (e[first].isName() && !isReservedWord(e[first])) {
      last = e.qualifiedNameEnd(first);
      ref.table = e[last].name();
      // A table-valued function is no table.
      if (e.sigIs(e.nextSig(last), [](const Token& n) { return n.isPunct('('); })) ref.table.clear();
    } else {
      continue;
    }
    int alias = e.nextSig(last);
    if (alias >= 0 && e[alias].isWord(QLatin1StringView("AS"))) alias = e.nextSig(alias);
    if (alias >= 0 && e[alias].isName() && !isReservedWord(e[alias])) ref.alias = e[alias].name();
    out.push_back(ref);
  }
  return out;
}

}  // namespace zamo::db::tsql
