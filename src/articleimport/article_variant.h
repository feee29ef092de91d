#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// The variant data of an article (KHKArtikelVarianten: purchase price, weight, EAN, main supplier,
// disposition method) as an order position gives them in BuyPrice, Weight, EANNumber,
// MainSupplier and DispoMethod. Prices and weights are read by the conversion helper's currency
// conversion ("." as decimal point in a text holding one, else a German number); the EAN is cut to
// 13 characters. Defaults that the order leaves out come from the template article
// (ProductImportXMLTemplateArtNo), its variant row of the same variant id. Values reach the
// database as bound parameters. Needs a login.

// Writes the variant data of the current order position into the row of the article and variant.
// Nothing happens (true) when none of BuyPrice, Weight, EANNumber and MainSupplier is given. A
// variant id of 0 is first replaced by the position's ArticleVariantID (the caller's variable
// receives it). An existing row gets only the columns whose elements are given:
// KalkulatorischerEK, Gewicht, EANNummer, Hauptlieferant and Dispoformel. A missing row of a
// variant id above 0 is created with the purchase price in KalkulatorischerEK, LetzterEK and
// MittlererEK, no stock, the weight and EAN (the empty text without one), the main supplier (the
// template's when the order names none) and the disposition method (else the template's).
// A main supplier that is no creditor account (KtoArt "K") is not written; that is logged as
// "WARNUNG: Artikelimport XML, Hauptlieferant '<supplier>' existiert nicht, Eintrag nicht
// möglich", and the rest is written.
// False after a failure (a number the conversion refuses among them), logged as
// "FEHLER: Artikelimport (UpdateVariant) <number>/<description>"; a statement that ran before it
// stays in effect.
bool UpdateVariant(const QString& articleNo, std::int32_t& variantId);

// Adds the base row (variant id 0) of a newly created article unless it has one, as the ERP keeps
// one for every article: no prices, no stock, an empty EAN, and the template article's main
// supplier (when that is a creditor account) and disposition method. Failures raise zamo::Error
// to the caller.
void AddBaseVariant(const QString& articleNo);

}  // namespace zamo
