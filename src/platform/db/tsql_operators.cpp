// "+" and "-" with SQL Server's meaning. The statement is read as expressions: a chain is terms
// joined by "+", "-", "&" or "|" (all of one rank in T-SQL, taken from left to right), a term is
// factors joined by "*", "/" or "%", a factor an operand (literal, "?", column, function call,
// parenthesis, CASE ... END) with its signs and a COLLATE behind it. Whatever is no operand
// (keywords, comparisons, commas) ends a chain. Parentheses, function arguments and CASE branches
// hold chains of their own.
#include "platform/db/tsql_rewrites.h"

namespace zamo::db::tsql {
namespace {

using sql::Token;
using sql::TokenKind;

bool isOperandWord(const Token& t) { return t.isWordIn({"NULL", "CURRENT_TIMESTAMP", "CURRENT_DATE", "CURRENT_TIME"}); }

class Chains {
 public:
  explicit Chains(TokenEditor& e) : m_e(e) {}

  // Every chain between the tokens open and end (both excluded).
  void region(int open, int end) {
    int j = next(open, end);
    while (j >= 0) {
      const int last = chain(j, end);
      j = next(last >= 0 ? last : j, end);
    }
  }

 private:
  struct Operation {
    int op;
    int termEnd;
  };

  int next(int i, int end) const { return m_e.nextSigBefore(i, end); }
  bool punctIn(int i, const char* chars) const {
    if (i < 0 || i >= m_e.size() || m_e[i].kind != TokenKind::Punct) return false;
    for (const char* c = chars; *c; ++c) {
      if (m_e[i].isPunct(*c)) return true;
    }
    return false;
  }

  // The last token of the chain that begins at i, rewritten where it adds or subtracts; -1 when
  // no operand begins at i.
  int chain(int i, int end) {
    int last = term(i, end);
    if (last < 0) return -1;
    std::vector<Operation> operations;
    while (true) {
      const int op = next(last, end);
      if (!punctIn(op, "+-&|")) break;
      // "||" is SQLite's concatenation, which the system's own SQLite statements write.
      if (m_e[op].isPunct('|') && (punctIn(op + 1, "|") || punctIn(m_e.prevSig(op), "|"))) break;
      const int operand = next(op, end);
      const int termEnd = operand >= 0 ? term(operand, end) : -1;
      if (termEnd < 0) break;
      operations.push_back({op, termEnd});
      last = termEnd;
    }
    bool arithmetic = false;
    for (const Operation& o : operations) arithmetic = arithmetic || punctIn(o.op, "+-");
    if (arithmetic) rewrite(i, operations);
    return last;
  }

  int term(int i, int end) {
    int last = factor(i, end);
    while (last >= 0) {
      const int op = next(last, end);
      if (!punctIn(op, "*/%")) break;
      const int operand = next(op, end);
      const int factorEnd = operand >= 0 ? factor(operand, end) : -1;
      if (factorEnd < 0) break;
      last = factorEnd;
    }
    return last;
  }

  int factor(int i, int end) {
    const Token& t = m_e[i];
    if (punctIn(i, "+-~")) {
      const int operand = next(i, end);
      return operand >= 0 ? factor(operand, end) : -1;
    }
    if (t.isPunct('(')) return group(i, end);
    if (t.isWord(QLatin1StringView("CASE"))) {
      int depth = 0;
      for (int j = next(i, end); j >= 0; j = next(j, end)) {
        if (m_e[j].depth != t.depth) continue;
        if (m_e[j].isWord(QLatin1StringView("CASE"))) ++depth;
        if (m_e[j].isWord(QLatin1StringView("END")) && depth-- == 0) {
          region(i, j);
          return postfix(j, end);
        }
      }
      return -1;  // unclosed: what follows is read as if the CASE were not there
    }
    if (t.kind == TokenKind::Number || t.kind == TokenKind::String || t.kind == TokenKind::Parameter) {
      return postfix(i, end);
    }
    if (!t.isName()) return -1;
    const int after = next(i, end);
    const bool call = after >= 0 && m_e[after].isPunct('(');
    if (t.kind == TokenKind::Word && isReservedWord(t) && !isOperandWord(t) &&
        !(call && t.isWordIn({"LEFT", "RIGHT"}))) {
      return -1;
    }
    int last = i;
    while (true) {
      const int dot = next(last, end);
      const int part = dot >= 0 && m_e[dot].isPunct('.') ? next(dot, end) : -1;
      if (part < 0 || !(m_e[part].isName() || m_e[part].isPunct('*'))) break;
      last = part;
    }
    const int open = next(last, end);
    if (open >= 0 && m_e[open].isPunct('(')) {
      last = group(open, end);
      if (last < 0) return -1;
      // A window function: OVER ( ... ) belongs to the call.
      const int over = next(last, end);
      const int window = over >= 0 && m_e[over].isWord(QLatin1StringView("OVER")) ? next(over, end) : -1;
      if (window >= 0 && m_e[window].isPunct('(')) {
        last = group(window, end);
        if (last < 0) return -1;
      }
    }
    return postfix(last, end);
  }

  // A parenthesis at open: its inside as a region of its own; its ")" or -1 when it is unclosed
  // (then what follows is read as if the parenthesis were not there).
  int group(int open, int end) {
    const int close = m_e.closing(open, end);
    if (close < 0) return -1;
    region(open, close);
    return postfix(close, end);
  }

  int postfix(int last, int end) {
    const int collate = next(last, end);
    if (collate >= 0 && m_e[collate].isWord(QLatin1StringView("COLLATE"))) {
      const int name = next(collate, end);
      if (name >= 0 && m_e[name].isName()) return name;
    }
    return last;
  }

  // a + b - c & d  ->  (zamo_subtract(zamo_add(a, b), c) & d)
  void rewrite(int first, const std::vector<Operation>& operations) {
    QString prefix;
    for (auto o = operations.rbegin(); o != operations.rend(); ++o) {
      prefix += m_e[o->op].isPunct('+')   ? QStringLiteral("zamo_add(")
                : m_e[o->op].isPunct('-') ? QStringLiteral("zamo_subtract(")
                                          : QStringLiteral("(");
    }
    m_e[first].before += prefix;
    bool text = false;  // a text literal joined in: the result is a text
    for (int j = first; j <= operations.back().termEnd; ++j) text = text || m_e[j].kind == TokenKind::String;
    for (const Operation& o : operations) {
      if (punctIn(o.op, "+-")) {
        // Dropped, so that no later rewrite takes the "," for a separator of its own.
        m_e[o.op].dropped = true;
        m_e[o.op].after = QStringLiteral(",");
        if (o.op > 0 && m_e[o.op - 1].kind == TokenKind::Space) m_e[o.op - 1].dropped = true;
      }
      m_e[o.termEnd].after += u')';
    }
    // A joined text compares as SQL Server compares texts, ignoring letter case. Only then: the
    // collation would keep an index from serving a comparison with a computed number.
    if (text) m_e[operations.back().termEnd].after += QStringLiteral(" COLLATE NOCASE");
  }

  TokenEditor& m_e;
};

}  // namespace

bool isReservedWord(const Token& t) {
  return t.isWordIn({"SELECT", "FROM",     "WHERE",     "AND",    "OR",       "NOT",      "ON",        "WHEN",
                    "THEN",   "ELSE",     "END",       "CASE",   "AS",       "IS",       "IN",        "LIKE",
                    "BETWEEN", "ESCAPE",  "ORDER",     "GROUP",  "BY",       "HAVING",   "SET",       "VALUES",
                    "UNION",  "ALL",      "EXCEPT",    "INTERSECT", "JOIN",  "INNER",    "LEFT",      "RIGHT",
                    "FULL",   "OUTER",    "CROSS",     "DISTINCT", "TOP",    "INTO",     "INSERT",    "UPDATE",
                    "DELETE", "EXISTS",   "ASC",       "DESC",   "LIMIT",    "OFFSET",   "WITH",      "COLLATE",
                    "OVER",   "PARTITION", "DEFAULT",  "PERCENT", "TIES",    "ANY",      "SOME",      "USING",
                    "NATURAL", "GLOB",    "REGEXP",    "MATCH",  "RETURNING", "APPLY",   "OPTION",    "FOR",
                    "CREATE", "ALTER",    "DROP",      "TABLE",  "INDEX",    "VIEW",     "TRIGGER",   "EXEC",
                    "EXECUTE", "DECLARE", "BEGIN",     "COMMIT", "ROLLBACK", "NULL",     "WHERE",     "OUTPUT"});
}

void rewriteOperators(TokenEditor& e) { Chains(e).region(-1, e.size()); }

}  // namespace zamo::db::tsql
