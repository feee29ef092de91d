#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// The shop category synchronisation of CategoriesSync: a shop category of [BrmVelmoCategories]
// that names an ERP article group (Artikelgruppe with its Hauptartikelgruppe and
// Vaterartikelgruppe) belongs to every article of that group. The categories of an article are
// the ids joined by "," in ShopCategories of its row in [BrmVelmoCategoriesArtikel] (one row per
// Mandant, shop and article). The synchronisation works on every shop of the current Mandant's
// categories, not only on the configured ShopID; the tables are its only state.
//
// Article numbers are compared as values, never as LIKE patterns: an article number holding "_"
// or "%" names that one article. The category's group values are LIKE patterns when categories
// are given to articles ("KUE%" gives the category to every group beginning "KUE"), and compared
// exactly when they are taken away.

// Goes through the categories of the current Mandant that name an article group, by CategoriesID:
// first, for a category with ArtikelgruppenSync set, takes it away from every article of its shop
// that holds it but no longer is in exactly its groups (SetArticleShopCategory); then gives it to
// every article of its groups (AssignShopCategory; a category at the top of the tree, ParentID -1,
// gives the first top category of its shop, by CategoriesID, instead). Lets window messages run
// after each category.
//
// False, changing nothing, when no category names an article group. Any failure ends it with
// "FEHLER: Artikel-Kategorien-Synchronisation:" + the description written to the error file (the
// error's number as code) and false; the changes made before stay. A NULL in ParentID, ShopID,
// Hauptartikelgruppe or Vaterartikelgruppe of a category is such a failure (error 94). True once
// every category was handled.
bool SyncShopCategories();

// Gives category categoryId (the first top category of the shop instead when parentId is -1) to
// every article of the current Mandant whose Artikelgruppe, Vaterartikelgruppe and
// Hauptartikelgruppe match the patterns (LIKE): a new row holding the id alone (Sort 0) for an
// article without row, "," and the id appended to a list that does not hold it yet; a NULL list
// stays as it is. Raises what the database raises.
void AssignShopCategory(std::int32_t& categoryId, std::int32_t parentId, std::int32_t shopId,
                        const QString& groupPattern, const QString& mainGroupPattern,
                        const QString& parentGroupPattern);

// Takes category categoryId away from article articleNo in shop shopId, when the article is one of
// the ERP's and its list holds the id: a list that is the id alone deletes the row; any other list
// is rebuilt without the id and without empty elements (it may end up empty; the row stays).
// Never raises: a statement that fails is passed over with a warning in the extended log, and the
// next one runs.
void SetArticleShopCategory(std::int32_t categoryId, std::int32_t shopId, const QString& articleNo);

}  // namespace zamo
