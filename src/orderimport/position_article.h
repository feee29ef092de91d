#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// The article of one sales order position: which ERP article it means, and making a new article
// position of it. Both read the current position of the loaded order file and the ERP of the
// current login; lookups and hooks that fail raise zamo::Error to the caller (the position
// import's unexpected error).

// The article number and variant id the current order position means. The article number is
// ArticleNo, brought to the Mandant's article-number mask when ProductNoFormat is set (an
// ArticleNo that is not given stays empty). When KHKArtikelVarianten has no row for it and
// `variantId`, the keys that ProductSearchOption allows are tried in the order 1 EAN
// (EANNumber; also gives the variant id), 2 manufacturer number (ManufactorArticleNo; only while
// nothing was found and the variant id is 0), 4 supplier order number (SupplierArticleNo with
// Supplier; only while nothing was found), 8 product number (USER_Produktnummer or
// VariantProductNumber, the given ones, against the variants' user field USER_Produktnummer
// where that field exists; a hit replaces an earlier one and gives the variant id). A hit is
// logged ("Artikelnummer '<hit>' über EAN-Nummer/Hersteller-Nr/Lieferanten-Nr/Produktnummer
// gefunden (Orginal-Angabe in XML-Datei war: '<number>')") and becomes the article number.
// Without a hit the (formatted) number stays, whether the article exists or not.
void FindPositionArticle(QString& articleNo, std::int32_t& variantId);

// FindPositionArticle for a purchase position: its EAN key looks for the variant of `variantId`
// that carries EANNumber (so an order without ArticleVariantID finds only articles without
// variants by their EAN) and leaves the variant id as it is.
void FindEKPositionArticle(QString& articleNo, std::int32_t& variantId);

// Creates the article of a new position when ProductImportXML is set and KHKArtikelVarianten has
// no row for the article number and variant id: ImportXMLArticle makes it, its number becomes
// `articleNo` (an order number ending in "***" receives its generated number here), "Artikelimport
// XML, Artikel wurde neu angelegt: " + number is logged and `created` is set. True also when
// nothing was to be created. False after "FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen:
// " + number, with that text behind "FEHLER: " in `errorText`.
bool CreateMissingPositionArticle(QString& articleNo, std::int32_t variantId, bool& created, QString& errorText);

// Makes a new position a position of the article: configurator run for a missing PKExecute
// article, creation of a missing article (ProductImportXML), master-data update
// (UpdateProductData), the tests that the article is active and sold (a replacement article is
// taken, with variant 0, for one that is not sold), and bSetArtikel. True on success: the
// position has the article and kind 1; articleNo and variantId may have changed;
// `appendedByConfigurator` tells whether the configurator appended the position to the document
// itself. False after a log line of its own, with the error text for the caller in `errorText`.
// Entries the ERP leaves in the document's error list (a refused bSetArtikel, a broken price-list
// chain) are logged as "FEHLER:" lines.
bool PreparePositionArticle(ol::Document& document, const std::shared_ptr<ol::DocumentPosition>& position,
                            QString& articleNo, std::int32_t& variantId, bool& appendedByConfigurator,
                            QString& errorText);

}  // namespace zamo
