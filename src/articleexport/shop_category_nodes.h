#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/error.h"

namespace zamo {

namespace xml {
class Document;
class Element;
}  // namespace xml

// The shop categories of an article in the article XML document, written by the export functions
// "Categories(" and "CategoriesDescriptions(". The shop keeps its category tree in
// [BrmVelmoCategories] (ParentID -1 at the top), the names and texts per language in
// [BrmVelmoCategoriesDescription], and the categories of each article as ids joined by "," in
// ShopCategories of [BrmVelmoCategoriesArtikel]; every table by Mandant and shop.
//
// The ERP does not stop the tree from leading in a circle or naming a parent that no longer
// exists: walking up keeps the categories it visited and ends at either fault with
// CategoryPathBroken, which the writer reports once per call of the XML writer.

// A walk up the category tree met a category a second time, or a category that does not exist.
// The description names the walk: "Der Kategoriepfad der Kategorie 12 führt im Kreis: 12 -> 14 ->
// 12", "Kategorie 9 (übergeordnet zu 12) fehlt in Shop 1". Number 28 for the circle, 5 for the
// missing category.
class CategoryPathBroken : public Error {
 public:
  CategoryPathBroken(int number, const QString& description) : Error(number, description) {}
};

// Appends the nodes of the article's categories in shop shopId to `parent`, in the order of its
// category list (ids read as numbers: an empty piece is passed over, any other piece that is no
// number with the warning "WARNUNG: Artikel-Export Categories (XML): Kategorie '<piece>' des
// Artikels '<article>' ist keine Kategorie-Nummer").
// - descriptions false: one NODE_Category per category that has a name in the home language (or no
//   name at all): DATA_ CategoriesID, ParentID, CategoriesMatchcode, CategoriesName, SortOrder,
//   ProductsSorting, Status, Options, Template as plain text, then DATA_CategoriesNameFullPath:
//   "/" for a top category, else the path of its parent (GetCategoryPath), "/" and its name. A
//   category whose path cannot be built gets no node (the fault is reported, the others follow).
// - descriptions true: one NODE_CategoryDescription per category and language, the texts of
//   [BrmVelmoCategoriesDescription]; with cdata its varchar and text columns are CDATA sections,
//   passed through ReplacePatterns.INI beside the program.
// Every other value passes through the replace patterns of patternFile (empty: ReplacePatterns.INI
// beside the program). True when it went through, also without categories; any other failure ends
// it with "FEHLER: Artikel-Export Categories (XML): " + the description and false, the nodes
// appended before staying in `parent`.
bool AppendShopCategoryNodes(xml::Document& document, xml::Element& parent, const QString& articleNo,
                             std::int32_t shopId, bool descriptions, bool cdata, const QString& patternFile);

// The home-language names from the top of the tree down to the category, joined by "/" without a
// leading "/"; a name missing in the home language is empty. Raises CategoryPathBroken as above,
// and what the database raises.
QString GetCategoryPath(std::int32_t categoryId, std::int32_t shopId);

}  // namespace zamo
