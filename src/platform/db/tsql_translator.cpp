#include "platform/db/tsql_translator.h"

#include <algorithm>

#include "platform/db/sql_batch.h"
#include "platform/db/tsql_rewrites.h"

namespace zamo::db {
namespace {

using sql::Token;
using sql::TokenKind;
using tsql::nameIn;
using tsql::Tok;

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

bool isIndexOption(const Token& t) {
  return t.isWordIn({"PAD_INDEX", "FILLFACTOR", "IGNORE_DUP_KEY", "STATISTICS_NORECOMPUTE", "STATISTICS_INCREMENTAL",
                    "SORT_IN_TEMPDB", "DROP_EXISTING", "ONLINE", "ALLOW_ROW_LOCKS", "ALLOW_PAGE_LOCKS", "MAXDOP",
                    "DATA_COMPRESSION", "OPTIMIZE_FOR_SEQUENTIAL_KEY", "RESUMABLE", "MAX_DURATION"});
}

// Session options that change nothing SQLite does.
bool isIgnoredSessionOption(const tsql::TokenEditor& e, int set) {
  const int option = e.nextSig(set);
  if (option < 0) return false;
  if (e[option].isWord(QLatin1StringView("DATEFIRST"))) {
    // The date functions count weeks from Sunday, as under the default 7.
    const int value = e.nextSig(option);
    return value >= 0 && e[value].text == QLatin1String("7") && e.nextSig(value) < 0;
  }
  return e[option].isWordIn({"QUOTED_IDENTIFIER", "ANSI_NULLS", "ANSI_PADDING", "ANSI_WARNINGS", "ANSI_NULL_DFLT_ON",
                             "ARITHABORT", "CONCAT_NULL_YIELDS_NULL", "NUMERIC_ROUNDABORT", "NOCOUNT", "XACT_ABORT",
                             "DATEFORMAT", "LANGUAGE", "LOCK_TIMEOUT", "DEADLOCK_PRIORITY", "TRANSACTION",
                             "IMPLICIT_TRANSACTIONS"});
}

class Statement : public tsql::TokenEditor {
 public:
  using TokenEditor::TokenEditor;

  TranslatedStatement translate() {
    TranslatedStatement out;
    const int f = nextSig(-1);
    if (f < 0) return out;
    if (at(f).isWord(QLatin1StringView("GO")) && nextSig(f) < 0) return out;
    if (at(f).isWord(QLatin1StringView("SET")) && isIgnoredSessionOption(*this, f)) return out;
    bool definition = false;  // of a table or an index, whose expressions SQLite keeps for itself
    if (at(f).isWordIn({"CREATE", "ALTER"})) {
      int k = nextSig(f);
      while (k >= 0 && at(k).isWordIn({"UNIQUE", "CLUSTERED", "NONCLUSTERED", "TEMP", "TEMPORARY"})) k = nextSig(k);
      definition = k >= 0 && at(k).isWordIn({"TABLE", "INDEX"});
      rewriteTableDefinition(f);
    }
    if (!definition) {
      tsql::rewriteFunctionCalls(*this);
      tsql::rewriteOperators(*this);
    }
    for (int i = 0; i < size(); ++i) {
      if (!at(i).dropped && at(i).significant()) rewrite(i, i == f);
    }
    if (at(f).isWord(QLatin1StringView("UPDATE"))) tsql::rewriteUpdateFrom(*this, f);
    out.error = error;
    const std::vector<tsql::LikeSiteTokens> sites = tsql::findLikeSites(*this);
    if (!sites.empty()) out.tables = tsql::tableRefs(*this);
    std::vector<int> starts;
    out.sql = text(&starts);
    for (const tsql::LikeSiteTokens& s : sites) out.likeSites.push_back(likeSite(s, starts));
    return out;
  }

 private:
  Tok& at(int i) { return (*this)[i]; }
  const Tok& at(int i) const { return (*this)[i]; }

  LikeSite likeSite(const tsql::LikeSiteTokens& s, const std::vector<int>& starts) const {
    LikeSite site;
    site.open = starts[static_cast<std::size_t>(s.columnStart)];
    site.close = starts[static_cast<std::size_t>(s.end)] + static_cast<int>(at(s.end).text.size());
    for (int j = s.columnStart; j <= s.columnEnd; ++j) {
      if (!at(j).dropped && at(j).significant()) site.column += at(j).text;
    }
    site.name = at(s.nameEnd).name();
    site.folded = s.folded;
    const int dot = prevSig(s.nameEnd);
    if (dot >= s.columnStart && at(dot).isPunct('.')) site.qualifier = at(prevSig(dot)).name();
    const Tok& pattern = at(s.pattern);
    if (pattern.kind == TokenKind::Parameter) {
      site.parameter = 0;
      for (int j = 0; j < s.pattern; ++j) {
        if (!at(j).dropped && at(j).kind == TokenKind::Parameter) ++site.parameter;
      }
    } else {
      site.pattern = Token{TokenKind::QuotedName, pattern.text}.name();
    }
    if (s.end != s.pattern) site.escape = Token{TokenKind::QuotedName, at(s.end).text}.name();
    site.markersBefore = site.parameter >= 0 ? site.parameter + 1 : 0;
    if (site.parameter < 0) {
      for (int j = 0; j < s.pattern; ++j) {
        if (!at(j).dropped && at(j).kind == TokenKind::Parameter) ++site.markersBefore;
      }
    }
    return site;
  }

  void rewrite(int i, bool first) {
    Tok& t = at(i);
    if (t.kind == TokenKind::String && (t.text.startsWith(u'N') || t.text.startsWith(u'n'))) {
      t.text.remove(0, 1);
      return;
    }
    if (nameIn(t, {"dbo", "dba"}) && i + 2 < size() && at(i + 1).isPunct('.') && at(i + 2).isName() &&
        !sigIs(prevSig(i), [](const Token& p) { return p.isPunct('.'); })) {
      at(i).dropped = true;
      at(i + 1).dropped = true;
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
      if (next >= 0 && !at(next).isWordIn({"FROM", "TOP"})) at(next).before += QStringLiteral("FROM ");
    } else if (t.isWord(QLatin1StringView("WITH")) && next >= 0) {
      if (at(next).isPunct('(') && prev >= 0) {
        if (isHintGroup(next)) drop(i, matching(next));
      } else if (at(next).isWordIn({"NOCHECK", "CHECK"}) && sigIs(nextSig(next), [](const Token& n) {
                   return n.isWordIn({"ADD", "CHECK", "NOCHECK"});
                 })) {
        drop(i, next);
      } else if (isIndexOption(at(next))) {
        // The old form without parentheses: WITH FILLFACTOR = 90, PAD_INDEX = ON
        const int end = optionListEnd(next, size());
        if (end >= 0) drop(i, end);
      }
    } else if (t.isWordIn({"CLUSTERED", "NONCLUSTERED"}) && sigIs(prev, [](const Token& p) {
                 return p.isWordIn({"KEY", "UNIQUE", "CREATE"});
               })) {
      drop(i, i);
    } else if (t.isWord(QLatin1StringView("ON")) && next >= 0 && nameIn(at(next), {"PRIMARY"}) &&
               !sigIs(nextSig(next), [](const Token& n) { return n.isWord(QLatin1StringView("KEY")); })) {
      drop(i, next);
    } else if (t.isWord(QLatin1StringView("TEXTIMAGE_ON")) && next >= 0 && at(next).isName()) {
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
    if (!at(close).isPunct(')')) return;
    bool any = false;
    for (int j = nextSig(open); j >= 0 && j < close; j = nextSig(j)) {
      if (isLockHint(at(j))) {
        any = true;
      } else if (!at(j).isPunct(',')) {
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
    if (at(countEnd).kind == TokenKind::Number) {
      count = at(countEnd).text;
    } else if (at(countEnd).isPunct('(')) {
      const int number = nextSig(countEnd);
      const int close = nextSig(number);
      if (number < 0 || at(number).kind != TokenKind::Number || close < 0 || !at(close).isPunct(')')) return;
      count = at(number).text;
      countEnd = close;
    } else {
      return;
    }
    const int after = nextSig(countEnd);
    if (after >= 0 && at(after).isWordIn({"PERCENT", "WITH"})) return;
    const int depth = at(top).depth;
    int select = prevSig(top);
    if (at(select).isWordIn({"DISTINCT", "ALL"})) select = prevSig(select);
    if (select < 0 || !at(select).isWord(QLatin1StringView("SELECT"))) return;
    // The group the SELECT stands in, and whether it is a part of a UNION, EXCEPT or INTERSECT.
    int groupStart = select;
    while (groupStart > 0 && at(groupStart - 1).depth >= depth) --groupStart;
    int groupEnd = countEnd;
    while (groupEnd + 1 < size() && at(groupEnd + 1).depth >= depth) ++groupEnd;
    bool compound = false;
    for (int j = groupStart; j <= groupEnd; ++j) {
      if (at(j).depth == depth && !at(j).dropped && at(j).isWordIn({"UNION", "EXCEPT", "INTERSECT"})) compound = true;
    }
    int last = countEnd;
    for (int j = countEnd + 1; j <= groupEnd; ++j) {
      if (at(j).dropped || !at(j).significant()) continue;
      if (compound && at(j).depth == depth) {
        // A part ends at the next operator; the last part before the ORDER BY (or FOR, OPTION)
        // that sorts the whole result.
        if (at(j).isWordIn({"UNION", "EXCEPT", "INTERSECT", "FOR", "OPTION"})) break;
        if (at(j).isWord(QLatin1StringView("ORDER")) &&
            sigIs(nextSig(j), [](const Token& n) { return n.isWord(QLatin1StringView("BY")); })) {
          break;
        }
      }
      last = j;
    }
    if (last == countEnd) return;
    if (compound) {
      // SQLite takes no LIMIT inside a part of a compound SELECT; a subquery of its own can.
      at(select).before.prepend(QStringLiteral("SELECT * FROM ("));
      at(last).after += QStringLiteral(" LIMIT ") + count + u')';
    } else {
      at(last).after += QStringLiteral(" LIMIT ") + count;
    }
    drop(top, countEnd);
  }

  // WITH ( ... ) behind a table or an index: table hints and index options that SQLite has no
  // use for. Anything else in it stays, for SQLite to report.
  bool isHintGroup(int open) const {
    const int close = matching(open);
    if (close <= open || !at(close).isPunct(')')) return false;
    return optionListEnd(nextSig(open), close) == prevSig(close);
  }

  // The last token of a list of hints and index options that begins at item and ends before end
  // ("NOLOCK, INDEX(ix_1), PAD_INDEX = OFF"); -1 when an entry is none of them.
  int optionListEnd(int item, int end) const {
    while (item >= 0 && item < end) {
      int last = item;  // of this entry
      const int next = nextSigBefore(item, end);
      if (at(item).isWordIn({"INDEX", "FORCESEEK"}) && next >= 0 && at(next).isPunct('(')) {
        // Index names or numbers, and the columns of FORCESEEK.
        last = matching(next);
        if (last >= end) return -1;
        for (int j = nextSig(next); j >= 0 && j < last; j = nextSig(j)) {
          if (!(at(j).isName() || at(j).kind == TokenKind::Number || at(j).isPunct(',') || at(j).isPunct('(') ||
                at(j).isPunct(')'))) {
            return -1;
          }
        }
      } else if ((at(item).isWord(QLatin1StringView("INDEX")) || isIndexOption(at(item))) && next >= 0 &&
                 at(next).isPunct('=')) {
        last = nextSigBefore(next, end);
        if (last < 0 || !(at(last).kind == TokenKind::Number || at(last).kind == TokenKind::Word ||
                          (at(item).isWord(QLatin1StringView("INDEX")) && at(last).isName()))) {
          return -1;
        }
        const int unit = nextSigBefore(last, end);
        if (unit >= 0 && at(unit).isWord(QLatin1StringView("MINUTES"))) last = unit;
      } else if (!isLockHint(at(item)) &&
                 !at(item).isWordIn({"NOEXPAND", "FORCESEEK", "FORCESCAN", "KEEPIDENTITY", "KEEPDEFAULTS",
                                     "IGNORE_CONSTRAINTS", "IGNORE_TRIGGERS", "FASTFIRSTROW", "SNAPSHOT"})) {
        return -1;
      }
      const int after = nextSigBefore(last, end);
      if (after < 0 || !at(after).isPunct(',')) return last;
      item = nextSigBefore(after, end);
    }
    return -1;
  }

  // CREATE TABLE name (columns ...) and ALTER TABLE name ADD column.
  void rewriteTableDefinition(int first) {
    int table = nextSig(first);
    while (table >= 0 && at(table).isWordIn({"TEMP", "TEMPORARY"})) table = nextSig(table);
    if (table < 0 || !at(table).isWord(QLatin1StringView("TABLE"))) return;
    int name = nextSig(table);
    if (name >= 0 && at(name).isWord(QLatin1StringView("IF"))) {
      name = nextSig(name);
      if (name >= 0 && at(name).isWord(QLatin1StringView("NOT"))) name = nextSig(name);
      if (name >= 0 && at(name).isWord(QLatin1StringView("EXISTS"))) name = nextSig(name);
    }
    const int nameEnd = qualifiedNameEnd(name);
    if (nameEnd < 0) return;
    int k = nextSig(nameEnd);
    if (k < 0) return;
    if (at(first).isWord(QLatin1StringView("CREATE"))) {
      if (!at(k).isPunct('(')) return;
      const int close = matching(k);
      int start = k + 1;
      for (int j = k + 1; j <= close; ++j) {
        if (j == close || (at(j).isPunct(',') && at(j).depth == at(k).depth + 1)) {
          rewriteColumn(start, j);
          start = j + 1;
        }
      }
      return;
    }
    while (k >= 0 && at(k).isWordIn({"WITH", "NOCHECK", "CHECK"})) k = nextSig(k);
    if (k < 0 || !at(k).isWord(QLatin1StringView("ADD"))) return;
    int column = nextSig(k);
    if (column >= 0 && at(column).isWord(QLatin1StringView("COLUMN"))) column = nextSig(column);
    if (column >= 0) rewriteColumn(column, size());
  }

  // One column definition in tokens [begin, end).
  void rewriteColumn(int begin, int end) {
    const int name = nextSig(begin - 1);
    if (name < 0 || name >= end || !at(name).isName() || isConstraintWord(at(name))) return;
    const int type = nextSig(name);
    if (type < 0 || type >= end || !at(type).isName() || isColumnConstraintWord(at(type))) return;

    QString base = at(type).name();
    QString args;  // the width, "precision,scale" or "max"; empty for anything else
    int last = type;
    const int open = nextSig(type);
    if (open >= 0 && open < end && at(open).isPunct('(')) {
      const int close = closing(open, end);
      // Behind an unclosed parenthesis the rest of the statement belongs to the type: it stays
      // as written, for SQLite to report.
      if (close < 0) return;
      std::vector<int> inside;
      for (int j = nextSig(open); j >= 0 && j < close; j = nextSig(j)) inside.push_back(j);
      // Only a plain width is folded into the type name; anything else keeps every token, so
      // that nothing is glued together ("1 2") and no "?" goes missing from the count.
      const bool width = inside.size() == 1 && (at(inside[0]).kind == TokenKind::Number ||
                                                at(inside[0]).isWord(QLatin1StringView("max")));
      const bool precision = inside.size() == 3 && at(inside[0]).kind == TokenKind::Number &&
                             at(inside[1]).isPunct(',') && at(inside[2]).kind == TokenKind::Number;
      if (width || precision) {
        for (const int j : inside) args += at(j).text;
        for (int j = type + 1; j <= close; ++j) at(j).dropped = true;
      } else {
        for (int j = type + 1; j < open; ++j) at(j).dropped = true;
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
    // A bracketed name that is no plain word ("[int);DROP TABLE t;--]") stays quoted, so that it
    // stays one name.
    const bool plain = !base.isEmpty() && !base.front().isDigit() &&
                       std::all_of(base.cbegin(), base.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
    at(type).kind = plain ? TokenKind::Word : TokenKind::QuotedName;
    const QString typeName = plain ? base : u'"' + QString(base).replace(u'"', QStringLiteral("\"\"")) + u'"';
    at(type).text = args.isEmpty() ? typeName : typeName + u'(' + args + u')';

    bool hasCollate = false;
    bool hasCheck = false;
    bool hasDefault = false;
    int lastOfColumn = last;
    for (int j = nextSig(last); j >= 0 && j < end; j = nextSig(j)) {
      lastOfColumn = j;
      if (at(j).isWord(QLatin1StringView("COLLATE"))) {
        hasCollate = true;
        const int collation = nextSig(j);
        if (collation >= 0 && collation < end && !nameIn(at(collation), {"NOCASE", "BINARY", "RTRIM"})) {
          const QString c = at(collation).name().toUpper();
          at(collation).text = c.contains(QLatin1String("_CS")) || c.contains(QLatin1String("_BIN"))
                                    ? QStringLiteral("BINARY")
                                    : QStringLiteral("NOCASE");
        }
      } else if (at(j).isWord(QLatin1StringView("CHECK"))) {
        hasCheck = true;
      } else if (at(j).isWord(QLatin1StringView("DEFAULT"))) {
        hasDefault = true;
      }
    }

    const bool sized = lower == QLatin1String("char") || lower == QLatin1String("varchar") ||
                       lower == QLatin1String("nchar") || lower == QLatin1String("nvarchar");
    const bool text = sized || lower == QLatin1String("text") || lower == QLatin1String("ntext");
    if (text && !hasCollate) at(last).after += QStringLiteral(" COLLATE NOCASE");
    if ((lower == QLatin1String("timestamp") || lower == QLatin1String("rowversion")) && !hasDefault) {
      // No row version on SQLite; a constant default lets rows be inserted without one.
      at(last).after += QStringLiteral(" DEFAULT x'0000000000000000'");
    }
    bool widthOk = false;
    const int width = args.toInt(&widthOk);
    if (sized && widthOk && width > 0 && !hasCheck) {
      at(lastOfColumn).after += QStringLiteral(" CHECK(length(%1) <= %2)").arg(at(name).text).arg(width);
    }
  }

};

}  // namespace

TranslatedStatement translateStatement(const std::vector<Token>& tokens) {
  TranslatedStatement t;
  if (std::all_of(tokens.begin(), tokens.end(), [](const Token& token) { return token.closed(); })) {
    t = Statement(tokens).translate();
  } else {
    // A literal or name that runs to the end would swallow whatever a rewrite put behind it: the
    // statement goes to SQLite as written, which refuses it; blanks at its end belong to it.
    for (const Token& token : tokens) t.sql += token.text;
  }
  if (t.sql.isEmpty()) return t;
  // Counted in the text that runs, so that the count is what the database will ask for.
  t.parameters = sql::countParameters(t.sql);
  for (const Token& token : tokens) {
    if (token.significant()) {
      t.changesSchema = token.isWordIn({"CREATE", "ALTER", "DROP"});
      break;
    }
  }
  return t;
}

std::vector<TranslatedStatement> translateToSqlite(const QString& tsql) {
  std::vector<TranslatedStatement> out;
  for (const std::vector<Token>& tokens : sql::splitBatch(sql::tokenize(tsql))) {
    TranslatedStatement t = translateStatement(tokens);
    if (!t.sql.isEmpty()) out.push_back(std::move(t));
  }
  return out;
}

}  // namespace zamo::db
