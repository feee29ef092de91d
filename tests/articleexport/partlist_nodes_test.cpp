#include <gtest/gtest.h>

#include "article_xml_nodes_fixture.h"

namespace zamo {
namespace {

// The demo's tea set 100008 is a trade part list of the teapot 100005 and the strainer 100006;
// the kit FIG-BAUSATZ holds four screws, four nuts and a module.
class PartlistNodeTest : public test::ArticleXmlNodeTest {
 protected:
  void SetUp() override {
    ArticleXmlNodeTest::SetUp();
    test::writeBytes(path(QStringLiteral("ReplacePatterns.INI")), "FIG-=Teil-\r\n");
    columns({"KHKArtikel.Artikelnummer", "KHKArtikelStueckliste.Element AS Artikel", "KHKArtikelStueckliste.Menge"});
  }

  QString partlist(const QString& articleNo, int variant) {
    xml::Element elements = container(QStringLiteral("NODE_Partlist"));
    AppendPartlistNodes(document, elements, articleNo, variant);
    return written(elements);
  }
};

// One node per component in the order of Element, quantities as plain numbers (no NumberFormat),
// texts through ReplacePatterns.INI beside the program.
TEST_F(PartlistNodeTest, ComponentsInElementOrder) {
  erp.execute(
      QStringLiteral("INSERT INTO KHKArtikelStueckliste (Mandant, Stueckliste, Position, Element, AuspraegungID, "
                     "Menge) VALUES (1, 'FIG-BAUSATZ', 9, 'FIG-ANLEITUNG', 0, 0.5)"));
  EXPECT_EQ(partlist(QStringLiteral("100008"), 0),
            QStringLiteral("<NODE_Partlist>"
                           "<NODE_Element><DATA_Artikel>100005</DATA_Artikel><DATA_Menge>1</DATA_Menge></NODE_Element>"
                           "<NODE_Element><DATA_Artikel>100006</DATA_Artikel><DATA_Menge>1</DATA_Menge></NODE_Element>"
                           "</NODE_Partlist>"));
  EXPECT_EQ(partlist(QStringLiteral("FIG-BAUSATZ"), 0),
            QStringLiteral(
                "<NODE_Partlist>"
                "<NODE_Element><DATA_Artikel>Teil-ANLEITUNG</DATA_Artikel><DATA_Menge>0,5</DATA_Menge></NODE_Element>"
                "<NODE_Element><DATA_Artikel>Teil-MODUL</DATA_Artikel><DATA_Menge>1</DATA_Menge></NODE_Element>"
                "<NODE_Element><DATA_Artikel>Teil-MUTTER</DATA_Artikel><DATA_Menge>4</DATA_Menge></NODE_Element>"
                "<NODE_Element><DATA_Artikel>Teil-SCHRAUBE</DATA_Artikel><DATA_Menge>4</DATA_Menge></NODE_Element>"
                "</NODE_Partlist>"));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// An article that is no part-list head leaves the container empty; a column the table lacks ends
// the writer with its error line.
TEST_F(PartlistNodeTest, NothingToWriteAndFaults) {
  EXPECT_EQ(partlist(QStringLiteral("100001"), 0), QStringLiteral("<NODE_Partlist/>"));
  EXPECT_TRUE(errorLines().isEmpty());
  columns({"KHKArtikel.Artikelnummer", "KHKArtikelStueckliste.Einheit"});
  EXPECT_EQ(partlist(QStringLiteral("100008"), 0), QStringLiteral("<NODE_Partlist/>"));
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("FEHLER: Artikel-Export Stücklisten (XML): ")));
}

}  // namespace
}  // namespace zamo
