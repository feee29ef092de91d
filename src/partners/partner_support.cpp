/*
 * Small helpers that read the order and the Mandant's database for the partner procedures, so that
 * these share one way of building conditions and patterns.
 */
#include "partners/partner_support.h"

#include "erp/lookup_support.h"
#include "foundation/settings.h"
#include "platform/db/dialect.h"
#include "platform/officeline/mandant.h"
#include "transfer/order_fields.h"

namespace zamo {

QString orderValue(const QString& name) { return gsXMLData(name, true); }

QString mandantCondition() { return QStringLiteral("Mandant=") + QString::number(loggedInMandant().number()); }

Variant firstValue(const QString& column, const QString& table, const QString& condition, const QString& orderBy) {
  // The four-argument arg() replaces all markers in one pass, so a "%1" inside the condition is
  // left as it is.
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT TOP 1 %1 FROM %2 WHERE %3 ORDER BY %4").arg(column, table, condition, orderBy));
  return rs.isEOF() ? Variant() : rs.value(0);
}

QString shopOrderNumber() { return cfg.ShopID + orderValue(QStringLiteral("TransactionID")); }

namespace {
const db::SqlDialect kLikeDialect(db::Dialect::SqlServer);
}  // namespace

QString likeEscaped(const QString& text) { return kLikeDialect.likeEscape(text); }

QString likeEscapeClause() { return kLikeDialect.likeEscapeClause(); }

// Trimming comes after the cut: "Anna Maria" at width 5 becomes "Anna " and then "Anna".
QString cutText(const QString& text, int width) { return text.left(width).trimmed(); }

}  // namespace zamo
