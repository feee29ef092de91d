#include "exports/order_status_marks.h"

#include "erp/lookup_support.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "platform/values/variant.h"
#include "transfer/sql_template.h"
#include "transfer/template_text.h"

namespace zamo {

OrderStatusMarks::OrderStatusMarks(QString updateSql) : m_updateSql(std::move(updateSql)) {}

OrderStatusMarks::~OrderStatusMarks() { rollback(); }

void OrderStatusMarks::begin() {
  if (!active() || m_open) return;
  mandantDatabase().beginTrans();
  m_open = true;
  WriteLogExtended(gsLogFile, QStringLiteral("Beleg-Update Transaktion gestartet"));
}

void OrderStatusMarks::mark(const Variant& belId) {
  if (!active()) return;
  const QString id = belId.toText();
  if (m_marked.contains(id)) return;
  TemplateText command(m_updateSql);
  const QString mandant = QString::number(loggedInMandant().number());
  if (!fillSqlPlaceholders(command, {TemplateText::Placeholder(QStringLiteral("$1"), mandant),
                                     TemplateText::Placeholder(QStringLiteral("$BelID"), id)})) {
    throw Error(errors::kTypeMismatch, QStringLiteral("Beleg-ID '") + id + QStringLiteral("' für $BelID ist keine Zahl"));
  }
  WriteLogExtended(gsLogFile, QStringLiteral("Update-Befehl wird ausgeführt: ") + command.text());
  mandantDatabase().connection().executeOneStatement(command.text());
  m_marked.insert(id);
}

void OrderStatusMarks::commit() {
  if (!m_open) return;
  mandantDatabase().commitTrans();
  m_open = false;
  WriteLogExtended(gsLogFile, QStringLiteral("Beleg-Update Transaktion ausgeführt"));
}

void OrderStatusMarks::rollback() noexcept {
  if (!m_open) return;
  m_open = false;
  try {
    mandantDatabase().rollback();
  } catch (const Error&) {
    // A connection that is gone has taken its transaction with it.
  }
  WriteLogExtended(gsLogFile, QStringLiteral("Beleg-Update Transaktion verworfen"));
}

}  // namespace zamo
