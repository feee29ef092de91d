/*
 * Turns the text of a SELECT into a SelectShape in one forward walk over its tokens, without a
 * full parse. The walk passes the words in front of the list, hands the tokens of each list entry
 * to readItem, then reads the table, its alias and its hints. singleTable is set last, so an early
 * return can leave items or table filled while it is still false.
 */
#include "platform/db/select_shape.h"

#include "platform/db/sql_tokenizer.h"

namespace zamo::db {
namespace {

using sql::Token;
using sql::TokenKind;

// Keeps a bare keyword from being taken for an alias: in "FROM t WHERE ..." the word behind the
// table is no name for it.
bool isClauseWord(const Token& t) {
  return t.isWordIn({"WHERE", "ORDER", "GROUP",  "HAVING",    "WITH",  "JOIN",   "INNER", "LEFT", "RIGHT", "FULL", "CROSS",
                 "OUTER", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "OPTION", "FOR",   "ON",   "FROM",  "AS"});
}

SelectItem readItem(const std::vector<const Token*>& t) {
  SelectItem item;
  const auto n = t.size();
  if (n == 1 && t[0]->isPunct('*')) {
    item.kind = SelectItem::Kind::Star;
    return item;
  }
  if (n == 3 && t[0]->isName() && t[1]->isPunct('.') && t[2]->isPunct('*')) {
    item.kind = SelectItem::Kind::Star;
    item.qualifier = t[0]->name();
    return item;
  }
  // [owner.][table.]column, then [AS] alias
  std::size_t end = n;
  // end cuts off the alias: "t.c AS x" has five tokens and end becomes 3, "c x" gives 1. In "t.c"
  // a dot stands before the last name, so nothing is cut.
  if (n >= 2 && t[n - 1]->isName() && !isClauseWord(*t[n - 1])) {
    if (n >= 3 && t[n - 2]->isWord(QLatin1StringView("AS"))) {
      end = n - 2;
    } else if (t[n - 2]->isName()) {
      end = n - 1;
    }
  }
  if (end == 1 && t[0]->isName()) {
    item.kind = SelectItem::Kind::Column;
    item.column = t[0]->name();
  } else if ((end == 3 || end == 5) && t[end - 1]->isName() && t[end - 2]->isPunct('.') && t[end - 3]->isName() &&
             (end == 3 || (t[1]->isPunct('.') && t[0]->isName()))) {
    item.kind = SelectItem::Kind::Column;
    item.column = t[end - 1]->name();
    item.qualifier = t[end - 3]->name();
  }
  // Whatever matched no pattern, such as "a + b", stays an Expression with empty names.
  return item;
}

}  // namespace

SelectShape analyzeSelect(const QString& text) {
  SelectShape shape;
  const std::vector<Token> all = sql::tokenize(text);
  // These pointers refer into all, which must stay unchanged while they are used.
  std::vector<const Token*> t;
  for (const Token& token : all) {
    if (token.significant()) t.push_back(&token);
  }
  std::size_t i = 0;
  auto at = [&](std::size_t k) -> const Token* { return k < t.size() ? t[k] : nullptr; };
  if (!at(0) || !t[0]->isWord(QLatin1StringView("SELECT"))) return shape;
  i = 1;
  if (at(i) && at(i)->isWord(QLatin1StringView("ALL"))) ++i;
  if (at(i) && at(i)->isWord(QLatin1StringView("DISTINCT"))) return shape;
  if (at(i) && at(i)->isWord(QLatin1StringView("TOP"))) {
    ++i;
    if (at(i) && at(i)->isPunct('(')) {
      while (at(i) && !(at(i)->isPunct(')') && at(i)->depth == 0)) ++i;
    }
    ++i;
    if (at(i) && at(i)->isWord(QLatin1StringView("PERCENT"))) ++i;
  }

  // The SELECT list up to FROM.
  std::vector<const Token*> item;
  // Only a FROM or comma outside brackets counts, so subqueries and function arguments stay within
  // their item.
  for (; at(i) && !(at(i)->depth == 0 && at(i)->isWord(QLatin1StringView("FROM"))); ++i) {
    if (at(i)->depth == 0 && at(i)->isPunct(',')) {
      shape.items.push_back(readItem(item));
      item.clear();
    } else {
      item.push_back(at(i));
      // Overwritten by each token; for "SELECT a, b FROM t" it ends as 10 + 1 = 11.
      shape.itemsEnd = at(i)->start + static_cast<int>(at(i)->text.size());
    }
  }
  if (!item.empty()) shape.items.push_back(readItem(item));
  if (!at(i)) return shape;

  // FROM [owner.]table [[AS] alias] [hints]
  ++i;
  if (!at(i) || !at(i)->isName()) return shape;
  shape.table = at(i)->name();
  ++i;
  // Each further name replaces the one before, so "dbo.t" yields "t".
  while (at(i) && at(i)->isPunct('.') && at(i + 1) && at(i + 1)->isName()) {
    shape.table = at(i + 1)->name();
    i += 2;
  }
  if (at(i) && at(i)->isWord(QLatin1StringView("AS"))) ++i;
  if (at(i) && at(i)->isName() && !isClauseWord(*at(i))) {
    shape.alias = at(i)->name();
    ++i;
  }
  if (at(i) && at(i)->isWord(QLatin1StringView("WITH")) && at(i + 1) && at(i + 1)->isPunct('(')) ++i;
  if (at(i) && at(i)->isPunct('(')) {
    while (at(i) && !(at(i)->isPunct(')') && at(i)->depth == 0)) ++i;
    ++i;
  }
  // A comma or a join behind the table ends here with singleTable false.
  if (at(i) && !at(i)->isWordIn({"WHERE", "ORDER", "LIMIT", "OPTION"})) return shape;
  for (std::size_t k = i; at(k); ++k) {
    // Grouping inside a bracketed subquery does no harm, hence the depth test.
    if (at(k)->depth == 0 && at(k)->isWordIn({"GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT"})) return shape;
  }
  shape.singleTable = true;
  return shape;
}

}  // namespace zamo::db
