/*
 * Runs SQL text on one backend connection: on SQL Server as written, on SQLite after translation.
 * execute() and prepareQuery() have checkedStatements() examine the whole text first, and each
 * statement then passes through ready(), which on SQLite may add bounds beside a LIKE. query()
 * sends a PreparedQuery unless it can answer an empty set from memory. Table descriptions and the
 * columns of empty sets are cached until forgetSchema() drops both; translations depend on the
 * text alone and outlive a schema change.
 */
#include "platform/db/connection_core.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>

#include "platform/db/db_errors.h"
#include "platform/db/like_prefix_range.h"
#include "platform/db/sql_batch.h"
#include "platform/db/sql_tokenizer.h"
#include "platform/db/tsql_translator.h"

namespace zamo::db {
namespace {

[[noreturn]] void parameterMismatch(const QString& sql, int markers, qsizetype given) {
  throw DatabaseError(errors::kInvalidOperation,
                      QStringLiteral("Die Anweisung hat %1 Parameter, übergeben wurden %2").arg(markers).arg(given),
                      sql);
}

// SQLite's affinity rule: a declared type with INT is an integer; else CHAR, CLOB or TEXT make text.
bool hasTextAffinity(const QString& declared) {
  const QString upper = declared.toUpper();
  // INT is tested first because it wins over the text words: "CHARINT" is an integer type to
  // SQLite, while "nvarchar(50)" passes this line and matches CHAR.
  if (upper.contains(QLatin1String("INT"))) return false;
  return upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
         upper.contains(QLatin1String("TEXT"));
}

}  // namespace

namespace {
// Relaxed: a count for reports, ordered with nothing else.
std::atomic<std::uint64_t> g_statements{0};
}  // namespace

void countStatement() { g_statements.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t statementCount() { return g_statements.load(std::memory_order_relaxed); }

// Ignores case and gives the first match. The result is used as an index into columns, so callers
// must rule out -1 first.
int TableInfo::indexOf(const QString& column) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

// The backend must not be null, as its dialect is read here. m_backend is declared before
// m_dialect and so is set by then; the stored copy lets dialect() answer even after close().
ConnectionCore::ConnectionCore(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend)), m_dialect(m_backend->dialect()) {}

// Can be called again once closed. table() looks in its cache before it asks for the backend, so
// without forgetSchema() a closed connection would go on describing the tables it knew.
void ConnectionCore::close() {
  m_backend.reset();
  forgetSchema();
  inTransaction = false;
}

Backend& ConnectionCore::backend() {
  if (!m_backend) {
    throw Error(errors::kClosed, QStringLiteral("Der Vorgang ist für eine geschlossene Verbindung nicht zulässig."));
  }
  return *m_backend;
}

std::vector<ConnectionCore::PendingStatement> ConnectionCore::checkedStatements(const QString& sql,
                                                                               const QList<Variant>& parameters,
                                                                               bool oneStatement) {
  // Both databases read the text only up to a NUL and would run what stands before it.
  if (sql.contains(QChar(u'\0'))) {
    throw DatabaseError(errors::kInvalidOperation, QStringLiteral("Der SQL-Text enthält ein NUL-Zeichen"), sql);
  }
  if (oneStatement) {
    const QString why = sql::whyNotOneStatement(sql);
    if (!why.isEmpty()) throw DatabaseError(errors::kInvalidOperation, why, sql);
  }
  std::vector<PendingStatement> out;
  if (m_dialect == Dialect::SqlServer) {
    // Forgotten before the statement runs. ready() looks up no table for SQL Server, so nothing
    // refills the cache in between and run() need not forget again.
    if (sql::mayChangeSchema(sql)) forgetSchema();
    const int markers = sql::countParameters(sql);
    if (markers != parameters.size()) parameterMismatch(sql, markers, parameters.size());
    out.push_back({sql, parameters, nullptr});
    return out;
  }
  // This reference, and the pointers to its elements handed out below, hold only while nothing is
  // added to m_translations. Running the statements and loading tables go straight to the backend
  // and never through translated(), which keeps them valid for the call.
  const std::vector<TranslatedStatement>& statements = translated(sql);
  int markers = 0;
  // The whole batch is looked at before a statement is handed out, so one that cannot be
  // translated at the end also keeps the first from running.
  for (const TranslatedStatement& s : statements) {
    markers += s.parameters;
    if (!s.error.isEmpty()) throw DatabaseError(errors::kNotTranslated, s.error, sql);
    if (s.changesSchema) forgetSchema();
  }
  if (markers != parameters.size()) parameterMismatch(sql, markers, parameters.size());
  qsizetype next = 0;
  // Parameters are dealt out in text order. For "UPDATE a SET x = ?; SELECT y FROM a WHERE z = ?
  // AND w = ?" the counts are 1 and 2: the first statement gets mid(0, 1), the second mid(1, 2).
  for (const TranslatedStatement& s : statements) {
    out.push_back({s.sql, parameters.mid(next, s.parameters), &s});
    next += s.parameters;
  }
  return out;
}

PreparedQuery ConnectionCore::ready(const PendingStatement& statement) {
  if (!statement.translated) return {statement.sql, statement.parameters};
  return withLikeRanges(*statement.translated, statement.parameters);
}

// The count is added to changed, not assigned, so that a batch sums up; null means the caller has
// no use for it.
void ConnectionCore::run(const PendingStatement& statement, std::int64_t* changed) {
  const PreparedQuery q = ready(statement);
  const std::int64_t n =
      backend().execute(q.sql, std::span<const Variant>(q.parameters.constData(), q.parameters.size()));
  if (changed) *changed += n;
  // checkedStatements() has forgotten the schema already, but ready() may have loaded tables
  // since, for a LIKE in this statement or an earlier one. Those descriptions predate the change
  // and must go too.
  if (statement.translated && statement.translated->changesSchema) forgetSchema();
}

// Builds the text anew from left to right: copied tells how far the original has been taken over,
// inserted how many parameters were added. A LikeSite holds positions in the original statement,
// so text is cut from statement.sql and parameter indexes are shifted by inserted. The sites must
// therefore come in text order. A skipped site changes neither counter, and its text follows with
// the next piece.
PreparedQuery ConnectionCore::withLikeRanges(const TranslatedStatement& statement, QList<Variant> parameters) {
  if (statement.likeSites.empty()) return {statement.sql, std::move(parameters)};
  PreparedQuery out;
  int copied = 0;
  int inserted = 0;
  for (const LikeSite& site : statement.likeSites) {
    // The pointer leads into the list that the inserts below may move, so it is taken anew for
    // each site and the pattern is copied out before them.
    const Variant* value = site.parameter >= 0 ? &parameters.at(site.parameter + inserted) : nullptr;
    if (value && (value->isNull() || value->isEmpty())) continue;
    const QString pattern = value ? value->toText() : site.pattern;
    const auto range = site.folded ? foldedLikePrefixRange(pattern, site.escape) : likePrefixRange(pattern, site.escape);
    // The range is tested first because it needs only the pattern, while isTextColumn() may have
    // to query the backend for a table it does not know yet.
    if (!range || !isTextColumn(site, statement.tables)) continue;
    out.sql += QStringView(statement.sql).mid(copied, site.open - copied);
    out.sql += u'(';
    // The parentheses make one operand of the LIKE and its bounds. A NOT before the site would
    // otherwise apply to the LIKE alone and leave the bounds in force.
    out.sql += QStringView(statement.sql).mid(site.open, site.close - site.open);
    // The folded text compares as it is stored in an index on it: binary.
    out.sql += site.folded ? QStringLiteral(" AND %1 >= ? AND %1 < ?)").arg(site.column)
                           : QStringLiteral(" AND %1 >= ? COLLATE NOCASE AND %1 < ? COLLATE NOCASE)").arg(site.column);
    copied = site.close;
    // With one site already expanded, inserted is 2, so a site with markersBefore 3 gets its
    // bounds at indexes 5 and 6. The lower bound goes first, as its marker does in the text.
    const int at = site.markersBefore + inserted;
    parameters.insert(at, Variant(range->first));
    parameters.insert(at + 1, Variant(range->second));
    inserted += 2;
  }
  out.sql += QStringView(statement.sql).mid(copied);
  out.parameters = std::move(parameters);
  return out;
}

// True only when each table the name can belong to is known and holds the column as text; in doubt
// the LIKE simply runs without bounds. A qualifier restricts the search to the table with that
// alias, or with that name if it has no alias: in "FROM Kunden k", k.Name finds the table and
// Kunden.Name does not.
bool ConnectionCore::isTextColumn(const LikeSite& site, const std::vector<TableRef>& tables) {
  bool found = false;
  for (const TableRef& ref : tables) {
    const bool named = !site.qualifier.isEmpty() &&
                       (site.qualifier.compare(ref.alias, Qt::CaseInsensitive) == 0 ||
                        (ref.alias.isEmpty() && site.qualifier.compare(ref.table, Qt::CaseInsensitive) == 0));
    if (!site.qualifier.isEmpty() && !named) continue;
    // A derived table, a view or a function could hold the column: nothing is known of it.
    if (ref.table.isEmpty()) return false;
    const std::shared_ptr<const TableInfo> info = table(ref.table);
    if (!info->isTable) return false;
    const int column = info->indexOf(site.name);
    // A qualified name had to be in this table. An unqualified one may belong to another table of
    // the list, so the search goes on.
    if (column < 0) {
      if (named) return false;
      continue;
    }
    if (!info->columns[static_cast<std::size_t>(column)].textAffinity) return false;
    found = true;
  }
  return found;
}

// Keyed by the exact text. An entry may also carry a translation error, so a text that cannot be
// translated raises again without a second attempt.
const std::vector<TranslatedStatement>& ConnectionCore::translated(const QString& sql) {
  if (auto it = m_translations.constFind(sql); it != m_translations.constEnd()) return *it;
  // Texts that carry their values inline never repeat; forgetting all at once keeps it simple.
  if (m_translations.size() >= kTranslationCapacity) m_translations.clear();
  return *m_translations.insert(sql, translateToSqlite(sql));
}

std::int64_t ConnectionCore::execute(const QString& sql, const QList<Variant>& parameters, bool oneStatement) {
  (void)backend();  // raises errors::kClosed once closed
  std::int64_t changed = 0;
  // The checks of all statements are complete before the first run(). If a later statement throws,
  // the earlier ones have been executed, and undoing them is up to a transaction of the caller.
  for (const PendingStatement& s : checkedStatements(sql, parameters, oneStatement)) run(s, &changed);
  return changed;
}

PreparedQuery ConnectionCore::prepareQuery(const QString& sql, const QList<Variant>& parameters, bool oneStatement) {
  (void)backend();  // raises errors::kClosed once closed
  const std::vector<PendingStatement> statements = checkedStatements(sql, parameters, oneStatement);
  if (statements.empty()) return {sql, parameters};  // let SQLite say what is wrong with it
  // Statements before the last one of a batch run first; the last one gives the rows.
  for (std::size_t i = 0; i + 1 < statements.size(); ++i) run(statements[i], nullptr);
  return ready(statements.back());
}

void ConnectionCore::forgetSchema() {
  m_tables.clear();
  m_emptySets.clear();
}

// Tests the same conditions as the shortcut at the start of query(), so the two must be changed
// together.
bool ConnectionCore::knowsEmptySet(const QString& sql, const QList<Variant>& parameters, bool updatable) const {
  return updatable && parameters.isEmpty() && m_emptySets.contains(sql);
}

ResultSet ConnectionCore::query(const QString& sql, const PreparedQuery& prepared, bool updatable) {
  if (updatable && prepared.parameters.isEmpty()) {
    if (const auto it = m_emptySets.constFind(sql); it != m_emptySets.constEnd()) {
      (void)backend();  // raises errors::kClosed once closed
      ResultSet result;
      result.columns = *it;
      // There are no rows, but the buffer still needs the column count as its width for rows
      // appended later.
      result.rows = RowBuffer(static_cast<int>(it->size()));
      return result;
    }
  }
  ResultSet result = backend().query(prepared.sql, prepared.parameters);
  // One table, one FROM, nothing joined or united: the answer is empty whatever the rows are.
  static const QRegularExpression emptySet(
      QStringLiteral("^\\s*SELECT\\s(?:(?!\\b(?:FROM|UNION|EXCEPT|INTERSECT)\\b).)+\\sFROM\\s+[\\w\\[\\]\".]+\\s+WHERE\\s+1\\s*=\\s*2\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // The row count matters beside the pattern: "SELECT COUNT(*) FROM t WHERE 1 = 2" matches it yet
  // returns one row, so it is not remembered. The cheap test for a final 2 spares most other texts
  // the regular expression.
  if (updatable && prepared.parameters.isEmpty() && result.rows.size() == 0 && sql.trimmed().endsWith(u'2') &&
      emptySet.match(sql).hasMatch()) {
    m_emptySets.insert(sql, result.columns);
  }
  return result;
}

// Names are cached in lower case, so different spellings share an entry. An unknown name or a view
// is cached as well, with isTable false. Callers may keep the pointer: forgetSchema() drops only
// the cache's share of it.
std::shared_ptr<const TableInfo> ConnectionCore::table(const QString& name) {
  const QString key = name.toLower();
  if (auto it = m_tables.constFind(key); it != m_tables.constEnd()) return *it;
  auto info = m_dialect == Dialect::Sqlite ? loadSqliteTable(name) : loadSqlServerTable(name);
  m_tables.insert(key, info);
  return info;
}

std::shared_ptr<const TableInfo> ConnectionCore::loadSqliteTable(const QString& name) {
  auto info = std::make_shared<TableInfo>();
  Backend& b = backend();
  const QList<Variant> args{Variant(name)};
  ResultSet kind = b.query(
      QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE AND type IN ('table', 'view')"),
      args);
  if (kind.rows.size() == 0 || kind.rows.value(kind.rows.rowId(0), 0).toText() != QLatin1String("table")) {
    return info;
  }
  info->isTable = true;
  // cid, name, type, notnull, dflt_value, pk
  ResultSet columns =
      b.query(QStringLiteral("PRAGMA table_info(%1)").arg(SqlDialect(Dialect::Sqlite).quoteName(name)), {});
  // SQLite reports pk as the column's place in the primary key, counted from 1, and 0 outside it.
  // For PRIMARY KEY (b, a) on columns a, b the pairs are (2, 0) and (1, 1); sorted, they give the
  // key 1, 0.
  std::vector<std::pair<std::int64_t, int>> key;
  for (int p = 0; p < columns.rows.size(); ++p) {
    const std::uint32_t row = columns.rows.rowId(p);
    TableInfo::Column column;
    column.name = columns.rows.value(row, 1).toText();
    const QString declared = columns.rows.value(row, 2).toText();
    column.type = columnTypeFromDeclared(declared);
    column.textAffinity = hasTextAffinity(declared);
    const std::int64_t pk = columns.rows.value(row, 5).toInt64();
    if (pk > 0) key.emplace_back(pk, static_cast<int>(info->columns.size()));
    info->columns.push_back(std::move(column));
  }
  std::sort(key.begin(), key.end());
  for (const auto& k : key) info->key.push_back(k.second);
  info->rowid = info->key.empty();
  return info;
}

// Leaves textAffinity and rowid false: the first is only consulted for translated statements, and
// a table without a primary key is known here by its empty key.
std::shared_ptr<const TableInfo> ConnectionCore::loadSqlServerTable(const QString& name) {
  auto info = std::make_shared<TableInfo>();
  Backend& b = backend();
  const QList<Variant> args{Variant(name)};
  ResultSet kind =
      b.query(QStringLiteral("SELECT TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ?"), args);
  if (kind.rows.size() == 0 || kind.rows.value(kind.rows.rowId(0), 0).toText() != QLatin1String("BASE TABLE")) {
    return info;
  }
  info->isTable = true;
  ResultSet columns = b.query(
      QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE "
                     "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? ORDER BY ORDINAL_POSITION"),
      args);
  for (int p = 0; p < columns.rows.size(); ++p) {
    const std::uint32_t row = columns.rows.rowId(p);
    TableInfo::Column column;
    column.name = columns.rows.value(row, 0).toText();
    QString declared = columns.rows.value(row, 1).toText();
    const Variant length = columns.rows.value(row, 2);
    const QString lower = declared.toLower();
    // Rebuilds the declared type from its parts: nvarchar with length 50 becomes "nvarchar(50)",
    // and SQL Server's length -1 becomes "(max)". Types such as text and image report a length too
    // but take none in a declaration, so the ending of the name is tested as well.
    if (!length.isNull() && (lower.endsWith(QLatin1String("char")) || lower.endsWith(QLatin1String("binary")))) {
      const std::int64_t n = length.toInt64();
      declared += n < 0 ? QStringLiteral("(max)") : QStringLiteral("(%1)").arg(n);
    } else if (lower == QLatin1String("decimal") || lower == QLatin1String("numeric")) {
      declared +=
          QStringLiteral("(%1,%2)").arg(columns.rows.value(row, 3).toInt64()).arg(columns.rows.value(row, 4).toInt64());
    }
    column.type = columnTypeFromDeclared(declared);
    info->columns.push_back(std::move(column));
  }
  ResultSet key = b.query(
      QStringLiteral("SELECT k.COLUMN_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS c "
                     "JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.CONSTRAINT_NAME = c.CONSTRAINT_NAME "
                     "AND k.TABLE_SCHEMA = c.TABLE_SCHEMA AND k.TABLE_NAME = c.TABLE_NAME "
                     "WHERE c.CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.TABLE_NAME = ? ORDER BY k.ORDINAL_POSITION"),
      args);
  // The rows arrive in key order, which info->key keeps; its entries are indexes into columns.
  for (int p = 0; p < key.rows.size(); ++p) {
    const int index = info->indexOf(key.rows.value(key.rows.rowId(p), 0).toText());
    if (index >= 0) info->key.push_back(index);
  }
  return info;
}

}  // namespace zamo::db
