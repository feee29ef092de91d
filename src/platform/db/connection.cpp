/*
 * Opens a database by the scheme of its target and runs statements, queries and transactions on a
 * core that copies of a connection share. Operations fetch that core through one check that
 * refuses a closed connection. A query is first looked up among held answers; otherwise it is
 * prepared, extended by key columns if the set is to be updatable, run, and its result columns are
 * matched to table columns so that edits can find their row. A transaction flag in the core keeps
 * begin, commit and rollback in step, and the guard builds on these three.
 */
#include "platform/db/connection.h"

#include "platform/db/connection_core.h"
#include "platform/db/db_errors.h"
#include "platform/db/held_reads.h"
#include "platform/db/recordset_state.h"
#include "platform/db/select_shape.h"

namespace zamo::db {
namespace {

// The observer lives in a function-local static, so it is built on first use and is ready even for
// calls made during static initialization.
StatementObserver& statementObserver() {
  static StatementObserver observer;
  return observer;
}

void observe(const QString& sql, const QList<Variant>& parameters) {
  if (statementObserver()) statementObserver()(sql, parameters);
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Where the columns of an updatable set come from, and the key columns its SELECT lacks.
struct UpdatePlan {
  // Shared ownership keeps the table description alive while open() works with it.
  std::shared_ptr<const TableInfo> table;
  QString tableName;
  std::vector<int> mapped;  // per SELECT item column: table column or -1
  bool itemsKnown = true;   // false when a "*" could not be expanded
  // Table columns behind the added result columns, in the order they were added;
  // RecordsetState::kRowid stands for the rowid.
  std::vector<int> hiddenBase;
};

// Returns why the set cannot be updated, or an empty string when it can. Refusals come before
// anything is added to hiddenBase or query.sql, so a refused query runs as prepared and has no
// hidden columns.
QString planUpdates(ConnectionCore& core, PreparedQuery& query, UpdatePlan& plan) {
  const SqlDialect dialect(core.dialect());
  auto quoted = [&](const QString& name) { return dialect.quoteName(name); };
  const SelectShape shape = analyzeSelect(query.sql);
  if (!shape.singleTable) {
    return QStringLiteral("Die Abfrage liest nicht genau eine Tabelle (Verknüpfung, DISTINCT, GROUP BY oder UNION)");
  }
  plan.table = core.table(shape.table);
  plan.tableName = shape.table;
  const TableInfo& table = *plan.table;
  if (!table.isTable) return QStringLiteral("'%1' ist keine Tabelle").arg(shape.table);
  if (table.key.empty() && !table.rowid) {
    return QStringLiteral("Die Tabelle '%1' hat keinen Primärschlüssel").arg(shape.table);
  }
  for (const SelectItem& item : shape.items) {
    // An item belongs to the table when it has no qualifier or is qualified by the table's name or
    // its alias, in any letter case.
    const bool ours = item.qualifier.isEmpty() || sameName(item.qualifier, shape.table) ||
                      (!shape.alias.isEmpty() && sameName(item.qualifier, shape.alias));
    switch (item.kind) {
      case SelectItem::Kind::Star:
        if (!ours) plan.itemsKnown = false;
        for (std::size_t i = 0; i < table.columns.size(); ++i) plan.mapped.push_back(static_cast<int>(i));
        break;
      case SelectItem::Kind::Column:
        plan.mapped.push_back(ours ? table.indexOf(item.column) : -1);
        break;
      case SelectItem::Kind::Expression:
        plan.mapped.push_back(-1);
        break;
    }
  }
  // Key columns the SELECT does not name are read as hidden columns behind the others.
  const QString prefix = quoted(shape.alias.isEmpty() ? shape.table : shape.alias) + u'.';
  QString extra;
  if (table.rowid) {
    extra = QStringLiteral(", ") + prefix + QStringLiteral("rowid");
    plan.hiddenBase.push_back(RecordsetState::kRowid);
  } else {
    for (int k : table.key) {
      // A key column that is already selected is read from there. For a key of columns 0 and 1
      // with only column 0 selected, just column 1 is added.
      if (std::find(plan.mapped.begin(), plan.mapped.end(), k) != plan.mapped.end()) continue;
      extra += QStringLiteral(", ") + prefix + quoted(table.columns[static_cast<std::size_t>(k)].name);
      plan.hiddenBase.push_back(k);
    }
  }
  // itemsEnd was measured on this very text, so the insertion must come before any other change to
  // it. "SELECT name FROM t a" with the key id becomes "SELECT name, a.id FROM t a", with id
  // quoted for the dialect.
  if (!extra.isEmpty()) query.sql.insert(shape.itemsEnd, extra);
  return QString();
}

}  // namespace

Connection::Connection() = default;
Connection::~Connection() = default;
Connection::Connection(const Connection&) = default;
Connection& Connection::operator=(const Connection&) = default;
Connection::Connection(std::shared_ptr<ConnectionCore> core) : m_core(std::move(core)) {}

Connection Connection::open(const QString& target) {
  // Only the first colon separates the scheme, so "sqlite:C:/data/x.db" keeps "C:/data/x.db"
  // whole. Without a colon the index is -1, and with a leading one 0; both end in the error below.
  const qsizetype colon = target.indexOf(u':');
  const QString scheme = target.left(colon).trimmed().toLower();
  const QString rest = target.mid(colon + 1);
  std::unique_ptr<Backend> backend;
  if (colon > 0 && scheme == QLatin1String("sqlite")) {
    backend = openSqliteBackend(rest);
  } else if (colon > 0 && scheme == QLatin1String("odbc")) {
    backend = openOdbcBackend(rest);
  } else {
    throw Error(errors::kConnectionFailed,
                QStringLiteral("Unbekannte Datenbankangabe '%1' (erwartet: sqlite:<Datei> oder odbc:<Verbindung>)")
                    .arg(target));
  }
  return Connection(std::make_shared<ConnectionCore>(std::move(backend)));
}

// The returned reference lives only as long as a copy of m_core does, so callers use it within
// their own call.
ConnectionCore& Connection::core() const {
  if (!m_core || !m_core->isOpen()) {
    throw Error(errors::kClosed, QStringLiteral("Der Vorgang ist für eine geschlossene Verbindung nicht zulässig."));
  }
  return *m_core;
}

bool Connection::isOpen() const { return m_core && m_core->isOpen(); }

void Connection::close() {
  if (m_core) m_core->close();
}

Dialect Connection::dialect() const { return core().dialect(); }

// The observer is told before the connection is checked, so it also sees a statement that then
// fails with kClosed.
std::int64_t Connection::execute(const QString& sql, const QList<Variant>& parameters) {
  observe(sql, parameters);
  ConnectionCore& c = core();
  held::executing(sql);
  return c.execute(sql, parameters);
}

std::int64_t Connection::executeOneStatement(const QString& sql, const QList<Variant>& parameters) {
  observe(sql, parameters);
  ConnectionCore& c = core();
  held::executing(sql);
  return c.execute(sql, parameters, true);
}

Recordset Connection::openRecordset(const QString& sql, const QList<Variant>& parameters, LockType lock) {
  return open(sql, parameters, lock, false);
}

Recordset Connection::openOneStatement(const QString& sql, const QList<Variant>& parameters, LockType lock) {
  return open(sql, parameters, lock, true);
}

Recordset Connection::open(const QString& sql, const QList<Variant>& parameters, LockType lock, bool oneStatement) {
  // Fetching the core first makes a closed connection fail even when a held answer would exist.
  ConnectionCore& c = core();
  // A held answer is no statement: the observer sees what is sent.
  if (auto answer = held::opening(m_core, sql, parameters, lock == LockType::ReadOnly)) return Recordset(std::move(answer));
  const bool updatable = lock != LockType::ReadOnly;
  if (!c.knowsEmptySet(sql, parameters, updatable)) observe(sql, parameters);
  // Preparation comes before planUpdates, which analyzes and edits the prepared text rather than
  // the caller's.
  PreparedQuery query = c.prepareQuery(sql, parameters, oneStatement);
  auto state = std::make_unique<RecordsetState>();
  state->core = m_core;
  state->dialect = c.dialect();
  UpdatePlan plan;
  if (lock == LockType::ReadOnly) {
    state->notUpdatable = QStringLiteral("Die Datensatzgruppe ist schreibgeschützt geöffnet");
  } else {
    // An empty reason marks the set as updatable; the code below tests exactly that.
    state->notUpdatable = planUpdates(c, query, plan);
  }

  ResultSet result = c.query(sql, query, updatable);
  state->columns = std::move(result.columns);
  state->rows = std::move(result.rows);
  const int total = static_cast<int>(state->columns.size());
  // Hidden key columns stand at the end, so subtracting their number leaves the caller's columns:
  // four read with one hidden give three visible.
  state->visible = total - static_cast<int>(plan.hiddenBase.size());
  for (int i = 0; i < state->visible; ++i) {
    const QString key = state->columns[static_cast<std::size_t>(i)].name.toLower();
    // When two columns share a name, the first one keeps it. Hidden columns are left out and
    // cannot be found by name.
    if (!state->byName.contains(key)) state->byName.insert(key, i);
  }

  if (state->notUpdatable.isEmpty()) {
    const TableInfo& table = *plan.table;
    std::vector<int> base = plan.mapped;
    // If a star was not expanded or the count does not match the result, positions cannot be
    // relied on, and the visible columns are matched by name instead.
    if (!plan.itemsKnown || static_cast<int>(base.size()) != state->visible) {
      base.clear();
      for (int i = 0; i < state->visible; ++i)
        base.push_back(table.indexOf(state->columns[static_cast<std::size_t>(i)].name));
    }
    // The hidden columns follow in the order planUpdates added them, so base has one entry per
    // result column and the loop below can index it up to total.
    base.insert(base.end(), plan.hiddenBase.begin(), plan.hiddenBase.end());
    for (int i = 0; i < total; ++i) {
      // The table's declaration rules the checks on assignment, whatever the driver reported.
      if (base[static_cast<std::size_t>(i)] >= 0) {
        state->columns[static_cast<std::size_t>(i)].type =
            table.columns[static_cast<std::size_t>(base[static_cast<std::size_t>(i)])].type;
      }
    }
    // A table with a rowid is addressed by it alone, otherwise by all its key columns. One that is
    // missing from the result makes the set read-only after all.
    for (int k : table.rowid ? std::vector<int>{RecordsetState::kRowid} : table.key) {
      const auto it = std::find(base.begin(), base.end(), k);
      if (it == base.end()) {
        state->notUpdatable = QStringLiteral("Der Schlüssel der Tabelle '%1' ist nicht lesbar").arg(plan.tableName);
        break;
      }
      state->keyColumns.push_back(static_cast<int>(it - base.begin()));
    }
    // Columns that come from no table column, such as expressions, get a null name to keep the
    // list aligned with the result.
    for (int b : base) {
      state->baseName.push_back(b == RecordsetState::kRowid ? QStringLiteral("rowid")
                                : b >= 0                    ? table.columns[static_cast<std::size_t>(b)].name
                                                            : QString());
    }
    state->baseColumn = std::move(base);
    state->table = plan.tableName;
  }
  // Must come before the state is moved into the Recordset; updatable sets are not handed over.
  if (lock == LockType::ReadOnly) held::opened(m_core, sql, parameters, *state);
  return Recordset(std::move(state));
}

void Connection::beginTrans() {
  ConnectionCore& c = core();
  if (c.inTransaction) {
    throw Error(errors::kInvalidOperation, QStringLiteral("Es ist bereits eine Transaktion geöffnet"));
  }
  c.backend().beginTransaction();
  // Set only after the backend has begun, so a failed begin does not leave the connection marked
  // as in a transaction.
  c.inTransaction = true;
}

void Connection::commitTrans() {
  ConnectionCore& c = core();
  if (!c.inTransaction) throw Error(errors::kNoTransaction, QStringLiteral("Es ist keine Transaktion geöffnet"));
  c.backend().commit();
  // If the backend's commit throws, the flag stays set and a rollback is still possible.
  c.inTransaction = false;
}

void Connection::rollback() {
  ConnectionCore& c = core();
  if (!c.inTransaction) throw Error(errors::kNoTransaction, QStringLiteral("Es ist keine Transaktion geöffnet"));
  // Cleared before the backend call, the reverse of commitTrans: even if the rollback throws, the
  // connection no longer counts as in a transaction and beginTrans can be tried again.
  c.inTransaction = false;
  held::rolledBack();
  c.backend().rollback();
}

bool Connection::inTransaction() const { return m_core && m_core->isOpen() && m_core->inTransaction; }

bool Connection::returnsWrittenRows() const { return core().backend().returnsWrittenRows(); }

// If beginTrans throws, the guard never comes into being and its destructor does not run, so a
// transaction someone else opened is not rolled back. The guard holds a reference, so the
// connection must outlive it.
TransactionGuard::TransactionGuard(Connection& connection) : m_connection(connection) { m_connection.beginTrans(); }

TransactionGuard::~TransactionGuard() {
  if (m_done) return;
  // Destructors are noexcept by default, so an exception leaving this one would end the process.
  try {
    m_connection.rollback();
  } catch (const std::exception&) {
    // Nothing more can be undone; the connection reports its state to the next caller.
  }
}

void TransactionGuard::commit() {
  m_connection.commitTrans();
  // Reached only when the commit succeeded; after a failed one the destructor still rolls back.
  m_done = true;
}

void setStatementObserver(StatementObserver observer) { statementObserver() = std::move(observer); }

}  // namespace zamo::db
