#include "transfer/export_marks.h"

#include <algorithm>
#include <utility>

#include "erp/lookup_support.h"
#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "platform/db/connection.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// The longest a connection that waits for SQLite's write lock sleeps between two looks at it.
constexpr qint64 kLongestLockPollMs = 100;

// SQLite hands its write lock to no one who waits for it: a waiting connection (an ERP user's
// program, a second instance of this one) sleeps and looks again, up to kLongestLockPollMs between
// looks once it has waited a while. Transactions that follow one another without a break would keep
// it out for the whole of the marks, however short each is. So on SQLite the marks pause after each
// transaction for half the time it took (at most the longest sleep of a waiting connection),
// letting window messages run: a waiting connection finds the lock free within a look or two. The
// ERP's server queues the sessions that wait for a lock and hands it to the next one at the commit:
// it needs no pause.
void letWaitingWritersIn(qint64 transactionMs) {
  const qint64 pause = std::clamp<qint64>(transactionMs / 2, 1, kLongestLockPollMs);
  const qint64 start = clock().steadyMilliseconds();
  do {
    DoEvents();
    clock().sleep(1);
  } while (clock().steadyMilliseconds() - start < pause);
}

}  // namespace

ExportMarks::ExportMarks(QString updateSql, QString traceName, Statements statements)
    : m_updateSql(std::move(updateSql)), m_traceName(std::move(traceName)), m_statements(statements) {}

void ExportMarks::keep(const QString& statement) {
  if (active()) m_kept << statement;
}

bool ExportMarks::write(const QString& exportName) {
  // Taken out first: whatever happens below, nothing stays kept for a later call.
  const QStringList statements = std::exchange(m_kept, QStringList());
  qint64 lastTransactionMs = 0;
  for (qsizetype first = 0; first < statements.size(); first += kMarksPerTransaction) {
    try {
      if (first > 0 && mandantDatabase().connection().dialect() == db::Dialect::Sqlite) {
        letWaitingWritersIn(lastTransactionMs);
      }
      const qint64 start = clock().steadyMilliseconds();
      writeTransaction(statements, first, std::min(kMarksPerTransaction, statements.size() - first));
      lastTransactionMs = clock().steadyMilliseconds() - start;
    } catch (const Error& e) {
      WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + exportName + QStringLiteral(": ") + e.description());
      // The later transactions do not run: what failed this one (a lost connection, a server that
      // refuses or keeps the rows locked past the busy time, a full disk) would fail each of them
      // too, each after a wait of its own, while a record left unmarked costs only its export once
      // more in the next run.
      return false;
    }
  }
  return true;
}

void ExportMarks::writeTransaction(const QStringList& statements, qsizetype first, qsizetype count) {
  db::Connection& connection = mandantDatabase().connection();
  // A transaction that someone else left open is not ours to end: beginTrans refuses it.
  connection.beginTrans();
  WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion gestartet"));
  try {
    for (qsizetype i = first; i < first + count; ++i) {
      const QString& statement = statements.at(i);
      WriteLogExtended(gsLogFile, QStringLiteral("Update-Befehl wird ausgeführt: ") + statement);
      if (m_statements == Statements::One) {
        connection.executeOneStatement(statement);
      } else {
        connection.execute(statement);
      }
    }
    connection.commitTrans();
  } catch (const Error&) {
    try {
      if (connection.inTransaction()) connection.rollback();
    } catch (const Error&) {
      // A connection that is gone has taken its transaction with it.
    }
    WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion verworfen"));
    throw;
  }
  WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion ausgeführt"));
}

}  // namespace zamo
