#pragma once

#include <QString>

namespace zamo {

// Creation of an article from the current order position. The new KHKArtikel row is a copy of the
// template article (ProductImportXMLTemplateArtNo of the current Mandant), every column but
// Timestamp, active, no template and no favourite, over which the position's article elements are
// laid: ArticleText1 (required) to ArticleText3, Matchcode, SellUnit, Store, PriceUnit, SNOption,
// the article group (ArtGroup and its kin, through CheckArticleGroup), CostCentre, CostObjective,
// VatClass, VatCode, Length, Width, Height, Manufactor and ManufactorArticleNo. Texts of the
// description columns are cut to 50 characters with the blanks in front removed, the
// manufacturer's texts to 20; ArticleText2 and ArticleText3 clear the template's texts when the
// position has none.
//
// The article is created under ArticleNo, brought to the Mandant's article-number mask when
// ProductNoFormat is set, so that the callers, which search that way, find it. An ArticleNo
// ending with "***" takes the next number of its series (GetNextArticleNo) instead. Once the row
// is stored the article exists, whatever follows: its base variant row (variant id 0, as the ERP
// keeps one for every article), the variant data (UpdateVariant), the sales prices of Pricelist
// and Price and of the numbered pairs Pricelist2/Price2 to Pricelist999/Price999 (InsertPricelist;
// a numbered pair only when both are given), the purchase data of Supplier and BuyPrice in the
// template's base unit (InsertBuyData), the long text when ArticleText4 is given
// (UpdateLongDescriptions) and the user-defined fields of the class "Artikel" (UserFieldsClass).
// Those writers log their own failures and do not change the result. Each step is traced
// ("Artikelimport(ImportXMLArticle) ..."). Needs a login and the current order position.

// Creates the article and returns its number; the empty text when no article was created, after
// one of these lines:
// - "FEHLER: Artikelimport XML, Vorlage-Artikelnummer nicht definiert, Artikelanlage nicht möglich"
// - "FEHLER: Artikelimport XML, Vorlage-Artikelnummer nicht gefunden '<template>', Artikelanlage
//   nicht möglich"
// - "FEHLER: Artikelimport XML,Artikelnummer oder Artikeltext1 fehlt , Artikelanlage nicht möglich"
// - "FEHLER: Artikelimport XML, neue Artikelnummer nicht ermittelbar , Artikelanlage nicht
//   möglich: <ArticleNo>"
// - "FEHLER: Artikelimport (ImportXMLArticle) <number>/<description>" for any other failure,
//   such as a number that exists already; when it comes after the row was stored, the row stays.
QString ImportXMLArticle();

}  // namespace zamo
