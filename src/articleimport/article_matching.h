#pragma once

namespace zamo {

// The articles of a DUMMY order: an order that carries article master data instead of a sale. Each
// position names an ERP article, which is found and updated (UpdateXMLArticle) or, when missing,
// created (ImportXMLArticle).
//
// Matching one position. The article number is ArticleNo, brought to the Mandant's article-number
// mask when ProductNoFormat is set (a missing ArticleNo stays empty); the variant id is
// ArticleVariantID (0 when missing). The number is known when KHKArtikelVarianten holds it with
// that variant id. Without ProductSearchFilter a known number matches. With a filter the number
// matches only when the variant joined with its KHKArtikel row also meets the filter; the filter is
// the user's SQL, put behind " AND " in parentheses, so that an OR inside it never reaches past the
// Mandant's rows. A number that does not match is looked for by the keys that the bits of
// ProductSearchOption allow, in this order, until one hits (each also under the filter):
//   1 EANNumber against the variants' EANNummer;
//   2 ManufactorArticleNo against the articles' HArtikelnummer;
//   4 SupplierArticleNo with Supplier against KHKArtikelLieferant (both needed);
//   8 USER_Produktnummer or VariantProductNumber (the given ones; an empty one takes no part, so it
//     never matches the variants without a product number) against the variants' user field
//     USER_Produktnummer, only where USysClassFields registers that field for "ArtikelVarianten";
//     this hit also gives the variant id.
// Where several rows match, the first the database returns wins. Values from the order reach the
// database as bound parameters. Every search is traced ("Artikelimport/Update: ..."); a filter
// match and a key hit are logged ("Artikelimport/Update: Artikelnummer '<number>' gefunden",
// "Artikelimport/Update: Artikelnummer '<hit>' über EAN-Nummer '<ean>' gefunden (Orginal-Angabe in
// XML-Datei war: '<number>')" and its kin).
//
// What follows. A matched article is updated when the position's UpdateProductData or the setting
// UpdateProductData is true ("Artikelupdate XML, Artikelstammdaten wurden aktualisiert: <number>"
// after a successful update; a failed update logged its reasons and the walk goes on). An article
// that did not match is created when ProductImportXML is set and its number is not known (a known
// number that the filter refused and no key found is created only when ArticleNo ends with "***",
// as a new number of its series); "Artikelimport XML, Artikel wurde neu angelegt: <new number>".
// Otherwise the position is passed over without a line. An article created in the walk is not
// updated in it.

// Walks every position of the current order, as above. It runs when UpdateProductData or
// ProductImportXML is set, or when a position of the order asks for its own update (its
// UpdateProductData element); otherwise it returns true at once and logs nothing. It leaves the
// position cursor on the last position it processed; what it saved stays saved.
// True when the walk finished or was not needed. False after one of these lines, the remaining
// positions not processed:
// - "FEHLER: XML-Produkt-Import/Update initialisierung der Positionen fehlgeschlagen" when the
//   order has no first Pos;
// - "FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen: <ArticleNo as given>" when an article
//   could not be created (ImportXMLArticle logged why);
// - "FEHLER: Artikelimport (ImportUpdateArticles) <number>/<description>" for any other failure,
//   such as a filter the database refuses.
// Needs a login and a loaded order.
bool ImportUpdateArticles();

}  // namespace zamo
