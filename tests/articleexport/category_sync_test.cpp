#include "articleexport/category_sync.h"

#include <gtest/gtest.h>

#include "article_xml_nodes_fixture.h"

namespace zamo {
namespace {

// The synchronisation on the demo company. Its own cases live in shops 2 and 3, beside the demo's
// shop 1, with articles of the groups SYNC and ANDERE (main group SYNC, parent group EMPTY).
class CategorySyncTest : public test::ArticleXmlNodeTest {
 protected:
  void article(const QString& number, const QString& group) {
    erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Artikelgruppe, Hauptartikelgruppe, "
                               "Vaterartikelgruppe) VALUES (1, ?, ?, 'SYNC', 'EMPTY')"),
                {Variant(number), Variant(group)});
  }
  void shopCategory(int shop, int id, int parent, const QString& group, bool removeLeavers) {
    erp.execute(
        QStringLiteral("INSERT INTO BrmVelmoCategories (Mandant, ShopID, CategoriesID, ParentID, Artikelgruppe, "
                       "Hauptartikelgruppe, Vaterartikelgruppe, ArtikelgruppenSync) "
                       "VALUES (1, ?, ?, ?, ?, 'SYNC', 'EMPTY', ?)"),
        {Variant(shop), Variant(id), Variant(parent), group.isEmpty() ? Variant::null() : Variant(group),
         Variant(removeLeavers ? -1 : 0)});
  }
  // The article's category row in the shop (a NULL list as Null).
  void row(int shop, const QString& number, const Variant& list) {
    erp.execute(QStringLiteral("INSERT INTO BrmVelmoCategoriesArtikel (Mandant, ShopID, Artikelnummer, ShopCategories, "
                               "Sort) VALUES (1, ?, ?, ?, 3)"),
                {Variant(shop), Variant(number), list});
  }
  // "list/Sort" of the article's row, "-" when it has none, "NULL" for a NULL list.
  QString listOf(int shop, const QString& number) {
    db::Recordset rs =
        erp.company().openRecordset(QStringLiteral("SELECT ShopCategories, Sort FROM BrmVelmoCategoriesArtikel "
                                                   "WHERE Mandant=1 AND ShopID=? AND Artikelnummer=?"),
                                    {Variant(shop), Variant(number)});
    if (rs.isEOF()) return QStringLiteral("-");
    return (rs.value(0).isNull() ? QStringLiteral("NULL") : rs.value(0).toText()) + u'/' + rs.value(1).toText();
  }

  struct Expected {
    const char* article;
    const char* list;
  };
  void expectLists(int shop, std::initializer_list<Expected> expected) {
    for (const Expected& e : expected) {
      EXPECT_EQ(listOf(shop, QString::fromUtf8(e.article)), QString::fromUtf8(e.list)) << e.article;
    }
  }
};

// Every article of the group gets the category: a new row with the id alone and Sort 0, the id
// behind a list that lacks it; a list that holds it, and a NULL list, stay. Without
// ArtikelgruppenSync an article that left the group keeps the category.
TEST_F(CategorySyncTest, GivesTheCategoryToTheArticlesOfItsGroup) {
  shopCategory(2, 12, 1, QStringLiteral("SYNC"), false);
  const struct {
    const char* article;
    const char* list;  // nullptr: no row; "NULL": a NULL list
  } rows[] = {{"S-NEU", nullptr},   {"S-37", "3,7"}, {"S-12", "12"},     {"S-312", "3,12"},    {"S-123", "12,3"},
              {"S-3127", "3,12,7"}, {"S-LEER", ""},  {"S-NULL", "NULL"}, {"S-112", "112,121"}, {"O'BRIEN", "5"}};
  for (const auto& r : rows) {
    article(QString::fromUtf8(r.article), QStringLiteral("SYNC"));
    if (r.list == nullptr) continue;
    row(2, QString::fromUtf8(r.article),
        QByteArray(r.list) == "NULL" ? Variant::null() : Variant(QString::fromUtf8(r.list)));
  }
  article(QStringLiteral("S-WEG"), QStringLiteral("ANDERE"));
  row(2, QStringLiteral("S-WEG"), QStringLiteral("12"));

  EXPECT_TRUE(SyncShopCategories());
  expectLists(2, {{"S-NEU", "12/0"},
                  {"S-37", "3,7,12/3"},
                  {"S-12", "12/3"},
                  {"S-312", "3,12/3"},
                  {"S-123", "12,3/3"},
                  {"S-3127", "3,12,7/3"},
                  {"S-LEER", ",12/3"},
                  {"S-NULL", "NULL/3"},
                  {"S-112", "112,121,12/3"},
                  {"O'BRIEN", "5,12/3"},
                  {"S-WEG", "12/3"}});
  EXPECT_TRUE(errorFileLines().isEmpty()) << errorFileLines().join(u'\n').toStdString();
}

// With ArtikelgruppenSync an article that left the group loses the category: a list of the id
// alone deletes the row, other lists lose every element of the id and their empty ones. Article
// numbers are values: "A_1" leaving takes nothing from "AX1", which stays in the group. An article
// without any group has left it as well.
TEST_F(CategorySyncTest, TakesTheCategoryFromArticlesThatLeftTheGroup) {
  shopCategory(2, 12, 1, QStringLiteral("SYNC"), true);
  for (const char* number : {"L-12", "L-3127", "L-1212", "L-X", "A_1"}) {
    article(QString::fromUtf8(number), QStringLiteral("ANDERE"));
  }
  article(QStringLiteral("AX1"), QStringLiteral("SYNC"));
  article(QStringLiteral("AB1"), QStringLiteral("SYNC"));
  row(2, QStringLiteral("L-12"), QStringLiteral("12"));
  row(2, QStringLiteral("L-3127"), QStringLiteral("3,12,7"));
  row(2, QStringLiteral("L-1212"), QStringLiteral("12,12"));
  row(2, QStringLiteral("L-X"), QStringLiteral("x,,12,4"));
  row(2, QStringLiteral("A_1"), QStringLiteral("12"));
  row(2, QStringLiteral("AX1"), QStringLiteral("12,5"));
  row(2, QStringLiteral("AB1"), QStringLiteral("5,12"));
  // An article without any group has left the category's group too.
  erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer) VALUES (1, 'L-OHNE')"));
  row(2, QStringLiteral("L-OHNE"), QStringLiteral("3,12"));

  EXPECT_TRUE(SyncShopCategories());
  expectLists(2, {{"L-12", "-"},
                  {"L-3127", "3,7/3"},
                  {"L-1212", "/3"},
                  {"L-X", "x,4/3"},
                  {"A_1", "-"},
                  {"AX1", "12,5/3"},
                  {"AB1", "5,12/3"},
                  {"L-OHNE", "3/3"}});
}

// A category's group values are LIKE patterns when it is given to articles ("KUE%" reaches
// KUECHE) but compared exactly when it is taken away: with ArtikelgruppenSync every article of
// KUECHE loses it and gets it again at the end of its list (a list of the id alone as a new row),
// an article of the group written "KUE%" keeps its list, one of another group loses it.
TEST_F(CategorySyncTest, GroupPatternGivesByLikeAndTakesByEquality) {
  shopCategory(2, 12, 1, QStringLiteral("KUE%"), true);
  article(QStringLiteral("K-ALLEIN"), QStringLiteral("KUECHE"));
  article(QStringLiteral("K-VORN"), QStringLiteral("KUECHE"));
  article(QStringLiteral("K-NEU"), QStringLiteral("KUECHE"));
  article(QStringLiteral("K-GENAU"), QStringLiteral("KUE%"));
  article(QStringLiteral("W-WEG"), QStringLiteral("WOHNEN"));
  row(2, QStringLiteral("K-ALLEIN"), QStringLiteral("12"));
  row(2, QStringLiteral("K-VORN"), QStringLiteral("12,3"));
  row(2, QStringLiteral("K-GENAU"), QStringLiteral("12,3"));
  row(2, QStringLiteral("W-WEG"), QStringLiteral("12,3"));

  EXPECT_TRUE(SyncShopCategories());
  expectLists(2, {{"K-ALLEIN", "12/0"}, {"K-VORN", "3,12/3"}, {"K-NEU", "12/0"}, {"K-GENAU", "12,3/3"}, {"W-WEG", "3/3"}});
  EXPECT_TRUE(errorFileLines().isEmpty()) << errorFileLines().join(u'\n').toStdString();
}

// A category at the top of the tree gives the first top category of its shop, by id.
TEST_F(CategorySyncTest, TopCategoryGivesTheShopsFirstTopCategory) {
  article(QStringLiteral("T-1"), QStringLiteral("SYNC"));
  shopCategory(2, 20, -1, QStringLiteral("SYNC"), false);
  shopCategory(3, 31, -1, QStringLiteral("SYNC"), false);
  shopCategory(3, 30, -1, QString(), false);
  EXPECT_TRUE(SyncShopCategories());
  expectLists(2, {{"T-1", "20/0"}});
  expectLists(3, {{"T-1", "30/0"}});
}

// The demo: the synchronisation gives every article of the kitchen, food and textile groups their
// category; the mug and the tea set keep the lists they have.
TEST_F(CategorySyncTest, DemoShop) {
  EXPECT_TRUE(SyncShopCategories());
  expectLists(1, {{"100001", "12,16/0"},
                  {"100002", "14/0"},
                  {"100003", "12/0"},
                  {"100005", "12/0"},
                  {"100006", "12/0"},
                  {"100007", "12/0"},
                  {"100008", "13/0"},
                  {"100010", "15/0"},
                  {"FIG-SCHRAUBE", "-"}});
}

// Without a category that names a group nothing happens and the answer is false; a category whose
// parent is NULL ends the synchronisation with its error in the error file, after the categories
// before it were handled.
TEST_F(CategorySyncTest, NoGroupCategoryAndFaults) {
  erp.execute(QStringLiteral("UPDATE BrmVelmoCategories SET Artikelgruppe=''"));
  EXPECT_FALSE(SyncShopCategories());
  EXPECT_EQ(listOf(1, QStringLiteral("100002")), QStringLiteral("-"));
  EXPECT_TRUE(errorFileLines().isEmpty());

  article(QStringLiteral("N-1"), QStringLiteral("SYNC"));
  shopCategory(2, 5, 1, QStringLiteral("SYNC"), false);
  shopCategory(2, 6, 1, QStringLiteral("SYNC"), false);
  erp.execute(QStringLiteral("UPDATE BrmVelmoCategories SET ParentID=NULL WHERE CategoriesID=6"));
  EXPECT_FALSE(SyncShopCategories());
  expectLists(2, {{"N-1", "5/0"}});
  EXPECT_EQ(errorFileLines(),
            QStringList{"FEHLER: Artikel-Kategorien-Synchronisation:Unzulässige Verwendung von Null (94)"});
}

}  // namespace
}  // namespace zamo
