#include "platform/db/sql_batch.h"

namespace zamo::db::sql {
namespace {

bool isStatementStart(const Token& t) {
  return t.isWordIn({"SELECT",  "INSERT",   "UPDATE",  "DELETE",   "CREATE",  "ALTER",  "DROP", "SET",
                    "DECLARE", "EXEC",     "EXECUTE", "TRUNCATE", "MERGE",   "PRINT",  "GO",   "BEGIN",
                    "COMMIT",  "ROLLBACK", "PRAGMA",  "VACUUM",   "ANALYZE", "REINDEX"});
}

// Where a statement stands while the splitter walks it.
struct SplitState {
  bool any = false;
  QString first;  // first word, upper case
  int words = 0;
  const Token* last = nullptr;
  bool trigger = false;
  bool triggerBody = false;
  int caseDepth = 0;
  bool updateHasSet = false;
  bool insertHasSource = false;
  bool mainStatementSeen = false;  // after WITH name AS (...)
  QString main;                    // the statement's own word: the first, or the one behind WITH ...

  void see(const Token& t) {
    if (!any) {
      first = t.kind == TokenKind::Word ? t.text.toUpper() : QString();
      if (first != QLatin1String("WITH")) main = first;
    }
    any = true;
    if (t.kind == TokenKind::Word && words < 4) {
      ++words;
      if (first == QLatin1String("CREATE") && t.isWord(QLatin1StringView("TRIGGER"))) trigger = true;
    }
    if (t.depth == 0 && t.kind == TokenKind::Word) {
      if (trigger && !triggerBody && t.isWord(QLatin1StringView("BEGIN"))) {
        triggerBody = true;
      } else if (triggerBody && t.isWord(QLatin1StringView("CASE"))) {
        ++caseDepth;
      } else if (triggerBody && t.isWord(QLatin1StringView("END"))) {
        if (caseDepth > 0) {
          --caseDepth;
        } else {
          triggerBody = false;
        }
      }
      if (main == QLatin1String("UPDATE") && t.isWord(QLatin1StringView("SET"))) updateHasSet = true;
      if (main == QLatin1String("INSERT") && t.isWordIn({"VALUES", "SELECT", "EXEC", "EXECUTE", "DEFAULT"})) {
        insertHasSource = true;
      }
      if (first == QLatin1String("WITH") && !mainStatementSeen && t.isWordIn({"SELECT", "INSERT", "UPDATE", "DELETE"})) {
        mainStatementSeen = true;
        main = t.text.toUpper();
      }
    }
    last = &t;
  }

  // Whether a line that begins with next still belongs to this statement.
  bool continuesWith(const Token& next) const {
    if (last->kind == TokenKind::Punct && QStringLiteral(",(=+-*/<>|%&^~!.").contains(last->text)) return true;
    // Words that need something behind them ("ON" is not among them: SET NOCOUNT ON ends a line).
    if (last->isWordIn({"AS",        "FOR",    "OF",   "AFTER",   "BEFORE", "INSTEAD", "UNION", "ALL",  "EXCEPT",
                       "INTERSECT", "AND",    "OR",   "NOT",     "IN",     "EXISTS",  "THEN",  "ELSE", "WHEN",
                       "BY",        "INTO",   "FROM", "WHERE",   "VALUES", "TABLE",   "INDEX", "VIEW", "TRIGGER",
                       "DISTINCT",  "SELECT", "CASE", "BETWEEN", "LIKE",   "IS",      "JOIN"})) {
      return true;
    }
    if (first == QLatin1String("WITH") && !mainStatementSeen &&
        next.isWordIn({"SELECT", "INSERT", "UPDATE", "DELETE"})) {
      return true;
    }
    // WITH ... INSERT INTO t (a) and WITH ... UPDATE t go on like the statement behind WITH.
    if (next.isWord(QLatin1StringView("SELECT")) && main == QLatin1String("INSERT") && !insertHasSource) return true;
    if (next.isWord(QLatin1StringView("SET")) && main == QLatin1String("UPDATE") && !updateHasSet) return true;
    return false;
  }
};

// Words that begin a statement of their own on SQL Server or SQLite.
bool beginsStatement(const Token& t) {
  return t.isWordIn({"SELECT",  "INSERT",  "UPDATE", "DELETE",   "MERGE",   "TRUNCATE",   "DROP",       "CREATE",
                    "ALTER",   "EXEC",    "EXECUTE", "GRANT",   "REVOKE",  "DENY",       "DECLARE",    "SET",
                    "USE",     "BACKUP",  "RESTORE", "DBCC",    "KILL",    "SHUTDOWN",   "RECONFIGURE", "WAITFOR",
                    "BEGIN",   "COMMIT",  "ROLLBACK", "SAVE",   "IF",      "WHILE",      "PRINT",      "RAISERROR",
                    "THROW",   "RETURN",  "GOTO",    "BULK",    "WITH",    "PRAGMA",     "ATTACH",     "DETACH",
                    "VACUUM",  "REINDEX", "ANALYZE", "REPLACE", "GO"});
}

// Whether a statement-beginning word at the top level of a statement belongs to it.
class OneStatementScan {
 public:
  explicit OneStatementScan(const Token& first) : m_first(first.text.toUpper()) {}

  // prev and next: the significant tokens around t (nullptr at either end).
  bool belongs(const Token& t, const Token* prev, const Token* next) {
    const QString word = t.text.toUpper();
    auto prevIs = [&](std::initializer_list<const char*> words) { return prev && prev->isWordIn(words); };
    auto nextIs = [&](std::initializer_list<const char*> words) { return next && next->isWordIn(words); };
    const bool ddl = m_first == QLatin1String("CREATE") || m_first == QLatin1String("ALTER");
    const QString main = m_first == QLatin1String("WITH") ? m_main : m_first;
    bool ok = false;
    if (word == QLatin1String("SELECT")) {
      ok = prevIs({"UNION", "ALL", "EXCEPT", "INTERSECT", "AS"}) ||
           (main == QLatin1String("INSERT") && !m_insertHasSource) ||
           (m_first == QLatin1String("WITH") && m_main.isEmpty());
    } else if (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE")) {
      ok = (m_first == QLatin1String("WITH") && m_main.isEmpty()) ||
           (ddl && (prevIs({"ON", "OF", "FOR", "AFTER", "BEFORE", "INSTEAD"}) || (prev && prev->isPunct(',')))) ||
           (m_first == QLatin1String("MERGE") && prevIs({"THEN"})) || (word == QLatin1String("DELETE") && prevIs({"ON"}));
    } else if (word == QLatin1String("MERGE")) {
      ok = m_first == QLatin1String("WITH") && m_main.isEmpty();
    } else if (word == QLatin1String("SET")) {
      ok = ((main == QLatin1String("UPDATE") || m_first == QLatin1String("MERGE")) && prevIs({"UPDATE"})) ||
           (main == QLatin1String("UPDATE") && !m_setSeen) || (ddl && prevIs({"DELETE", "UPDATE"}));
    } else if (word == QLatin1String("EXEC") || word == QLatin1String("EXECUTE")) {
      ok = main == QLatin1String("INSERT") && !m_insertHasSource;
    } else if (word == QLatin1String("IF")) {
      ok = (ddl || m_first == QLatin1String("DROP")) && nextIs({"EXISTS", "NOT"});
    } else if (word == QLatin1String("REPLACE")) {
      ok = prevIs({"OR"});
    } else if (word == QLatin1String("WITH")) {
      ok = (next && next->isPunct('(')) || nextIs({"TIES", "CHECK", "NOCHECK", "ROLLUP", "CUBE", "FILLFACTOR"});
    } else if (word == QLatin1String("ALTER") || word == QLatin1String("DROP")) {
      ok = m_first == QLatin1String("ALTER") && nextIs({"COLUMN", "CONSTRAINT"});
    }
    see(word);
    return ok;
  }

  // Words that change what may follow.
  void see(const QString& word) {
    if (m_first == QLatin1String("WITH") && m_main.isEmpty() &&
        (word == QLatin1String("SELECT") || word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") ||
         word == QLatin1String("DELETE") || word == QLatin1String("MERGE"))) {
      m_main = word;
      return;
    }
    if (word == QLatin1String("SET")) m_setSeen = true;
    if (word == QLatin1String("VALUES") || word == QLatin1String("SELECT") || word == QLatin1String("EXEC") ||
        word == QLatin1String("EXECUTE") || word == QLatin1String("DEFAULT")) {
      m_insertHasSource = true;
    }
  }

 private:
  QString m_first;
  QString m_main;  // the statement behind WITH ...
  bool m_setSeen = false;
  bool m_insertHasSource = false;
};

}  // namespace

namespace {

std::size_t nextSignificant(const std::vector<Token>& tokens, std::size_t j) {
  while (j < tokens.size() && !tokens[j].significant()) ++j;
  return j;
}

// Whether tokens[j] is a WITH that begins a statement: a common table expression (name, its
// columns in brackets if any, AS and the bracketed query) or XMLNAMESPACES. Any other WITH is a
// table hint or an option of the statement it stands in (WITH (NOLOCK), WITH ROLLUP, WITH CHECK,
// WITH SCHEMABINDING, WITH EXECUTE AS ...).
bool beginsCommonTableExpression(const std::vector<Token>& tokens, std::size_t j) {
  if (!tokens[j].isWord(QLatin1StringView("WITH"))) return false;
  std::size_t k = nextSignificant(tokens, j + 1);
  if (k == tokens.size()) return false;
  if (tokens[k].isWord(QLatin1StringView("XMLNAMESPACES"))) return true;
  if (!tokens[k].isName()) return false;
  k = nextSignificant(tokens, k + 1);
  if (k < tokens.size() && tokens[k].isPunct('(')) {
    const int depth = tokens[k].depth;
    do {
      ++k;
    } while (k < tokens.size() && !(tokens[k].isPunct(')') && tokens[k].depth == depth));
    k = nextSignificant(tokens, k + 1);
  }
  if (k >= tokens.size() || !tokens[k].isWord(QLatin1StringView("AS"))) return false;
  k = nextSignificant(tokens, k + 1);
  return k < tokens.size() && tokens[k].isPunct('(');
}

// Whether tokens[j] is a GO that stands alone on its line (blanks and comments aside).
bool goStandsAlone(const std::vector<Token>& tokens, std::size_t j) {
  if (!tokens[j].isWord(QLatin1StringView("GO"))) return false;
  for (std::size_t k = j + 1; k < tokens.size(); ++k) {
    if (tokens[k].hasLineBreak()) return true;
    if (tokens[k].significant()) return false;
  }
  return true;
}

}  // namespace

std::vector<std::vector<Token>> splitBatch(const std::vector<Token>& tokens, StatementEnds ends) {
  std::vector<std::vector<Token>> out;
  std::vector<Token> current;
  SplitState state;
  bool goLine = false;  // the statement in hand is a GO alone on its line
  auto finish = [&] {
    out.push_back(std::move(current));
    current.clear();
    state = SplitState{};
    goLine = false;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.isPunct(';') && t.depth == 0 && !state.triggerBody) {
      finish();
      continue;
    }
    if (t.hasLineBreak() && t.depth == 0 && state.any && !state.triggerBody) {
      const std::size_t j = nextSignificant(tokens, i + 1);
      const bool more = j < tokens.size();
      // A GO line stands alone whatever the statement before it looks like, in either way.
      bool lineEnds = goLine || (more && goStandsAlone(tokens, j));
      if (!lineEnds && ends == StatementEnds::SemicolonOrNewLine && more) {
        lineEnds = (isStatementStart(tokens[j]) || beginsCommonTableExpression(tokens, j)) && !state.continuesWith(tokens[j]);
      }
      if (lineEnds) {
        current.push_back(t);
        finish();
        continue;
      }
    }
    if (t.significant() && !state.any) goLine = goStandsAlone(tokens, i);
    current.push_back(t);
    if (t.significant()) state.see(t);
  }
  finish();
  return out;
}


QString whyNotOneStatement(QStringView sql) {
  const std::vector<std::vector<Token>> statements = splitBatch(tokenize(sql));
  const std::vector<Token>* one = nullptr;
  for (const std::vector<Token>& statement : statements) {
    std::vector<const Token*> significant;
    for (const Token& t : statement) {
      if (t.significant()) significant.push_back(&t);
    }
    if (significant.empty() || (significant.size() == 1 && significant.front()->isWord(QLatin1StringView("GO")))) {
      continue;
    }
    if (one) {
      return QStringLiteral("Der SQL-Text enthält mehr als eine Anweisung (die zweite beginnt mit '%1')")
          .arg(significant.front()->text);
    }
    one = &statement;
  }
  if (!one) return QString();

  std::vector<const Token*> top;
  for (const Token& t : *one) {
    if (t.significant()) top.push_back(&t);
  }
  const Token& first = *top.front();
  if (first.isWordIn({"CREATE", "ALTER"})) {
    for (std::size_t i = 1; i < top.size() && i < 4; ++i) {
      if (top[i]->isWordIn({"TRIGGER", "PROCEDURE", "PROC", "FUNCTION"})) return QString();
    }
  }
  OneStatementScan scan(first);
  for (std::size_t i = 1; i < top.size(); ++i) {
    const Token& t = *top[i];
    if (t.depth != first.depth || !beginsStatement(t)) {
      if (t.kind == TokenKind::Word && t.depth == first.depth) scan.see(t.text.toUpper());
      continue;
    }
    const Token* next = i + 1 < top.size() ? top[i + 1] : nullptr;
    if (next && next->isPunct('(') && t.isWord(QLatin1StringView("REPLACE"))) continue;  // the function
    if (!scan.belongs(t, top[i - 1], next)) {
      return QStringLiteral("Der SQL-Text enthält mehr als eine Anweisung (die zweite beginnt mit '%1')").arg(t.text);
    }
  }
  return QString();
}

}  // namespace zamo::db::sql
