#include "platform/db/tsql_translator.h"

#include <QSet>

#include "platform/db/sql_tokenizer.h"

namespace zamo::db {
namespace {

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

// ---------------------------------------------------------------------------------------------
// Splitting a batch into statements.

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

  void see(const Token& t) {
    if (!any) first = t.kind == TokenKind::Word ? t.text.toUpper() : QString();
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
      if (first == QLatin1String("UPDATE") && t.isWord(QLatin1StringView("SET"))) updateHasSet = true;
      if (first == QLatin1String("INSERT") && t.isWordIn({"VALUES", "SELECT", "EXEC", "EXECUTE", "DEFAULT"})) {
        insertHasSource = true;
      }
      if (first == QLatin1String("WITH") && t.isWordIn({"SELECT", "INSERT", "UPDATE", "DELETE"})) {
        mainStatementSeen = true;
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
    if (next.isWord(QLatin1StringView("SELECT")) && first == QLatin1String("INSERT") && !insertHasSource) return true;
    if (next.isWord(QLatin1StringView("SET")) && first == QLatin1String("UPDATE") && !updateHasSet) return true;
    return false;
  }
};

std::vector<std::vector<Token>> splitBatch(const std::vector<Token>& tokens) {
  std::vector<std::vector<Token>> out;
  std::vector<Token> current;
  SplitState state;
  auto finish = [&] {
    out.push_back(std::move(current));
    current.clear();
    state = SplitState{};
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.isPunct(';') && t.depth == 0 && !state.triggerBody) {
      finish();
      continue;
    }
    if (t.hasLineBreak() && t.depth == 0 && state.any && !state.triggerBody) {
      std::size_t j = i + 1;
      while (j < tokens.size() && !tokens[j].significant()) ++j;
      if (j < tokens.size() && isStatementStart(tokens[j]) && !state.continuesWith(tokens[j])) {
        current.push_back(t);
        finish();
        continue;
      }
    }
    current.push_back(t);
    if (t.significant()) state.see(t);
  }
  finish();
  return out;
}

// ---------------------------------------------------------------------------------------------
// Rewriting one statement.

struct Tok : Token {
  bool dropped = false;
  QString before;
  QString after;
};

bool isConstraintWord(const Token& t) {
  return t.isWordIn({"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "INDEX", "KEY"});
}

bool isColumnConstraintWord(const Token& t) {
  return t.isWordIn({"NOT", "NULL", "DEFAULT", "CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "REFERENCES", "COLLATE",
                    "IDENTITY", "GENERATED", "AS", "ROWGUIDCOL", "SPARSE"});
}

bool isLockHint(const Token& t) {
  return t.isWordIn({"NOLOCK", "READUNCOMMITTED", "READCOMMITTED", "READCOMMITTEDLOCK", "REPEATABLEREAD", "SERIALIZABLE",
                    "UPDLOCK", "ROWLOCK", "PAGLOCK", "TABLOCK", "TABLOCKX", "HOLDLOCK", "READPAST", "XLOCK", "NOWAIT"});
}

class Statement {
 public:
  explicit Statement(const std::vector<Token>& tokens) {
    int depth = 0;
    for (const Token& token : tokens) {
      Tok t;
      static_cast<Token&>(t) = token;
      if (t.kind == TokenKind::Comment) {
        // Comments carry no meaning; a block comment still separates what stands around it.
        t.kind = TokenKind::Space;
        t.text = t.text.startsWith(QLatin1String("--")) ? QString() : QStringLiteral(" ");
      }
      t.depth = depth;
      if (t.isPunct('(')) ++depth;
      if (t.isPunct(')') && depth > 0) t.depth = --depth;
      m_t.push_back(std::move(t));
    }
  }

  // The statement in SQLite's dialect; empty when it has no effect there.
  QString translate() {
    const int f = nextSig(-1);
    if (f < 0) return QString();
    if (m_t[f].isWord(QLatin1StringView("GO")) && nextSig(f) < 0) return QString();
    if (m_t[f].isWord(QLatin1StringView("SET"))) {
      const int s = nextSig(f);
      if (s >= 0 && m_t[s].isWordIn({"QUOTED_IDENTIFIER", "ANSI_NULLS", "ANSI_PADDING", "ANSI_WARNINGS",
                                    "ANSI_NULL_DFLT_ON", "ARITHABORT", "CONCAT_NULL_YIELDS_NULL", "NUMERIC_ROUNDABORT",
                                    "NOCOUNT", "XACT_ABORT", "DATEFORMAT", "DATEFIRST", "LANGUAGE", "LOCK_TIMEOUT",
                                    "DEADLOCK_PRIORITY", "TRANSACTION", "IMPLICIT_TRANSACTIONS"})) {
        return QString();
      }
    }
    if (m_t[f].isWordIn({"CREATE", "ALTER"})) rewriteTableDefinition(f);
    for (int i = 0; i < size(); ++i) {
      if (!m_t[i].dropped && m_t[i].significant()) rewrite(i, i == f);
    }
    QString out;
    for (const Tok& t : m_t) {
      out += t.before;
      if (!t.dropped) out += t.text;
      out += t.after;
    }
    return out.trimmed();
  }


 private:
  int size() const { return static_cast<int>(m_t.size()); }

  int nextSig(int i) const {
    for (int j = i + 1; j < size(); ++j) {
      if (!m_t[j].dropped && m_t[j].significant()) return j;
    }
    return -1;
  }
  int prevSig(int i) const {
    for (int j = i - 1; j >= 0; --j) {
      if (!m_t[j].dropped && m_t[j].significant()) return j;
    }
    return -1;
  }
  bool sigIs(int i, auto pred) const { return i >= 0 && pred(m_t[i]); }

  int matching(int open) const {
    for (int j = open + 1; j < size(); ++j) {
      if (m_t[j].isPunct(')') && m_t[j].depth == m_t[open].depth) return j;
    }
    return size() - 1;
  }
  // The ")" that closes open before end; -1 when there is none.
  int closing(int open, int end) const {
    const int close = matching(open);
    return close < end && m_t[close].isPunct(')') && m_t[close].depth == m_t[open].depth ? close : -1;
  }

  // Drops tokens from..to together with the blanks in front, so that no double blank is left.
  void drop(int from, int to) {
    const bool spaceBefore = from > 0 && m_t[from - 1].kind == TokenKind::Space && !m_t[from - 1].dropped;
    const bool spaceAfter = to + 1 < size() && m_t[to + 1].kind == TokenKind::Space;
    for (int j = from; j <= to; ++j) m_t[j].dropped = true;
    if (spaceBefore) {
      m_t[from - 1].dropped = true;
    } else if (!spaceBefore && !spaceAfter && from > 0 && to + 1 < size()) {
      m_t[to].after += QLatin1Char(' ');
    }
  }

  // A name that may be qualified (owner.table); returns its last token.
  int qualifiedNameEnd(int i) const {
    while (i >= 0) {
      const int dot = nextSig(i);
      if (dot >= 0 && m_t[dot].isPunct('.') && sigIs(nextSig(dot), [](const Token& t) { return t.isName(); })) {
        i = nextSig(dot);
      } else {
        return i;
      }
    }
    return i;
  }

  void rewrite(int i, bool first) {
    Tok& t = m_t[i];
    if (t.kind == TokenKind::String && (t.text.startsWith(u'N') || t.text.startsWith(u'n'))) {
      t.text.remove(0, 1);
      return;
    }
    if (nameIn(t, {"dbo", "dba"}) && i + 2 < size() && m_t[i + 1].isPunct('.') && m_t[i + 2].isName() &&
        !sigIs(prevSig(i), [](const Token& p) { return p.isPunct('.'); })) {
      m_t[i].dropped = true;
      m_t[i + 1].dropped = true;
      return;
    }
    if (t.kind == TokenKind::QuotedName && t.text.startsWith(u'[') && t.text.contains(QLatin1String("]]"))) {
      // SQLite's brackets cannot hold a "]"; its double quotes can.
      QString name = t.name();
      t.text = u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    if (t.isPunct('(')) {
      rewriteLegacyHint(i);
      return;
    }
    if (t.kind != TokenKind::Word) return;

    const int next = nextSig(i);
    const int prev = prevSig(i);
    if (t.isWord(QLatin1StringView("TOP")) && sigIs(prev, [](const Token& p) {
          return p.isWordIn({"SELECT", "DISTINCT", "ALL"});
        })) {
      rewriteTop(i);
    } else if (first && t.isWord(QLatin1StringView("DELETE"))) {
      if (next >= 0 && !m_t[next].isWordIn({"FROM", "TOP"})) m_t[next].before += QStringLiteral("FROM ");
    } else if (t.isWord(QLatin1StringView("WITH")) && next >= 0) {
      if (m_t[next].isPunct('(') && prev >= 0) {
        drop(i, matching(next));
      } else if (m_t[next].isWordIn({"NOCHECK", "CHECK"}) && sigIs(nextSig(next), [](const Token& n) {
                   return n.isWordIn({"ADD", "CHECK", "NOCHECK"});
                 })) {
        drop(i, next);
      } else if (m_t[next].isWordIn({"FILLFACTOR", "PAD_INDEX", "IGNORE_DUP_KEY", "DROP_EXISTING",
                                    "STATISTICS_NORECOMPUTE", "SORT_IN_TEMPDB"})) {
        int end = next;
        for (int j = nextSig(next); j >= 0 && !(m_t[j].isWord(QLatin1StringView("ON")) && m_t[j].depth == t.depth);
             j = nextSig(j)) {
          end = j;
        }
        drop(i, end);
      }
    } else if (t.isWordIn({"CLUSTERED", "NONCLUSTERED"}) && sigIs(prev, [](const Token& p) {
                 return p.isWordIn({"KEY", "UNIQUE", "CREATE"});
               })) {
      drop(i, i);
    } else if (t.isWord(QLatin1StringView("ON")) && next >= 0 && nameIn(m_t[next], {"PRIMARY"}) &&
               !sigIs(nextSig(next), [](const Token& n) { return n.isWord(QLatin1StringView("KEY")); })) {
      drop(i, next);
    } else if (t.isWord(QLatin1StringView("TEXTIMAGE_ON")) && next >= 0 && m_t[next].isName()) {
      drop(i, next);
    } else if (t.isWordIn({"ISNULL", "LEFT", "RIGHT"}) && sigIs(next, [](const Token& n) { return n.isPunct('('); }) &&
               !sigIs(prev, [](const Token& p) { return p.isPunct('.'); })) {
      t.text = QStringLiteral("zamo_") + t.text.toLower();
    }
  }

  // "t (NOLOCK)": a parenthesis of lock hints behind a table name or alias.
  void rewriteLegacyHint(int open) {
    if (!sigIs(prevSig(open), [](const Token& p) { return p.isName(); })) return;
    const int close = matching(open);
    bool any = false;
    for (int j = nextSig(open); j >= 0 && j < close; j = nextSig(j)) {
      if (isLockHint(m_t[j])) {
        any = true;
      } else if (!m_t[j].isPunct(',')) {
        return;
      }
    }
    if (any) drop(open, close);
  }

  // SELECT TOP n ... -> SELECT ... LIMIT n, the LIMIT at the end of that SELECT.
  void rewriteTop(int top) {
    int countEnd = nextSig(top);
    if (countEnd < 0) return;
    QString count;
    if (m_t[countEnd].kind == TokenKind::Number) {
      count = m_t[countEnd].text;
    } else if (m_t[countEnd].isPunct('(')) {
      const int number = nextSig(countEnd);
      const int close = nextSig(number);
      if (number < 0 || m_t[number].kind != TokenKind::Number || close < 0 || !m_t[close].isPunct(')')) return;
      count = m_t[number].text;
      countEnd = close;
    } else {
      return;
    }
    const int after = nextSig(countEnd);
    if (after >= 0 && m_t[after].isWordIn({"PERCENT", "WITH"})) return;
    const int depth = m_t[top].depth;
    int last = countEnd;
    for (int j = countEnd + 1; j < size() && m_t[j].depth >= depth; ++j) {
      if (m_t[j].depth == depth && m_t[j].isWordIn({"UNION", "EXCEPT", "INTERSECT"})) return;
      if (m_t[j].significant()) last = j;
    }
    if (last == countEnd) return;
    m_t[last].after += QStringLiteral(" LIMIT ") + count;
    drop(top, countEnd);
  }

  // CREATE TABLE name (columns ...) and ALTER TABLE name ADD column.
  void rewriteTableDefinition(int first) {
    int table = nextSig(first);
    while (table >= 0 && m_t[table].isWordIn({"TEMP", "TEMPORARY"})) table = nextSig(table);
    if (table < 0 || !m_t[table].isWord(QLatin1StringView("TABLE"))) return;
    int name = nextSig(table);
    if (name >= 0 && m_t[name].isWord(QLatin1StringView("IF"))) {
      name = nextSig(name);
      if (name >= 0 && m_t[name].isWord(QLatin1StringView("NOT"))) name = nextSig(name);
      if (name >= 0 && m_t[name].isWord(QLatin1StringView("EXISTS"))) name = nextSig(name);
    }
    const int nameEnd = qualifiedNameEnd(name);
    if (nameEnd < 0) return;
    int k = nextSig(nameEnd);
    if (k < 0) return;
    if (m_t[first].isWord(QLatin1StringView("CREATE"))) {
      if (!m_t[k].isPunct('(')) return;
      const int close = matching(k);
      int start = k + 1;
      for (int j = k + 1; j <= close; ++j) {
        if (j == close || (m_t[j].isPunct(',') && m_t[j].depth == m_t[k].depth + 1)) {
          rewriteColumn(start, j);
          start = j + 1;
        }
      }
      return;
    }
    while (k >= 0 && m_t[k].isWordIn({"WITH", "NOCHECK", "CHECK"})) k = nextSig(k);
    if (k < 0 || !m_t[k].isWord(QLatin1StringView("ADD"))) return;
    int column = nextSig(k);
    if (column >= 0 && m_t[column].isWord(QLatin1StringView("COLUMN"))) column = nextSig(column);
    if (column >= 0) rewriteColumn(column, size());
  }

  // One column definition in tokens [begin, end).
  void rewriteColumn(int begin, int end) {
    const int name = nextSig(begin - 1);
    if (name < 0 || name >= end || !m_t[name].isName() || isConstraintWord(m_t[name])) return;
    const int type = nextSig(name);
    if (type < 0 || type >= end || !m_t[type].isName() || isColumnConstraintWord(m_t[type])) return;

    QString base = m_t[type].name();
    QString args;  // the width, "precision,scale" or "max"; empty for anything else
    int last = type;
    const int open = nextSig(type);
    if (open >= 0 && open < end && m_t[open].isPunct('(')) {
      const int close = closing(open, end);
      // Behind an unclosed parenthesis the rest of the statement belongs to the type: it stays
      // as written, for SQLite to report.
      if (close < 0) return;
      std::vector<int> inside;
      for (int j = nextSig(open); j >= 0 && j < close; j = nextSig(j)) inside.push_back(j);
      // Only a plain width is folded into the type name; anything else keeps every token, so
      // that nothing is glued together ("1 2") and no "?" goes missing from the count.
      const bool width = inside.size() == 1 && (m_t[inside[0]].kind == TokenKind::Number ||
                                                m_t[inside[0]].isWord(QLatin1StringView("max")));
      const bool precision = inside.size() == 3 && m_t[inside[0]].kind == TokenKind::Number &&
                             m_t[inside[1]].isPunct(',') && m_t[inside[2]].kind == TokenKind::Number;
      if (width || precision) {
        for (const int j : inside) args += m_t[j].text;
        for (int j = type + 1; j <= close; ++j) m_t[j].dropped = true;
      } else {
        for (int j = type + 1; j < open; ++j) m_t[j].dropped = true;
      }
      last = close;
    }
    QString lower = base.toLower();
    if (args.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0) {
      if (lower == QLatin1String("varchar")) base = QStringLiteral("text");
      if (lower == QLatin1String("nvarchar")) base = QStringLiteral("ntext");
      if (lower == QLatin1String("varbinary")) base = QStringLiteral("image");
      args.clear();
      lower = base.toLower();
    }
    m_t[type].kind = TokenKind::Word;
    m_t[type].text = args.isEmpty() ? base : base + u'(' + args + u')';

    bool hasCollate = false;
    bool hasCheck = false;
    bool hasDefault = false;
    int lastOfColumn = last;
    for (int j = nextSig(last); j >= 0 && j < end; j = nextSig(j)) {
      lastOfColumn = j;
      if (m_t[j].isWord(QLatin1StringView("COLLATE"))) {
        hasCollate = true;
        const int collation = nextSig(j);
        if (collation >= 0 && collation < end && !nameIn(m_t[collation], {"NOCASE", "BINARY", "RTRIM"})) {
          const QString c = m_t[collation].name().toUpper();
          m_t[collation].text = c.contains(QLatin1String("_CS")) || c.contains(QLatin1String("_BIN"))
                                    ? QStringLiteral("BINARY")
                                    : QStringLiteral("NOCASE");
        }
      } else if (m_t[j].isWord(QLatin1StringView("CHECK"))) {
        hasCheck = true;
      } else if (m_t[j].isWord(QLatin1StringView("DEFAULT"))) {
        hasDefault = true;
      }
    }

    const bool sized = lower == QLatin1String("char") || lower == QLatin1String("varchar") ||
                       lower == QLatin1String("nchar") || lower == QLatin1String("nvarchar");
    const bool text = sized || lower == QLatin1String("text") || lower == QLatin1String("ntext");
    if (text && !hasCollate) m_t[last].after += QStringLiteral(" COLLATE NOCASE");
    if ((lower == QLatin1String("timestamp") || lower == QLatin1String("rowversion")) && !hasDefault) {
      // No row version on SQLite; a constant default lets rows be inserted without one.
      m_t[last].after += QStringLiteral(" DEFAULT x'0000000000000000'");
    }
    bool widthOk = false;
    const int width = args.toInt(&widthOk);
    if (sized && widthOk && width > 0 && !hasCheck) {
      m_t[lastOfColumn].after += QStringLiteral(" CHECK(length(%1) <= %2)").arg(m_t[name].text).arg(width);
    }
  }

  std::vector<Tok> m_t;
};

}  // namespace

std::vector<TranslatedStatement> translateToSqlite(const QString& tsql) {
  std::vector<TranslatedStatement> out;
  for (const std::vector<Token>& tokens : splitBatch(sql::tokenize(tsql))) {
    Statement statement(tokens);
    const QString sql = statement.translate();
    if (sql.isEmpty()) continue;
    TranslatedStatement t;
    t.sql = sql;
    // Counted in the text that runs, so that the count is what the database will ask for.
    t.parameters = sql::countParameters(sql);
    for (const Token& token : tokens) {
      if (token.significant()) {
        t.changesSchema = token.isWordIn({"CREATE", "ALTER", "DROP"});
        break;
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace zamo::db
