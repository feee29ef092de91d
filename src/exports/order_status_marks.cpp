/*
 * Keeps one set of UPDATE values per document id: mark skips the ids it has seen and passes the
 * rest to ExportMarks::keep.
 */
#include "exports/order_status_marks.h"

#include "erp/lookup_support.h"
#include "foundation/run_state.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "platform/values/variant.h"
#include "transfer/template_text.h"

namespace zamo {

OrderStatusMarks::OrderStatusMarks(QString updateSql)
    : ExportMarks(std::move(updateSql), QStringLiteral("Beleg-Update"), Statements::One) {}

void OrderStatusMarks::mark(const Variant& belId) {
  if (!active()) return;
  const QString id = belId.toText();
  // Ids are compared by their text.
  if (m_marked.contains(id)) return;
  const QString mandant = QString::number(loggedInMandant().number());
  if (!keep({TemplateText::Placeholder(QStringLiteral("$1"), mandant),
             TemplateText::Placeholder(QStringLiteral("$BelID"), id)})) {
    throw Error(errors::kTypeMismatch, QStringLiteral("Beleg-ID '") + id + QStringLiteral("' für $BelID ist keine Zahl"));
  }
  // Remembered only after keep has succeeded, so an id that failed does not count as marked.
  m_marked.insert(id);
}

}  // namespace zamo
