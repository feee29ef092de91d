#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// The update of an article that exists in the ERP from the article elements of the current order
// position: its KHKArtikel row, then the writers of its variant data, sales prices, purchase data,
// long text and user-defined fields. Called for a found article when the position's
// UpdateProductData element or the setting UpdateProductData asks for it: by the position walk of
// DUMMY orders (article_matching.h) and by the article positions of sales documents. There is no
// transaction: what a step saved before a failure stays saved. Needs a login and the current order
// position.

// Brings the article `articleNo` (its variant `variantId`, 0 for an article without variants) up to
// the position. Only the columns whose elements are given are written, with the text "#EMPTY#" like
// any other: Bezeichnung1 (ArticleText1) and Matchcode (Matchcode, else ArticleText1; only with
// ArticleText1) and Bezeichnung2 (ArticleText2), each its first 50 characters without the blanks in
// front; Dimensionstext (ArticleText3); the three units (SellUnit); PreiseinheitVK (PriceUnit); the
// group columns (ArtGroup and its kin, through CheckArticleGroup); the cost, tax, measure and
// manufacturer columns (article_columns.h); IstBestellartikel (ProcurementActive: -1 when it reads
// True, else 0); Aktiv (Active: -1 when it reads True; 0 when it reads False and UpdateActiveAllowed
// allows it, else the warning "WARNUNG: Artikelupdate XML, Artikel kann nicht inaktiv gesetzt
// werden, da noch Bestand oder Dispoeinträge vorhanden: <number>" and Aktiv stays). One save writes
// them all. Then UpdateVariant, which may replace a variant id of 0 by the position's
// ArticleVariantID (the caller's variable receives it, and the later steps use it); the sales
// prices (InsertPositionPrices); the purchase data of Supplier and BuyPrice in the unit SellUnit, or
// the stored Basismengeneinheit without one (InsertBuyData); the long text when ArticleText4 is
// given (UpdateLongDescriptions); the user-defined fields of the class "Artikel" (UserFieldsClass).
// Those writers log their own failures and do not change the result. Each step is traced
// ("Artikelupdate (UpdateXMLArticle) ...").
//
// True when the row was saved and the writers ran. False, with nothing written, after
// "FEHLER: Artikelupdate XML, Artikelnummer nicht gefunden, Update nicht möglich: <number>" when the
// Mandant has no such article; false after "FEHLER: Artikelimport (UpdateXMLArticle)
// <number>/<description>" when an error stopped the update (a value a column refuses, a number that
// does not convert), the steps after it not run.
bool UpdateXMLArticle(const QString& articleNo, std::int32_t& variantId);

// Whether the article variant may be set inactive: its KHKArtikelVarianten row exists, holds no
// stock (Lagerbestand) and no available stock (LagerbestandVerfuegbar) above 0, and no planned
// movement of KHKDispoArtikel names it. False without the row; false after "FEHLER: Artikelimport
// (UpdateActiveAllowed) <number>/<description>" when the database fails.
bool UpdateActiveAllowed(const QString& articleNo, std::int32_t variantId);

}  // namespace zamo
