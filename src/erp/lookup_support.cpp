/*
 * Gives the ERP lookups a common way to the logged-in Mandant and its database. The database
 * accessors go through loggedInMandant, so a missing login shows as the same error in each.
 * Today's date and a check for names joined unquoted into SQL stand beside them.
 */
#include "erp/lookup_support.h"

#include "erp/erp_state.h"
#include "foundation/clock.h"
#include "platform/officeline/mandant.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {

ol::Mandant& loggedInMandant() {
  if (!oMandant)
    throw Error(errors::kObjectNotSet, QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
  return *oMandant;
}

ol::OLDatabase& mandantDatabase() { return loggedInMandant().database(); }

Variant mandantLookup(const QString& column, const QString& table, const QString& condition) {
  ol::Mandant& mandant = loggedInMandant();
  // The condition is appended without parentheses, so one with an OR at its top level must bring
  // its own to stay within the Mandant.
  return mandant.database().singleValue(
      column, table, QStringLiteral("Mandant=") + QString::number(mandant.number()) + QStringLiteral(" AND ") + condition);
}

QDateTime todayDate() { return makeDateTime(clock().now().date()); }

void requirePlainName(const QString& name) {
  bool plain = !name.isEmpty() && (name.front().isLetter() || name.front() == u'_');
  for (const QChar c : name) {
    // isLetterOrNumber also accepts letters such as "ä"; the 0x7f limit narrows the name to ASCII.
    if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 0x7f) plain = false;
  }
  if (!plain) {
    throw Error(errors::kInvalidProcedureCall,
                QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument: '%1'").arg(name));
  }
}

}  // namespace zamo
