#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/backend.h"
#include "platform/db/tsql_translator.h"

namespace zamo::db {

// What an updatable record set needs to know of its table.
struct TableInfo {
  struct Column {
    QString name;
    ColumnType type;
    bool textAffinity = false;  // SQLite stores its values as text (a declared type with CHAR, CLOB or TEXT)
  };
  bool isTable = false;  // false for a view or a name that is not there
  std::vector<Column> columns;
  std::vector<int> key;  // primary key columns, in key order
  bool rowid = false;    // SQLite table without primary key: rows are named by rowid

  int indexOf(const QString& column) const;
};

// A query ready for the backend: the last statement of the batch, in the backend's dialect, with
// its own parameters.
struct PreparedQuery {
  QString sql;
  QList<Variant> parameters;
};

// The shared state behind every copy of a Connection and the record sets opened on it.
class ConnectionCore {
 public:
  explicit ConnectionCore(std::unique_ptr<Backend> backend);

  bool isOpen() const { return m_backend != nullptr; }
  void close();
  Dialect dialect() const { return m_dialect; }
  // Raises errors::kClosed once closed.
  Backend& backend();

  // With oneStatement, SQL text that holds more than one statement raises errors::kInvalidOperation
  // before anything runs (sql_batch.h, whyNotOneStatement).
  std::int64_t execute(const QString& sql, const QList<Variant>& parameters, bool oneStatement = false);
  // Runs all statements of the batch but the last and returns the last one.
  PreparedQuery prepareQuery(const QString& sql, const QList<Variant>& parameters, bool oneStatement = false);
  // Cached until a statement may have changed the schema; isTable is false for an unknown name.
  std::shared_ptr<const TableInfo> table(const QString& name);
  // The rows of a query. An updatable "SELECT ... FROM t WHERE 1 = 2" without parameters, the
  // way the program opens an empty set to add rows to, is answered with the columns of its first
  // answer on this connection, without a statement, until a statement of this connection may have
  // changed the schema: as long as the table() an updatable set writes through. Every other query
  // is sent, so a read-only look at the columns sees what another program changed.
  ResultSet query(const QString& sql, const PreparedQuery& prepared, bool updatable);
  // Whether query() answers that SQL from memory.
  bool knowsEmptySet(const QString& sql, const QList<Variant>& parameters, bool updatable) const;

  bool inTransaction = false;

 private:
  // A statement of a batch with its own parameters; on SQLite with its translation.
  struct PendingStatement {
    QString sql;
    QList<Variant> parameters;
    const TranslatedStatement* translated = nullptr;  // lives in m_translations for the call
  };
  // The statements to run for the SQL (translated on SQLite; the SQL as it is on SQL Server),
  // forgetting cached tables when one may change the schema. Raises before anything runs when the
  // "?" markers are not as many as the parameters given, for SQL text holding a NUL character, for
  // a statement the translation cannot run as SQL Server would, and, with oneStatement, for more
  // than one statement.
  std::vector<PendingStatement> checkedStatements(const QString& sql, const QList<Variant>& parameters,
                                                  bool oneStatement);
  // The statement as it runs now: on SQLite with a range beside each LIKE on a text column whose
  // pattern has a literal prefix. Asked right before it runs, so that the tables it looks at are
  // those the statements before it made.
  PreparedQuery ready(const PendingStatement& statement);
  // Runs a statement of a batch; a change of the schema makes the tables known so far stale.
  void run(const PendingStatement& statement, std::int64_t* changed);
  PreparedQuery withLikeRanges(const TranslatedStatement& statement, QList<Variant> parameters);
  bool isTextColumn(const LikeSite& site, const std::vector<TableRef>& tables);
  // The SQLite form of a statement text. The program sends the same few hundred texts again and
  // again, and translating them took a sixth of an order's import.
  const std::vector<TranslatedStatement>& translated(const QString& sql);
  std::shared_ptr<const TableInfo> loadSqliteTable(const QString& name);
  std::shared_ptr<const TableInfo> loadSqlServerTable(const QString& name);
  // Forgets what the schema told: tables and the columns of empty sets.
  void forgetSchema();

  std::unique_ptr<Backend> m_backend;
  Dialect m_dialect;
  QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
  QHash<QString, std::vector<ColumnInfo>> m_emptySets;  // by the SQL as written
  static constexpr qsizetype kTranslationCapacity = 1024;
  QHash<QString, std::vector<TranslatedStatement>> m_translations;
};

}  // namespace zamo::db
