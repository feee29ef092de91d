/*
 * Composes the SQL fragments from which a status pass builds its query: the holder column, the
 * join to the processes and the condition on shop and flags. Table and column names come from the
 * ShopOrderIdColumn, so the same code serves sales and purchase tables.
 */
#include "statusfeedback/pass_conditions.h"

#include "foundation/convert_helper.h"
#include "foundation/shop_order_flags.h"
#include "platform/db/dialect.h"

namespace zamo {
namespace {

// "VK" or "EK": the class part of the document and process table names.
QString classPart(const ShopOrderIdColumn& holder) { return holder.table.mid(3, 2); }

// No "%" follows the flag's text, so it is compared with the end of the stored text, behind a "|".
// A NULL in the column fails NOT LIKE as well, so such a row is not selected.
QString lacksFlag(const ShopOrderIdColumn& holder, std::int16_t flag) {
  return qualifiedHolder(holder) + QStringLiteral(" NOT LIKE '%|") + gsFlagBitsDisplay(flag) + u'\'';
}

}  // namespace

QString qualifiedHolder(const ShopOrderIdColumn& holder) { return holder.table + u'.' + holder.column; }

QString holderSelection(const ShopOrderIdColumn& holder) {
  const QString column = qualifiedHolder(holder);
  // The alias lets readers of the result use one name, whichever column holds the id.
  return holder.column == QLatin1String("WebCommerceID") ? column : column + QStringLiteral(" AS WebCommerceID");
}

QString shopCondition(const ShopOrderIdColumn& holder, const QString& shopId) {
  // The escape clause is the same text in both dialects.
  const db::SqlDialect dialect(db::Dialect::SqlServer);
  // The "%" is added after the escaping and stays a wildcard, while a "_" in the shop id matches
  // only itself.
  return qualifiedHolder(holder) + QStringLiteral(" LIKE ") + oConvertHelper.sqlText(dialect.likeEscape(shopId) + u'%') +
         dialect.likeEscapeClause();
}

QString flagCondition(const ShopOrderIdColumn& holder, StatusPass pass) {
  switch (pass) {
    case StatusPass::Delivery:
      return lacksFlag(holder, kFlagDelivered);
    case StatusPass::InvoicedFulfilled:
      // The parentheses are needed because passCondition() puts this behind an AND: without them
      // the OR would let in documents of other shops.
      return u'(' + lacksFlag(holder, kFlagInvoiced) + QStringLiteral(" OR ") + lacksFlag(holder, kFlagFulfilled) + u')';
    case StatusPass::OpenItem:
      return lacksFlag(holder, kFlagOpenItemPaid) + QStringLiteral(" AND ") + lacksFlag(holder, kFlagOpenItemWrittenOff);
    case StatusPass::Prepayment:
      return lacksFlag(holder, kFlagPrepaid) + QStringLiteral(" AND ") + lacksFlag(holder, kFlagOpenItemPaid) +
             QStringLiteral(" AND ") + lacksFlag(holder, kFlagOpenItemWrittenOff);
  }
  return QString();
}

QString passCondition(const ShopOrderIdColumn& holder, const QString& shopId, StatusPass pass) {
  return shopCondition(holder, shopId) + QStringLiteral(" AND ") + flagCondition(holder, pass);
}

QString processJoin(const ShopOrderIdColumn& holder) {
  const QString documents = holder.table;
  const QString links = QStringLiteral("KHK%1BelegeVorgaenge").arg(classPart(holder));
  const QString processes = QStringLiteral("KHK%1Vorgaenge").arg(classPart(holder));
  // The text begins and ends with a blank, so a caller can append WHERE directly. For KHKVKBelege
  // the joined tables are KHKVKBelegeVorgaenge and KHKVKVorgaenge, and a document with two
  // processes yields two rows.
  return QStringLiteral(" FROM %1 INNER JOIN %2 ON %1.Mandant=%2.Mandant AND %1.BelID=%2.BelID "
                        "INNER JOIN %3 ON %2.Mandant=%3.Mandant AND %2.VorID=%3.VorID ")
      .arg(documents, links, processes);
}

}  // namespace zamo
