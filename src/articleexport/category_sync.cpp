/*
 * Keeps the comma-joined category lists of articles in step with the ERP groups that the shop
 * categories name. SyncShopCategories walks the categories; for each one, removeFromLeavers may
 * first take the id away, then AssignShopCategory hands it out. Membership in a list is tested
 * twice over, in SQL and in memory, by the same four positions, so both forms must change
 * together. Errors split two ways: SetArticleShopCategory logs its own and goes on, while the rest
 * travel up to SyncShopCategories and end the run.
 */
#include "articleexport/category_sync.h"

#include <QStringList>

#include "articleexport/figure_queries.h"
#include "erp/lookup_support.h"
#include "foundation/error_file.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

constexpr std::int32_t kTopCategoryParent = -1;

// The condition that a category list holds the id: the list is the id, begins or ends with it or
// holds it between two commas. The four values that go with it follow from membershipValues.
const QString kHoldsCategory =
    QStringLiteral("(ShopCategories = ? OR ShopCategories LIKE ? OR ShopCategories LIKE ? OR ShopCategories LIKE ?)");

// The order follows the placeholders of kHoldsCategory. For id 7 the values are "7", "7,%",
// "%,7,%" and "%,7"; the commas keep 7 from matching inside 17 or 71.
QList<Variant> membershipValues(const QString& id) {
  return {Variant(id), Variant(id + QStringLiteral(",%")), Variant(QStringLiteral("%,") + id + QStringLiteral(",%")),
          Variant(QStringLiteral("%,") + id)};
}

// The in-memory twin of kHoldsCategory: "1,7" holds "7" by the last test, while "17,70" does not
// hold it at all.
bool holdsCategory(const QString& list, const QString& id) {
  return list == id || list.startsWith(id + u',') || list.contains(u',' + id + u',') || list.endsWith(u',' + id);
}

// The list without the id and without empty elements; elements that are no number stay.
QString listWithout(const QString& list, std::int32_t categoryId) {
  // For id 7, "3,,7,x,7" becomes "3,x": every occurrence goes, not just the first. Elements are
  // trimmed only for the comparison, so " 7" is removed too, while a kept element retains its
  // blanks.
  QStringList kept;
  for (const QString& element : list.split(u',')) {
    if (element.isEmpty()) continue;
    bool number = false;
    const std::int32_t id = element.trimmed().toInt(&number);
    if (number && id == categoryId) continue;
    kept << element;
  }
  return kept.join(u',');
}

// Read-only unless the caller asks for another lock; a caller that wants to edit through the
// recordset has to pass one.
db::Recordset openRows(const QString& sql, const QList<Variant>& parameters, int lockType = ol::kLockReadOnly) {
  return mandantDatabase().openRecordset(sql, parameters, ol::kOpenStatic, lockType);
}

// A column of a category row that the assignment cannot do without.
Variant required(const db::Recordset& category, const char* column) {
  // NULL has to raise here, because a converted value would otherwise be used as a real shop,
  // parent or group pattern.
  const Variant value = category.value(QString::fromLatin1(column));
  if (value.isNull()) errors::invalidUseOfNull();
  return value;
}

// Logs without raising again, so the caller decides whether to return or to go on with its next
// row.
void passOver(const Error& error) {
  WriteLogExtended(gsLogFile, QStringLiteral("WARNUNG: Artikel-Kategorien-Synchronisation: ") + error.description());
}

// Takes the category away from the articles of its shop that hold it but have left its groups.
void removeFromLeavers(const db::Recordset& category, std::int32_t id, std::int32_t shop) {
  const QString group = category.value(QStringLiteral("Artikelgruppe")).toText();
  const QString mainGroup = category.value(QStringLiteral("Hauptartikelgruppe")).toText();
  const QString parentGroup = category.value(QStringLiteral("Vaterartikelgruppe")).toText();
  db::Recordset holders =
      openRows(QStringLiteral("SELECT Artikelnummer FROM [BrmVelmoCategoriesArtikel] "
                              "WHERE Mandant=? AND ShopID=? AND ") +
                   kHoldsCategory + QStringLiteral(" ORDER BY Artikelnummer"),
               QList<Variant>{figureMandant(), Variant(shop)} + membershipValues(QString::number(id)));
  for (; !holders.isEOF(); holders.moveNext()) {
    const QString articleNo = holders.value(0).toText();
    // All three groups must be equal, so leaving one of them is enough to lose the category. An
    // article gone from KHKArtikel finds no row here either, but its list stays, since
    // SetArticleShopCategory joins KHKArtikel and then has nothing to change.
    db::Recordset inGroup =
        openRows(QStringLiteral("SELECT TOP 1 Artikelnummer FROM KHKArtikel WHERE Mandant=? AND Artikelnummer=? "
                                "AND Artikelgruppe=? AND Hauptartikelgruppe=? AND Vaterartikelgruppe=?"),
                 {figureMandant(), Variant(articleNo), Variant(group), Variant(mainGroup), Variant(parentGroup)});
    if (inGroup.isEOF()) SetArticleShopCategory(id, shop, articleNo);
  }
}

}  // namespace

void SetArticleShopCategory(std::int32_t categoryId, std::int32_t shopId, const QString& articleNo) {
  const QString id = QString::number(categoryId);
  // Mandant, shop, article: the order in which the SELECT, the DELETE and the UPDATE below all
  // name their key. Values that go before or after it are joined on at each call.
  const QList<Variant> key{figureMandant(), Variant(shopId), Variant(articleNo)};
  db::Recordset rows;
  // A failed read ends only this article; removeFromLeavers goes on with the next holder.
  try {
    rows = openRows(QStringLiteral("SELECT ShopCategories, KHKArtikel.Artikelnummer FROM KHKArtikel "
                                   "INNER JOIN [BrmVelmoCategoriesArtikel] "
                                   "ON KHKArtikel.Mandant=[BrmVelmoCategoriesArtikel].Mandant "
                                   "AND KHKArtikel.Artikelnummer=[BrmVelmoCategoriesArtikel].Artikelnummer "
                                   "WHERE KHKArtikel.Mandant=? AND ShopID=? AND KHKArtikel.Artikelnummer=? AND ") +
                        kHoldsCategory + QStringLiteral(" ORDER BY Sort, KHKArtikel.Artikelnummer"),
                    key + membershipValues(id));
  } catch (const Error& error) {
    passOver(error);
    return;
  }
  for (; !rows.isEOF(); rows.moveNext()) {
    const QString list = rows.value(0).toText();
    try {
      // Only a list equal to the id drops the row. With id 7, "7" deletes it and "3,7" is updated
      // to "3", while "7,7" is updated to an empty list and keeps its row.
      if (list == id) {
        mandantDatabase().execute(QStringLiteral("DELETE FROM [BrmVelmoCategoriesArtikel] "
                                                 "WHERE Mandant=? AND ShopID=? AND Artikelnummer=?"),
                                  key);
      } else {
        mandantDatabase().execute(QStringLiteral("UPDATE [BrmVelmoCategoriesArtikel] SET ShopCategories=? "
                                                 "WHERE Mandant=? AND ShopID=? AND Artikelnummer=?"),
                                  QList<Variant>{Variant(listWithout(list, categoryId))} + key);
      }
    } catch (const Error& error) {
      passOver(error);
    }
  }
}

void AssignShopCategory(std::int32_t& categoryId, std::int32_t parentId, std::int32_t shopId,
                        const QString& groupPattern, const QString& mainGroupPattern,
                        const QString& parentGroupPattern) {
  // categoryId is a reference, so the replacement reaches the caller as well. With ParentID -1 the
  // articles get the lowest CategoriesID among the shop's top categories, which need not be the
  // category that was passed in.
  if (parentId == kTopCategoryParent) {
    db::Recordset top = openRows(QStringLiteral("SELECT TOP 1 CategoriesID FROM [BrmVelmoCategories] "
                                                "WHERE Mandant=? AND ShopID=? AND ParentID=? ORDER BY CategoriesID"),
                                 {figureMandant(), Variant(shopId), Variant(kTopCategoryParent)});
    categoryId = top.isEOF() ? 0 : top.value(0).toInt32();
  }
  // Has to follow the replacement above, since this text is what is both searched for and written.
  const QString id = QString::number(categoryId);
  // The parent group stands before the main group in this statement, the reverse of the function's
  // parameters. The value list follows the statement, so both must be changed together.
  db::Recordset articles =
      openRows(QStringLiteral("SELECT Artikelnummer FROM KHKArtikel WHERE Mandant=? AND Artikelgruppe LIKE ? "
                              "AND Vaterartikelgruppe LIKE ? AND Hauptartikelgruppe LIKE ? ORDER BY Artikelnummer"),
               {figureMandant(), Variant(groupPattern), Variant(parentGroupPattern), Variant(mainGroupPattern)});
  for (; !articles.isEOF(); articles.moveNext()) {
    const QString articleNo = articles.value(0).toText();
    // Opened with an optimistic lock because this recordset is written through: addNew or setValue
    // prepares the row and update() stores it.
    db::Recordset row = openRows(QStringLiteral("SELECT * FROM [BrmVelmoCategoriesArtikel] "
                                                "WHERE Mandant=? AND ShopID=? AND Artikelnummer=?"),
                                 {figureMandant(), Variant(shopId), Variant(articleNo)}, ol::kLockOptimistic);
    if (row.isEOF()) {
      row.addNew();
      row.setValue(QStringLiteral("Mandant"), figureMandant());
      row.setValue(QStringLiteral("ShopID"), Variant(shopId));
      row.setValue(QStringLiteral("Artikelnummer"), Variant(articleNo));
      row.setValue(QStringLiteral("ShopCategories"), Variant(id));
      row.setValue(QStringLiteral("Sort"), Variant::fromInt16(0));
      row.update();
      continue;
    }
    const Variant list = row.value(QStringLiteral("ShopCategories"));
    // A NULL list is no list to add to.
    if (list.isNull() || holdsCategory(list.toText(), id)) continue;
    // With id 7 a list "3" becomes "3,7". The id goes to the end, so the order of the ids already
    // there is kept.
    row.setValue(QStringLiteral("ShopCategories"), Variant(list.toText() + u',' + id));
    row.update();
  }
}

bool SyncShopCategories() {
  try {
    db::Recordset categories = openRows(
        QStringLiteral("SELECT * FROM [BrmVelmoCategories] WHERE (Artikelgruppe is not Null AND Artikelgruppe<>'')"
                       " AND Mandant=? ORDER BY CategoriesID"),
        {figureMandant()});
    if (categories.isEOF()) return false;
    for (; !categories.isEOF(); categories.moveNext()) {
      // Not const, because AssignShopCategory may overwrite it with the top category's id. It is
      // read afresh for each category, so the change does not reach the next one.
      std::int32_t id = categories.value(QStringLiteral("CategoriesID")).toInt32();
      const std::int32_t shop = required(categories, "ShopID").toInt32();
      // Removal uses the category's own id and so has to come before AssignShopCategory can
      // replace it. Below the top level, an article that fails the exact comparison but still
      // matches the LIKE patterns loses the id here and gets it back just after, at the end of its
      // list.
      if (categories.value(QStringLiteral("ArtikelgruppenSync")).toBool()) removeFromLeavers(categories, id, shop);
      // These columns are checked only now, after the removal. A NULL in one of them ends the run
      // with the removals for this category already made, whereas a NULL ShopID stops it before
      // them.
      AssignShopCategory(id, required(categories, "ParentID").toInt32(), shop,
                         categories.value(QStringLiteral("Artikelgruppe")).toText(),
                         required(categories, "Hauptartikelgruppe").toText(),
                         required(categories, "Vaterartikelgruppe").toText());
      DoEvents();
    }
    return true;
  } catch (const Error& error) {
    WriteErrorFile(gsErrorFile, QStringLiteral("FEHLER: Artikel-Kategorien-Synchronisation:") + error.description(),
                   error.number());
    return false;
  }
}

}  // namespace zamo
