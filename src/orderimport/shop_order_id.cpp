/*
 * Writes the shop order id onto new sales and purchase documents and finds out whether a stored
 * document carries it already. The query has to look where the setters write, so a new target
 * field in a setter needs its counterpart in shopOrderIdColumn. Status flags are later appended to
 * the stored id, which is why shopOrderIdFits measures the longer text and the query accepts the
 * id both alone and followed by "|".
 */
#include "orderimport/shop_order_id.h"

#include "erp/import_state.h"
#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/shop_order_flags.h"
#include "orderimport/order_elements.h"
#include "partners/partner_support.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

const QString kUserField = QStringLiteral("USER_ZAMOWebCommerceID");
const QString kOrderMailField = QStringLiteral("USER_BestellEMail");
const QString kSalesClass = QStringLiteral("VKBeleg");
const QString kPurchaseClass = QStringLiteral("EKBeleg");

// The two index seeks on one column: the rows that hold the id alone, and those that hold it
// followed by "|" and the status flags.
void addColumnQuery(AlreadyImportedQuery& query, const QString& table, const QString& column, const QString& orderId,
                    const Variant& mandant, db::Dialect dialect) {
  // Table and column names cannot be bound as parameters and go into the text, while the id and
  // the Mandant are bound.
  const QString select =
      QStringLiteral("SELECT BelID FROM %1 WITH(ReadUncommitted) WHERE Mandant = ? AND %2 ").arg(table, column);
  if (!query.sql.isEmpty()) query.sql += QStringLiteral(" UNION ALL ");
  query.sql += select + QStringLiteral("= ? UNION ALL ") + select;
  // The order must follow the question marks: Mandant and id for the first SELECT, then Mandant
  // for the second, whose remaining values the branches below add.
  query.parameters << mandant << Variant(orderId) << mandant;
  // For the id S1-100 the range runs from "S1-100|" up to but not including "S1-100}". A stored
  // S1-1001 falls below it, as "1" sorts before "|".
  if (dialect == db::Dialect::Sqlite) {
    query.sql += QStringLiteral(">= ? AND %1 < ?").arg(column);
    query.parameters << Variant(orderId + u'|') << Variant(orderId + u'}');
  } else {
    const db::SqlDialect spelling(dialect);
    query.sql += QStringLiteral("LIKE ?") + spelling.likeEscapeClause();
    // The id is escaped before "|%" is attached, so the last % is the one wildcard.
    query.parameters << Variant(spelling.likeEscape(orderId) + QStringLiteral("|%"));
  }
}

}  // namespace

QString shopOrderIdWithFlags(const QString& orderId) { return orderId + u'|' + gsBitsToText(0); }

void SetVKBelegShopOrderId(ol::Document& document) {
  const QString orderId = shopOrderNumber();
  if (!gbUserFieldExists(kSalesClass, kUserField)) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: USER_Feld ZAMOWebCommerceID nicht vorhanden, dies ist ab Version 6.2 (Evolution "
                            "2014) erforderlich"),
             true);
    document.head().webCommerceId = orderId;
    return;
  }
  document.setUserField(kUserField, Variant(orderId));
  if (gbUserFieldExists(kSalesClass, kOrderMailField) && orderElementGiven(QStringLiteral("EMail"))) {
    document.setUserField(kOrderMailField, Variant(orderValue(QStringLiteral("EMail"))));
  }
}

bool shopOrderIdFits(bool purchase) {
  const ShopOrderIdColumn where = shopOrderIdColumn(purchase);
  const std::int64_t width = shopOrderIdWidth(where);
  const QString orderId = shopOrderNumber();
  const qsizetype needed = shopOrderIdWithFlags(orderId).size();
  // The "|" and seven flags add eight characters: with a width of 20, an id of 12 needs 20 and
  // fits, while one of 13 needs 21 and is refused.
  if (width <= 0 || needed <= width) return true;
  WriteLog(gsLogFile,
           QStringLiteral("FEHLER: Shop-Bestellnummer '%1' ist zu lang für %2.%3 (%4 Zeichen mit Statuskennzeichen, "
                          "höchstens %5), Beleg wird nicht angelegt")
               .arg(maskPaymentData(orderId), where.table, where.column)
               .arg(needed)
               .arg(width),
           true);
  return false;
}

void SetEKBelegShopOrderId(ol::Document& document) {
  const QString orderId = shopOrderNumber();
  if (gbUserFieldExists(kPurchaseClass, kUserField)) {
    document.setUserField(kUserField, Variant(orderId));
  } else {
    document.head().assignee = orderId;
  }
}

AlreadyImportedQuery alreadyImportedQuery(const ShopOrderIdColumn& where, const QString& orderId,
                                          std::int16_t mandant, db::Dialect dialect) {
  // Index seeks joined: an OR of the conditions makes SQLite read every document of the Mandant,
  // and its LIKE (a function of ours) never uses an index. The range holds exactly the texts that
  // begin with the id and "|", since "}" follows "|".
  const Variant number = Variant::fromInt16(mandant);
  AlreadyImportedQuery query;
  addColumnQuery(query, where.table, where.column, orderId, number, dialect);
  // Each column adds two SELECTs, so with a former column four run as one statement, with ten
  // parameters on SQLite and eight otherwise.
  if (!where.formerColumn.isEmpty()) addColumnQuery(query, where.table, where.formerColumn, orderId, number, dialect);
  return query;
}

AlreadyImported gbBelegIDVorhanden(const QString& orderId) {
  try {
    // Database access, column lookup and query all sit inside the try, so an Error from any of
    // them becomes CheckFailed and is not taken for No.
    ol::OLDatabase& database = mandantDatabase();
    const AlreadyImportedQuery query = alreadyImportedQuery(shopOrderIdColumn(gbEKBeleg), orderId,
                                                            loggedInMandant().number(), database.connection().dialect());
    db::Recordset found = database.openRecordset(query.sql, query.parameters, ol::kOpenStatic, ol::kLockReadOnly);
    // One row settles it, so a document that UNION ALL returns twice makes no difference.
    return found.isEOF() ? AlreadyImported::No : AlreadyImported::Yes;
  } catch (const Error& e) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: gbBelegIDVorhanden %1/%2 - Prüfung fehlegschlagen").arg(e.number()).arg(e.description()),
             true);
    return AlreadyImported::CheckFailed;
  }
}

}  // namespace zamo
