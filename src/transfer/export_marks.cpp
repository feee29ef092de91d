#include "transfer/export_marks.h"

#include <algorithm>
#include <utility>

#include "erp/lookup_support.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/db/connection.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {

ExportMarks::ExportMarks(QString updateSql, QString traceName, Statements statements)
    : m_updateSql(std::move(updateSql)), m_traceName(std::move(traceName)), m_statements(statements) {}

void ExportMarks::keep(const QString& statement) {
  if (active()) m_kept << statement;
}

bool ExportMarks::write(const QString& exportName) {
  // Taken out first: whatever happens below, nothing stays kept for a later call.
  const QStringList statements = std::exchange(m_kept, QStringList());
  for (qsizetype first = 0; first < statements.size(); first += kMarksPerTransaction) {
    try {
      writeTransaction(statements, first, std::min(kMarksPerTransaction, statements.size() - first));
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
