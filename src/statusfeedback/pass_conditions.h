#pragma once

#include <QString>
#include <cstdint>

#include "erp/shop_order_id_column.h"

namespace zamo {

// How the status sweeps select the documents that still owe the shop a state. A document carries
// its shop order id, optionally followed by "|" and seven status flags, in its holder column
// (erp/shop_order_id_column.h); a flag once recorded is never cleared, so a document whose flags
// for a pass are all set has nothing left to report there and is left out of that pass's query.
//
// Every text here is SQL to be put into a statement of the sweeps as it is: the configured ShopID
// enters it through the quoting helper, as a LIKE prefix whose "%", "_" and "[" match only
// themselves, so an odd ShopID can neither widen the selection nor change the statement.

// The passes of the sales sweep and of the purchase sweep, with the flags each one reports.
enum class StatusPass {
  Delivery,           // flag 2 (with 1 for a partial delivery)
  InvoicedFulfilled,  // flags 4 and 8
  OpenItem,           // flags 32 and 64
  Prepayment,         // flag 16 (also done once 32 or 64 is set)
};

// The flag values of the status flags (foundation/shop_order_flags.h).
inline constexpr std::int16_t kFlagPartlyDelivered = 1;
inline constexpr std::int16_t kFlagDelivered = 2;
inline constexpr std::int16_t kFlagInvoiced = 4;
inline constexpr std::int16_t kFlagFulfilled = 8;
inline constexpr std::int16_t kFlagPrepaid = 16;
inline constexpr std::int16_t kFlagOpenItemPaid = 32;
inline constexpr std::int16_t kFlagOpenItemWrittenOff = 64;

// The holder column of a sweep's query: the table's column, qualified by the table
// ("KHKVKBelege.USER_ZAMOWebCommerceID").
QString qualifiedHolder(const ShopOrderIdColumn& holder);

// The holder as a sweep selects it: always under the name WebCommerceID, so that every pass reads
// and writes one name ("KHKVKBelege.USER_ZAMOWebCommerceID AS WebCommerceID",
// "KHKVKBelege.WebCommerceID", "KHKEKBelege.Zessionar AS WebCommerceID").
QString holderSelection(const ShopOrderIdColumn& holder);

// The documents of this shop: the holder begins with `shopId`, e.g.
// "KHKVKBelege.USER_ZAMOWebCommerceID LIKE 'S1%' ESCAPE '\'". An empty shopId matches every
// document whose holder is not NULL.
QString shopCondition(const ShopOrderIdColumn& holder, const QString& shopId);

// The holder lacks at least one of the pass's flags, e.g. for the delivery pass
// "KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE '%|_1_____'". A holder without "|" matches none of
// the flag patterns and is always selected; so is one with more than seven flag characters, which
// no write of the sweeps leaves behind.
QString flagCondition(const ShopOrderIdColumn& holder, StatusPass pass);

// shopCondition and flagCondition joined by " AND ".
QString passCondition(const ShopOrderIdColumn& holder, const QString& shopId, StatusPass pass);

// The joins from the document table of the holder to its processes:
// " FROM KHKVKBelege INNER JOIN KHKVKBelegeVorgaenge ON ... INNER JOIN KHKVKVorgaenge ON ... "
// (the purchase twins for KHKEKBelege). A document linked to several processes gives one row per
// process.
QString processJoin(const ShopOrderIdColumn& holder);

}  // namespace zamo
