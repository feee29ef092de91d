#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <cstdint>
#include <memory>

#include "platform/db/backend.h"
#include "platform/db/db_errors.h"
#include "platform/db/tsql_functions.h"

namespace zamo::db {
namespace {

// Prepared statements by their text. The import runs the same few hundred statements for every
// order, and parsing them anew took a fifth of its time. A statement is leased while it runs and
// reset when it is given back, so it holds no lock between calls; a statement that is leased
// already (a query inside a query) is prepared once more for that call alone. Statements prepared
// with sqlite3_prepare_v2 prepare themselves again after a change of the schema.
class StatementCache {
 public:
  explicit StatementCache(sqlite3* db) : m_db(db) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache() {
    for (const Entry& entry : std::as_const(m_entries)) sqlite3_finalize(entry.stmt);
  }

  // The statement for `utf8`, leased; nullptr with SQLite's error when it cannot be prepared.
  sqlite3_stmt* lease(const QByteArray& utf8, bool* cached) {
    auto it = m_entries.find(utf8);
    if (it != m_entries.end() && !it->leased) {
      it->leased = true;
      it->lastUse = ++m_clock;
      *cached = true;
      return it->stmt;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      return nullptr;
    }
    *cached = it == m_entries.end() && s != nullptr;
    if (*cached) {
      if (m_entries.size() >= kCapacity) evictOldest();
      m_entries.insert(utf8, Entry{s, true, ++m_clock});
    }
    return s;
  }

  void giveBack(const QByteArray& utf8, sqlite3_stmt* s, bool cached) {
    if (!cached) {
      sqlite3_finalize(s);
      return;
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    m_entries[utf8].leased = false;
  }

 private:
  struct Entry {
    sqlite3_stmt* stmt = nullptr;
    bool leased = false;
    std::uint64_t lastUse = 0;
  };
  static constexpr qsizetype kCapacity = 256;

  void evictOldest() {
    auto oldest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (!it->leased && (oldest == m_entries.end() || it->lastUse < oldest->lastUse)) oldest = it;
    }
    if (oldest == m_entries.end()) return;
    sqlite3_finalize(oldest->stmt);
    m_entries.erase(oldest);
  }

  sqlite3* m_db;
  QHash<QByteArray, Entry> m_entries;
  std::uint64_t m_clock = 0;
};

// A statement of the cache for the length of one call.
class Statement {
 public:
  Statement(StatementCache& cache, QByteArray utf8) : m_cache(cache), m_utf8(std::move(utf8)) {
    m_stmt = m_cache.lease(m_utf8, &m_cached);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() {
    if (m_stmt) m_cache.giveBack(m_utf8, m_stmt, m_cached);
  }
  sqlite3_stmt* get() const { return m_stmt; }

 private:
  StatementCache& m_cache;
  QByteArray m_utf8;
  sqlite3_stmt* m_stmt = nullptr;
  bool m_cached = false;
};

class SqliteBackend final : public Backend {
 public:
  explicit SqliteBackend(sqlite3* db) : m_db(db), m_statements(std::make_unique<StatementCache>(db)) {}
  ~SqliteBackend() override {
    m_statements.reset();
    sqlite3_close_v2(m_db);
  }

  Dialect dialect() const override { return Dialect::Sqlite; }
  bool returnsWrittenRows() const override { return true; }

  std::int64_t execute(const QString& sql, std::span<const Variant> parameters) override {
    countStatement();
    const sqlite3_int64 before = sqlite3_total_changes64(m_db);
    Statement st(*m_statements, sql.toUtf8());
    if (!st.get()) fail(sql);
    bind(st.get(), parameters, sql);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(sql);
    return sqlite3_total_changes64(m_db) - before;
  }

  ResultSet query(const QString& sql, std::span<const Variant> parameters) override {
    countStatement();
    Statement st(*m_statements, sql.toUtf8());
    if (!st.get()) fail(sql);
    sqlite3_stmt* s = st.get();
    bind(s, parameters, sql);
    // The first step comes before the columns are read: a statement from the cache that the
    // schema has changed under prepares itself again there, with the columns of the new schema.
    int rc = sqlite3_step(s);
    const int n = sqlite3_column_count(s);
    ResultSet result{{}, RowBuffer(n)};
    std::vector<ValueKind> kinds;
    for (int c = 0; c < n; ++c) {
      ColumnInfo info;
      info.name = QString::fromUtf8(sqlite3_column_name(s, c));
      info.type = declaredType(sqlite3_column_decltype(s, c));
      kinds.push_back(info.type.kind);
      result.columns.push_back(std::move(info));
    }
    RowBuffer& rows = result.rows;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
      const std::uint32_t row = rows.appendRow();
      for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(s, c)) {
          case SQLITE_NULL:
            break;
          case SQLITE_INTEGER:
            storeIntegerCell(rows, row, c, kinds[c], sqlite3_column_int64(s, c));
            break;
          case SQLITE_FLOAT:
            storeRealCell(rows, row, c, kinds[c], sqlite3_column_double(s, c));
            break;
          case SQLITE_BLOB: {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
            const QByteArray hex = hexText(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, c))).toUtf8();
            rows.setText(row, c, hex.constData(), static_cast<std::size_t>(hex.size()));
            break;
          }
          default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            storeTextCell(rows, row, c, kinds[c], text, static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
            break;
          }
        }
      }
    }
    if (rc != SQLITE_DONE) fail(sql);
    resolveExpressionColumns(result);
    return result;
  }

  void beginTransaction() override { execute(QStringLiteral("BEGIN"), {}); }
  void commit() override { execute(QStringLiteral("COMMIT"), {}); }
  void rollback() override { execute(QStringLiteral("ROLLBACK"), {}); }

 private:
  // Declared types repeat from query to query; reading them once keeps small queries cheap.
  ColumnType declaredType(const char* declared) {
    if (!declared) return ColumnType{};
    const QByteArray key(declared);
    auto it = m_declaredTypes.constFind(key);
    if (it == m_declaredTypes.constEnd())
      it = m_declaredTypes.insert(key, columnTypeFromDeclared(QString::fromUtf8(key)));
    return *it;
  }

  [[noreturn]] void fail(const QString& sql) const {
    throw DatabaseError(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
  }

  void bind(sqlite3_stmt* s, std::span<const Variant> parameters, const QString& sql) const {
    int i = 1;
    for (const Variant& v : parameters) {
      int rc = SQLITE_OK;
      switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
          rc = sqlite3_bind_null(s, i);
          break;
        case VarType::Boolean:
          // The ERP's true is -1; a bit column reads any value but 0 as true.
          rc = sqlite3_bind_int64(s, i, v.toBool() ? -1 : 0);
          break;
        case VarType::Integer:
        case VarType::Long:
        case VarType::LongLong:
          rc = sqlite3_bind_int64(s, i, v.toInt64());
          break;
        case VarType::Double:
        case VarType::Currency:
          rc = sqlite3_bind_double(s, i, v.toDouble());
          break;
        case VarType::Date: {
          const QByteArray text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
          rc = sqlite3_bind_text(s, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
          break;
        }
        case VarType::String: {
          const QByteArray text = v.toText().toUtf8();
          rc = sqlite3_bind_text(s, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
          break;
        }
      }
      if (rc != SQLITE_OK) fail(sql);
      ++i;
    }
  }

  sqlite3* m_db;
  std::unique_ptr<StatementCache> m_statements;
  QHash<QByteArray, ColumnType> m_declaredTypes;
};

}  // namespace

std::unique_ptr<Backend> openSqliteBackend(const QString& path) {
  sqlite3* db = nullptr;
  const QByteArray file = path.toUtf8();
  // The program is single-threaded: a connection never needs SQLite's per-call locking.
  const int rc =
      sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw Error(errors::kConnectionFailed, QStringLiteral("%1: %2").arg(message, path));
  }
  auto backend = std::make_unique<SqliteBackend>(db);
  // A second program on the same embedded database (a service beside a person's instance) holds the
  // write lock for a whole document save; waiting five seconds failed saves on a busy machine.
  sqlite3_busy_timeout(db, 30000);
  if (registerTsqlFunctions(db) != SQLITE_OK) {
    throw Error(errors::kConnectionFailed, QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_errmsg(db)), path));
  }
  try {
    // A file that is no database opens fine; the first read finds out.
    backend->query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
  } catch (const Error& e) {
    throw Error(errors::kConnectionFailed, QStringLiteral("%1: %2").arg(e.description(), path));
  }
  return backend;
}

}  // namespace zamo::db
