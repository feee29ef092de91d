#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// The prices an order position gives for an article variant: one sales price of a price list
// (KHKPreislistenArtikel, the row of quantity step 0) and the purchase data of one supplier
// (KHKArtikelLieferant). Prices and discounts are read by the conversion helper's currency
// conversion: a text holding "." by the number it begins with, "." as decimal point, any other
// text as a German number. Values reach the database as bound parameters. Both need a login.

// Puts `price` into the price list that `list` names (by ID when it reads as a whole number other
// than 0, else by its Bezeichnung) as the price of the article variant from quantity 0: adds the
// row or overwrites its Einzelpreis; rows of other quantity steps stay.
// False, writing nothing and logging nothing, when the list or the price is empty or the list does
// not exist. True, writing nothing, for a price of 0. False after a failure (a price that is no
// number among them), logged as "FEHLER: Artikelimport (InsertPricelist) <number>/<description>".
bool InsertPricelist(const QString& articleNo, std::int32_t variantId, const QString& list, const QString& price);

// Puts every sales price the current order position gives into its price list (InsertPricelist,
// whose results do not count): Pricelist with Price, then the numbered pairs Pricelist2/Price2 to
// Pricelist999/Price999 (the number in decimal digits without leading zeros) in ascending order, a
// numbered pair only when both its elements are given. A missing pair ends nothing: a third pair
// counts without a second. The numbers are taken from one pass over the position's elements, so a
// position is not probed for the hundreds of pairs it does not carry.
void InsertPositionPrices(const QString& articleNo, std::int32_t variantId);

// Puts the purchase data of the supplier into the article variant's row of KHKArtikelLieferant:
// Einzelpreis the purchase price, Rabattsatz the position's BuyDiscount and Bestellnummer the
// first 31 characters of its SupplierArticleNo, each only when given (an equal Einzelpreis and
// an equal Bestellnummer are not written again). A new row also gets Einkaufsmengeneinheit: `unit`
// when given, else the position's SellUnit when given; an existing row keeps its unit.
// False, writing nothing and logging nothing, when the supplier or the price is empty, the
// supplier has no creditor account (KtoArt "K") or the price is 0. A new row for a creditor
// account that is not active is refused with "FEHLER: Anlage der Beschaffungsdaten nicht möglich
// (Artikel:<number> , Lieferant nicht gefunden: <supplier>" and the result true; an existing one
// is still updated. Trace lines tell a new row ("... Daten wurden neu angelegt/hinzugefüügt") and
// an updated one ("... Daten wurden aktualisiert"). False after a failure, logged as
// "FEHLER: Artikelimport (InsertBuyData) <number>/<description>".
bool InsertBuyData(const QString& articleNo, std::int32_t variantId, const QString& unit, const QString& supplier,
                   const QString& buyPrice);

}  // namespace zamo
