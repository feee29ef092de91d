#include "articleexport/shop_category_nodes.h"

#include <gtest/gtest.h>

#include "article_xml_nodes_fixture.h"

namespace zamo {
namespace {

// The demo's shop 1: "Sortiment" (10) at the top holds "Haushalt" (11) with "Küche" (12) and its
// "Tee-Sets" (13), and "Angebote" (16); the mug 100001 is in 12 and 16.
class ShopCategoryNodeTest : public test::ArticleXmlNodeTest {
 protected:
  QString categories(const QString& articleNo, bool descriptions, bool cdata = false, bool* result = nullptr) {
    xml::Element parent = container(QStringLiteral("DATA_Kategorien"));
    const bool ok = AppendShopCategoryNodes(document, parent, articleNo, 1, descriptions, cdata, QString());
    if (result != nullptr) *result = ok;
    return written(parent);
  }
  // The ids of the category nodes written for the article.
  QStringList categoryIds(const QString& articleNo) {
    xml::Element parent = container(QStringLiteral("DATA_Kategorien"));
    EXPECT_TRUE(AppendShopCategoryNodes(document, parent, articleNo, 1, false, false, QString()));
    QStringList ids;
    for (const xml::Element& id : parent.elementsByTagName(QStringLiteral("DATA_CategoriesID"))) ids << id.text();
    return ids;
  }
};

// Category nodes with the full path from the top; description nodes per category and language,
// their texts as CDATA sections.
TEST_F(ShopCategoryNodeTest, CategoriesOfTheDemoMug) {
  EXPECT_EQ(categories(QStringLiteral("100001"), false), expectedFile(QStringLiteral("shop-categories.xml")));
  EXPECT_EQ(categories(QStringLiteral("100001"), true, true),
            expectedFile(QStringLiteral("shop-category-descriptions.xml")));
  EXPECT_EQ(GetCategoryPath(13, 1), QStringLiteral("Sortiment/Haushalt/Küche/Tee-Sets"));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// The category list: ids in list order, read as numbers; an empty piece is passed over, any other
// piece that is no number with a warning.
TEST_F(ShopCategoryNodeTest, CategoryList) {
  category(20, 10, QStringLiteral("Ohne Text"));
  erp.execute(QStringLiteral("DELETE FROM BrmVelmoCategoriesDescription WHERE CategoriesID=20"));
  category(21, 10, QStringLiteral("Nur Englisch"));
  erp.execute(QStringLiteral("UPDATE BrmVelmoCategoriesDescription SET LanguageCode='E' WHERE CategoriesID=21"));
  const struct {
    const char* list;
    QStringList ids;
  } cases[] = {
      {"", {}},          {"16,12", {"16", "12"}}, {",12", {"12"}}, {" 13 ,16", {"13", "16"}}, {"12;13,16", {"16"}},
      {"20,21", {"20"}},  // no text at all: a node; texts in other languages only: none
  };
  for (const auto& c : cases) {
    articleCategories(QStringLiteral("100002"), QString::fromUtf8(c.list));
    EXPECT_EQ(categoryIds(QStringLiteral("100002")), c.ids) << '"' << c.list << '"';
  }
  EXPECT_EQ(categoryIds(QStringLiteral("100005")), QStringList());  // no row at all
  EXPECT_EQ(logs().filter(QStringLiteral("WARNUNG:")),
            QStringList{"WARNUNG: Artikel-Export Categories (XML): Kategorie '12;13' des Artikels '100002' ist keine "
                        "Kategorie-Nummer"});
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A tree that leads in a circle and a parent that is missing: each is told once per call of the
// XML writer, the category it breaks gets no node, every other category is written.
TEST_F(ShopCategoryNodeTest, BrokenPathsAreToldOncePerCall) {
  category(50, 51, QStringLiteral("Kreis A"));
  category(51, 50, QStringLiteral("Kreis B"));
  category(60, 99, QStringLiteral("Waise"));
  articleCategories(QStringLiteral("100002"), QStringLiteral("50,12,60"));
  articleCategories(QStringLiteral("100005"), QStringLiteral("60,16,51"));
  bool result = false;
  EXPECT_EQ(categoryIds(QStringLiteral("100002")), QStringList{"12"});
  categories(QStringLiteral("100005"), false, false, &result);
  EXPECT_TRUE(result);
  EXPECT_EQ(categoryIds(QStringLiteral("100005")), QStringList{"16"});
  EXPECT_EQ(errorLines(),
            (QStringList{"FEHLER: Artikel-Export Categories (XML): Der Kategoriepfad der Kategorie 50 führt im Kreis: "
                         "50 -> 51 -> 50",
                         "FEHLER: Artikel-Export Categories (XML): Kategorie 99 (übergeordnet zu 60) fehlt in Shop 1",
                         "FEHLER: Artikel-Export Categories (XML): Der Kategoriepfad der Kategorie 51 führt im Kreis: "
                         "51 -> 50 -> 51"}));
  EXPECT_THROW(GetCategoryPath(50, 1), CategoryPathBroken);
}

}  // namespace
}  // namespace zamo
