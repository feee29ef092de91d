#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/values/currency.h"

namespace zamo::db {
class Connection;
}

namespace zamo::ol {

// A price found in a price list (KHKPreislistenArtikel with its KHKPreislisten row).
struct ListPrice {
  std::int32_t listId = 0;  // the list the price was found in
  Currency price;
  bool gross = false;           // IstBruttopreis of that list
  std::int16_t decimals = 0;    // DezimalstellenPreis of that list (255: the currency's)
};

// The price of an article variant for a quantity in a Mandant's price list: the row with the
// highest AbMenge not above the quantity, the variant's row before the article's row
// (AuspraegungID 0); without one, the same in the list's base list (Basisliste), and so on.
// None when the chain ends without a price. A list that names a list already visited on the way
// (a cycle), or a list id that has no row, ends the search with none and a text for the error
// entry in `problem` (empty otherwise). Failures of the database raise zamo::Error.
std::optional<ListPrice> findListPrice(db::Connection& connection, std::int16_t mandant, std::int32_t listId,
                                       const QString& article, std::int32_t variantId, Currency quantity,
                                       QString& problem);

}  // namespace zamo::ol
