#include <gtest/gtest.h>

#include "article_xml_nodes_fixture.h"

namespace zamo {
namespace {

// The demo's mug 100001 has German texts in KHKArtikel (the home language D), English texts in
// KHKArtikelBezeichnung, and shop texts (a meta title and description) in German, English and
// French in [BrmVelmoArtikelBezeichnung].
class DescriptionNodeTest : public test::ArticleXmlNodeTest {
 protected:
  void SetUp() override {
    ArticleXmlNodeTest::SetUp();
    columns({"KHKArtikel.Artikelnummer", "KHKArtikel.Bezeichnung1", "KHKArtikel.Langtext",
             "KHKArtikelBezeichnung.Bezeichnung1", "[BrmVelmoArtikelBezeichnung].MetaTitle"});
  }

  QString descriptions(const QString& articleNo, bool cdata, const QString& patternFile = QString()) {
    xml::Element texts = container(QStringLiteral("NODE_Descriptions"));
    AppendDescriptionNodes(document, texts, articleNo, cdata, patternFile);
    return written(texts);
  }
  // The languages of the nodes, in order.
  QStringList languages(const QString& articleNo) {
    xml::Element texts = container(QStringLiteral("NODE_Descriptions"));
    AppendDescriptionNodes(document, texts, articleNo, false, QString());
    QStringList found;
    for (const xml::Element& node : texts.childElements()) {
      found << node.firstChildElement(QStringLiteral("DATA_Sprache")).text();
    }
    return found;
  }
  void erpText(const QString& articleNo, const QString& language, const QString& name) {
    erp.execute(QStringLiteral("INSERT INTO KHKArtikelBezeichnung (Mandant, Artikelnummer, Sprache, Bezeichnung1, "
                               "Langtext) VALUES (1, ?, ?, ?, 'lang')"),
                {Variant(articleNo), Variant(language), Variant(name)});
  }
};

// The home language from KHKArtikel with the shop's German columns, then English from both tables
// and French from the shop alone. As text, and with the texts as CDATA sections, where the home
// node's long text and shop columns take their patterns from other files than the rest.
TEST_F(DescriptionNodeTest, TextsOfEveryLanguage) {
  test::writeBytes(path(QStringLiteral("ReplacePatterns.INI")), "300 ml=0,3 l\r\n");
  test::writeBytes(path(QStringLiteral("profil.ini")), "Steingut=Keramik\r\n");
  EXPECT_EQ(descriptions(QStringLiteral("100001"), false, path(QStringLiteral("profil.ini"))),
            expectedFile(QStringLiteral("descriptions-text.xml")));
  EXPECT_EQ(descriptions(QStringLiteral("100001"), true, path(QStringLiteral("profil.ini"))),
            expectedFile(QStringLiteral("descriptions-cdata.xml")));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// Languages only the ERP has come first; the home language never twice; an article without any
// text rows gets the home node alone, an unknown article an empty one.
TEST_F(DescriptionNodeTest, WhichLanguagesAndInWhichOrder) {
  erpText(QStringLiteral("100001"), QStringLiteral("N"), QStringLiteral("Koffiemok"));
  erpText(QStringLiteral("100001"), QStringLiteral("D"), QStringLiteral("Becher (doppelt)"));
  EXPECT_EQ(languages(QStringLiteral("100001")), (QStringList{"D", "N", "E", "F"}));
  EXPECT_EQ(languages(QStringLiteral("FIG-SCHRAUBE")), QStringList{"D"});
  EXPECT_EQ(descriptions(QStringLiteral("FIG-SCHRAUBE"), false),
            QStringLiteral("<NODE_Descriptions><NODE_Description><DATA_Sprache>D</DATA_Sprache>"
                           "<DATA_Bezeichnung1>Schraube M4 x 20</DATA_Bezeichnung1><DATA_Bezeichnung2/>"
                           "<DATA_Langtext/></NODE_Description></NODE_Descriptions>"));
  EXPECT_EQ(descriptions(QStringLiteral("GIBT-ES-NICHT"), false),
            QStringLiteral("<NODE_Descriptions><NODE_Description/></NODE_Descriptions>"));
}

// A WHERE line naming KHKArtikelBezeichnung filters the further languages, its columns read from
// the shop text table; without Langtext in the file no node has the element.
TEST_F(DescriptionNodeTest, LanguageFilterAndFlags) {
  columns(
      {"KHKArtikel.Artikelnummer", "KHKArtikelBezeichnung.Bezeichnung1", "WHERE KHKArtikelBezeichnung.Sprache<>'F'"});
  const QString written = descriptions(QStringLiteral("100001"), false);
  EXPECT_EQ(languages(QStringLiteral("100001")), (QStringList{"D", "E"}));
  EXPECT_FALSE(written.contains(QStringLiteral("Langtext"))) << written.toStdString();

  columns(
      {"KHKArtikel.Artikelnummer", "KHKArtikelBezeichnung.Bezeichnung1", "WHERE KHKArtikelBezeichnung.Unbekannt=1"});
  EXPECT_EQ(descriptions(QStringLiteral("100001"), false),
            QStringLiteral("<NODE_Descriptions><NODE_Description><DATA_Sprache>D</DATA_Sprache>"
                           "<DATA_Bezeichnung1>Kaffeebecher Steingut</DATA_Bezeichnung1>"
                           "<DATA_Bezeichnung2>300 ml, weiß</DATA_Bezeichnung2><DATA_MetaTitle>Kaffeebecher kaufen"
                           "</DATA_MetaTitle><DATA_MetaDescription>Becher aus Steingut, 300 ml</DATA_MetaDescription>"
                           "</NODE_Description></NODE_Descriptions>"));
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("FEHLER: Artikel-Export Artikelbezeichnungen (XML): ")));
}

}  // namespace
}  // namespace zamo
