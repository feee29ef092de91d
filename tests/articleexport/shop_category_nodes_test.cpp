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

// Which replace pattern file a value passes: in the description nodes under CDATA a single-byte
// text (a CDATA section) takes the file beside the program, a number column beside it the
// profile's; in the category nodes, CDATA or not, every column and the full path take the
// profile's file and none is a CDATA section.
TEST_F(ShopCategoryNodeTest, ReplacePatternFileByModeAndColumn) {
  test::writeBytes(path(QStringLiteral("ReplacePatterns.INI")), "che=[Programm]\r\n12=[zw\xF6lf Programm]\r\n");
  const QString profileFile = path(QStringLiteral("profil.ini"));
  test::writeBytes(profileFile, "che=[Profil]\r\n12=[zw\xF6lf Profil]\r\n");
  articleCategories(QStringLiteral("100001"), QStringLiteral("12"));
  const struct {
    bool descriptions;
    bool cdata;
    const char* name;
    xml::NodeType nameType;
  } cases[] = {
      {true, true, "K\u00FC[Programm]", xml::NodeType::CData},
      {true, false, "K\u00FC[Profil]", xml::NodeType::Text},
      {false, true, "K\u00FC[Profil]", xml::NodeType::Text},
      {false, false, "K\u00FC[Profil]", xml::NodeType::Text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.descriptions ? "descriptions" : "categories") + (c.cdata ? " CDATA" : ""));
    xml::Element parent = container(QStringLiteral("DATA_Kategorien"));
    ASSERT_TRUE(AppendShopCategoryNodes(document, parent, QStringLiteral("100001"), 1, c.descriptions, c.cdata,
                                        profileFile));
    const xml::Element node = parent.firstChildElement(c.descriptions ? QStringLiteral("NODE_CategoryDescription")
                                                                      : QStringLiteral("NODE_Category"));
    if (c.descriptions) {
      EXPECT_EQ(node.firstChildElement(QStringLiteral("DATA_LanguageCode")).text(), QStringLiteral("D"));
    }
    const xml::Element name = node.firstChildElement(QStringLiteral("DATA_CategoriesName"));
    EXPECT_EQ(name.text(), QString::fromUtf8(c.name));
    EXPECT_EQ(name.firstChild().type(), c.nameType);
    EXPECT_EQ(node.firstChildElement(QStringLiteral("DATA_CategoriesID")).text(), QStringLiteral("[zw\u00F6lf Profil]"));
    if (!c.descriptions) {
      EXPECT_EQ(node.firstChildElement(QStringLiteral("DATA_CategoriesNameFullPath")).text(),
                QStringLiteral("Sortiment/Haushalt/K\u00FC[Profil]"));
    }
  }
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
