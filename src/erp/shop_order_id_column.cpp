/*
 * Finds the table and column that hold the shop order id and asks the database how wide that
 * column is. The registered user field takes precedence over the ERP's own column.
 */
#include "erp/shop_order_id_column.h"

#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"

namespace zamo {

ShopOrderIdColumn shopOrderIdColumn(bool purchase) {
  ShopOrderIdColumn where;
  where.table = purchase ? QStringLiteral("KHKEKBelege") : QStringLiteral("KHKVKBelege");
  where.userField = gbUserFieldExists(purchase ? QStringLiteral("EKBeleg") : QStringLiteral("VKBeleg"),
                                      QStringLiteral("USER_ZAMOWebCommerceID"));
  const QString ownColumn = purchase ? QStringLiteral("Zessionar") : QStringLiteral("WebCommerceID");
  where.column = where.userField ? QStringLiteral("USER_ZAMOWebCommerceID") : ownColumn;
  if (where.userField) where.formerColumn = ownColumn;
  return where;
}

std::int64_t shopOrderIdWidth(const ShopOrderIdColumn& where) {
  // The condition 1 = 2 selects no row, so only the column's declaration is of interest. Both
  // names enter the statement unquoted, so `where` should come from shopOrderIdColumn.
  db::Recordset shape = mandantDatabase().openRecordset(
      QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 2").arg(where.column, where.table), ol::kOpenStatic, ol::kLockReadOnly);
  return shape.field(0).definedSize();
}

}  // namespace zamo
