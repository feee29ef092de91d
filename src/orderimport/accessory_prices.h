#pragma once

#include <cstdint>

#include "platform/values/currency.h"

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// The price rule of an accessory entry (KHKArtikelZubehoer.Preisgrundlagen with its values).
struct AccessoryPriceRule {
  std::int16_t rule = 0;         // 1 manual price, 3 price list, any other: the article's own price
  Currency manualPrice;          // ManuellerPreis
  std::int32_t priceListId = 0;  // PreislisteID
};

// Prices a new accessory position whose article and quantity are set. Rule 1: the manual price
// with the position's default price decimals, no discount, marked as a manual price. Rule 3: the
// graduated price of the list (the row of the position's article and variant with the highest
// AbMenge not above its quantity; none: price 0 with 0 decimals) on the document's gross or net
// basis, with the list's price decimals (255: those of the Mandant's currency) and, for a
// discountable list, the customer discount: folded into the price unless the ERP shows it
// separately, then it is the position's discount. Either price is rounded to the position's price
// decimals, converted from the Mandant's currency when the document has another one
// (ConvertPriceCurrency, automatic_accessories.h), and restated per sales unit when the position's
// price refers to the base unit. Other rules leave the price the ERP set. Errors reach the caller.
void SetAccessoryPrice(ol::Document& document, ol::DocumentPosition& position, const AccessoryPriceRule& rule);

}  // namespace zamo
