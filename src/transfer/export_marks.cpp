#include "transfer/export_marks.h"

#include "erp/lookup_support.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {

ExportMarks::ExportMarks(QString updateSql, QString traceName)
    : m_updateSql(std::move(updateSql)), m_traceName(std::move(traceName)) {}

ExportMarks::~ExportMarks() { rollback(); }

void ExportMarks::begin() {
  if (!active() || m_open) return;
  mandantDatabase().beginTrans();
  m_open = true;
  WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion gestartet"));
}

void ExportMarks::commit() {
  if (!m_open) return;
  mandantDatabase().commitTrans();
  m_open = false;
  WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion ausgeführt"));
}

void ExportMarks::commitOrLog(const QString& exportName) {
  try {
    commit();
  } catch (const Error& e) {
    rollback();
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + exportName + QStringLiteral(": ") + e.description());
  }
}

void ExportMarks::rollback() noexcept {
  if (!m_open) return;
  m_open = false;
  try {
    mandantDatabase().rollback();
  } catch (const Error&) {
    // A connection that is gone has taken its transaction with it.
  }
  WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion verworfen"));
}

}  // namespace zamo
