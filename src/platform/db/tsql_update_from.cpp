// UPDATE ... FROM in SQLite's form. T-SQL names the target in the FROM clause and joins it there;
// SQLite joins its target with the FROM clause, which must not name it again (else the target
// meets every row of a second copy of itself) and whose ON conditions cannot see it.
#include <QStringList>

#include "platform/db/tsql_rewrites.h"

namespace zamo::db::tsql {
namespace {

using sql::Token;
using sql::TokenKind;

struct Source {
  enum class Join { First, Comma, Inner, Outer };
  Join join = Join::First;
  int start = 0;       // first token of the table (or of the derived table's parenthesis)
  int tableEnd = 0;    // last token of the table
  int alias = -1;      // the alias token
  int end = 0;         // last token of table, AS and alias
  int onStart = -1;    // first token of the ON condition
  int onEnd = -1;      // its last token
  bool derived = false;
};

class UpdateFrom {
 public:
  UpdateFrom(TokenEditor& e, int update) : m_e(e), m_update(update), m_depth(e[update].depth) {}

  void run() {
    const int target = m_e.nextSig(m_update);
    if (target < 0 || !m_e[target].isName() || m_e[target].isWord(QLatin1StringView("TOP"))) return;
    const int targetEnd = m_e.qualifiedNameEnd(target);
    const int set = m_e.nextSig(targetEnd);
    if (set < 0 || !m_e[set].isWord(QLatin1StringView("SET"))) return;
    const int from = topWord(set, {"FROM"});
    const int where = topWord(from >= 0 ? from : set, {"WHERE"});
    const int option = topWord(set, {"OPTION"});
    const int last = lastToken(option);
    stripSetQualifiers(set, from >= 0 ? from : where >= 0 ? where : last + 1);
    if (from < 0) return;

    const int fromEnd = m_e.prevSig(where >= 0 ? where : last + 1);
    std::vector<Source> sources;
    if (!readSources(from, fromEnd, sources)) return;
    const QString targetName = m_e[targetEnd].name();
    const Source* mine = nullptr;
    for (const Source& s : sources) {
      if (s.alias >= 0 && m_e[s.alias].name().compare(targetName, Qt::CaseInsensitive) == 0) mine = &s;
    }
    if (!mine) {
      for (const Source& s : sources) {
        if (s.derived || m_e[s.tableEnd].name().compare(targetName, Qt::CaseInsensitive) != 0) continue;
        if (mine) return;  // named twice: SQL Server refuses it as ambiguous, and so will SQLite
        mine = &s;
      }
    }
    if (!mine || mine->derived) return;  // not joined in FROM: SQLite reads it as T-SQL does

    bool outer = false;
    for (const Source& s : sources) outer = outer || s.join == Source::Join::Outer;
    const QString table = m_e.render(mine->start, mine->tableEnd).trimmed();
    const QString reference = mine->alias >= 0 ? m_e[mine->alias].text : m_e[mine->tableEnd].text;
    const QString assignments = m_e.render(set, m_e.prevSig(from)).trimmed();
    // A WHERE without a condition stays as written, for SQLite to refuse; dropped, the UPDATE
    // would change every row.
    if (where >= 0 && (m_e.nextSig(where) < 0 || (option >= 0 && m_e.nextSig(where) >= option))) return;
    const QString condition = where >= 0 ? m_e.render(m_e.nextSig(where), last).trimmed() : QString();
    const QString tail = option >= 0 ? u' ' + m_e.render(option, m_e.size() - 1).trimmed() : QString();
    QString sql;
    if (outer) {
      // Every row the joins give, also those without a partner, reaches the target through a copy
      // of it that carries the rowid.
      m_e[mine->start].before += QStringLiteral("(SELECT rowid AS zamo_rowid, * FROM ");
      m_e[mine->tableEnd].after += mine->alias >= 0 ? QStringLiteral(")") : QStringLiteral(") ") + reference;
      sql = QStringLiteral("UPDATE %1 AS zamo_target %2 FROM %3 WHERE zamo_target.rowid = %4.zamo_rowid")
                .arg(table, assignments, m_e.render(m_e.nextSig(from), fromEnd).trimmed(), reference);
      if (!condition.isEmpty()) sql += QStringLiteral(" AND (") + condition + u')';
    } else {
      // Inner joins only: the other tables side by side, every join condition in the WHERE.
      QStringList others;
      QStringList conditions;
      for (const Source& s : sources) {
        if (s.onStart >= 0) conditions << u'(' + m_e.render(s.onStart, s.onEnd).trimmed() + u')';
        if (&s != mine) others << m_e.render(s.start, s.end).trimmed();
      }
      if (!condition.isEmpty()) conditions << u'(' + condition + u')';
      sql = QStringLiteral("UPDATE %1").arg(table);
      if (mine->alias >= 0) sql += QStringLiteral(" AS ") + reference;
      sql += u' ' + assignments;
      if (!others.isEmpty()) sql += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
      if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    sql += tail;
    for (int j = 0; j < m_e.size(); ++j) {
      m_e[j].dropped = true;
      m_e[j].before.clear();
      m_e[j].after.clear();
    }
    m_e[0].before = sql;
  }

 private:
  bool top(int i) const { return m_e[i].depth == m_depth; }

  int topWord(int from, std::initializer_list<const char*> words) const {
    for (int j = m_e.nextSig(from); j >= 0; j = m_e.nextSig(j)) {
      if (top(j) && m_e[j].isWordIn(words)) return j;
    }
    return -1;
  }

  int lastToken(int option) const {
    int last = -1;
    for (int j = m_e.nextSig(m_update); j >= 0 && (option < 0 || j < option); j = m_e.nextSig(j)) last = j;
    return last;
  }

  // SET a.x = ..., b.y = ...: SQLite names the columns of SET without a table.
  void stripSetQualifiers(int set, int end) {
    int start = m_e.nextSig(set);
    while (start >= 0 && start < end) {
      int j = start;
      while (true) {
        const int dot = m_e.nextSig(j);
        if (dot < 0 || !m_e[dot].isPunct('.') || !m_e.sigIs(m_e.nextSig(dot), [](const Token& t) { return t.isName(); })) {
          break;
        }
        j = m_e.nextSig(dot);
      }
      if (j != start && m_e.sigIs(m_e.nextSig(j), [](const Token& t) { return t.isPunct('='); })) {
        for (int k = start; k < j; ++k) m_e[k].dropped = true;
      }
      // On to the next assignment behind a "," at the top.
      int k = m_e.nextSig(start);
      while (k >= 0 && k < end && !(m_e[k].isPunct(',') && top(k))) k = m_e.nextSig(k);
      start = k >= 0 && k < end ? m_e.nextSig(k) : -1;
    }
  }

  // The table sources of FROM ... up to fromEnd; false for a form this rewrite does not know.
  bool readSources(int from, int fromEnd, std::vector<Source>& out) const {
    Source::Join join = Source::Join::First;
    int i = m_e.nextSig(from);
    while (i >= 0 && i <= fromEnd) {
      Source s;
      s.join = join;
      s.start = i;
      if (m_e[i].isPunct('(')) {
        s.derived = true;
        s.tableEnd = m_e.matching(i);
      } else if (m_e[i].isName() && !isReservedWord(m_e[i])) {
        s.tableEnd = m_e.qualifiedNameEnd(i);
      } else {
        return false;
      }
      s.end = s.tableEnd;
      int k = m_e.nextSig(s.tableEnd);
      if (k >= 0 && k <= fromEnd && m_e[k].isWord(QLatin1StringView("AS"))) k = m_e.nextSig(k);
      if (k >= 0 && k <= fromEnd && m_e[k].isName() && !isReservedWord(m_e[k])) {
        s.alias = k;
        s.end = k;
        k = m_e.nextSig(k);
      }
      if (join == Source::Join::Inner || join == Source::Join::Outer) {
        if (k < 0 || k > fromEnd || !m_e[k].isWord(QLatin1StringView("ON"))) return false;
        s.onStart = m_e.nextSig(k);
        int j = s.onStart;
        int last = k;
        while (j >= 0 && j <= fromEnd && !(top(j) && (m_e[j].isPunct(',') || isJoinWord(m_e[j])))) {
          last = j;
          j = m_e.nextSig(j);
        }
        if (last == k) return false;
        s.onEnd = last;
        k = j;
      }
      out.push_back(s);
      if (k < 0 || k > fromEnd) return true;
      if (m_e[k].isPunct(',')) {
        join = Source::Join::Comma;
        i = m_e.nextSig(k);
        if (i < 0 || i > fromEnd) return false;  // a "," with nothing behind it
        continue;
      }
      // [INNER | CROSS | LEFT | RIGHT | FULL [OUTER]] JOIN
      join = Source::Join::Inner;
      if (m_e[k].isWordIn({"LEFT", "RIGHT", "FULL"})) join = Source::Join::Outer;
      const bool cross = m_e[k].isWord(QLatin1StringView("CROSS"));
      while (k >= 0 && k <= fromEnd && m_e[k].isWordIn({"INNER", "CROSS", "LEFT", "RIGHT", "FULL", "OUTER"})) {
        k = m_e.nextSig(k);
      }
      if (k < 0 || k > fromEnd || !m_e[k].isWord(QLatin1StringView("JOIN"))) return false;
      if (cross) join = Source::Join::Comma;
      i = m_e.nextSig(k);
      if (i < 0 || i > fromEnd) return false;
    }
    return !out.empty();
  }

  static bool isJoinWord(const Token& t) { return t.isWordIn({"JOIN", "INNER", "CROSS", "LEFT", "RIGHT", "FULL"}); }

  TokenEditor& m_e;
  int m_update;
  int m_depth;
};

}  // namespace

void rewriteUpdateFrom(TokenEditor& e, int update) { UpdateFrom(e, update).run(); }

}  // namespace zamo::db::tsql
