#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Where the shop order id of a document is kept: the user field USER_ZAMOWebCommerceID of the
// document head when USysClassFields registers that field for the class ("VKBeleg" for sales,
// "EKBeleg" for purchase documents), else WebCommerceID (sales) or Zessionar (purchase). The id
// is ShopID followed by the order's TransactionID, later followed by "|" and seven status flags
// (foundation/shop_order_flags.h). Everything here needs a login (oMandant).

struct ShopOrderIdColumn {
  QString table;   // KHKVKBelege or KHKEKBelege
  QString column;  // USER_ZAMOWebCommerceID, WebCommerceID or Zessionar
  bool userField = false;
  // With the user field: the column the ids went to while the field was missing (WebCommerceID
  // or Zessionar); empty without it.
  QString formerColumn;
};

// Where the shop order id of sales (purchase false) or purchase documents is kept. Failures of
// the database raise zamo::Error.
ShopOrderIdColumn shopOrderIdColumn(bool purchase);

// The characters the column holds, as the database declares it; 0 when it declares no width.
// Failures of the database raise zamo::Error.
std::int64_t shopOrderIdWidth(const ShopOrderIdColumn& where);

}  // namespace zamo
