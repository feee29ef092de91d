#include <gtest/gtest.h>

#include "article_xml_nodes_fixture.h"
#include "articleexport/pricelist_chain.h"
#include "foundation/settings.h"

namespace zamo {
namespace {

// The price lists of the demo: VK1 (net), VK-Brutto (gross, base list VK1) and the graduated
// accessory list "Zubehör-Staffel" (net). The mug 100001 costs 8.40 from 0 and 7.90 from 10 pieces
// in VK1 and 9.99 gross in VK-Brutto; the tea set 100008 27.50 from 0 and 25.90 from 5 in VK1.
// Both articles are taxed at 19 %.
class PricelistNodeTest : public test::ArticleXmlNodeTest {
 protected:
  void SetUp() override {
    ArticleXmlNodeTest::SetUp();
    columns({"KHKArtikel.Artikelnummer", "KHKPreislisten.Bezeichnung AS Preisliste", "KHKPreislistenArtikel.AbMenge",
             "KHKPreislistenArtikel.Einzelpreis"});
  }

  // The price nodes of the variants, each in a container of its own, under one root.
  QString pricelists(const QList<QPair<QString, int>>& variants) {
    xml::Element root = container(QStringLiteral("Varianten"));
    for (const auto& [article, variant] : variants) {
      xml::Element prices = container(QStringLiteral("NODE_Pricelists"));
      AppendPricelistNodes(document, prices, article, variant);
      root.appendChild(prices);
    }
    return written(root);
  }

  // The list names of the nodes written for the mug, in order.
  QStringList listNames() {
    xml::Element prices = container(QStringLiteral("NODE_Pricelists"));
    AppendPricelistNodes(document, prices, QStringLiteral("100001"), 0);
    QStringList names;
    for (const xml::Element& name : prices.elementsByTagName(QStringLiteral("DATA_Preisliste"))) names << name.text();
    return names;
  }

  void priceList(int id, const QString& name, bool gross, int baseList) {
    erp.execute(
        QStringLiteral("INSERT INTO KHKPreislisten (Mandant, ID, Bezeichnung, Aktiv, IstBruttopreis, Basisliste) "
                       "VALUES (1, ?, ?, -1, ?, ?)"),
        {Variant(id), Variant(name), Variant(gross ? -1 : 0), Variant(baseList)});
  }
  void price(int list, const QString& article, double quantity, double unitPrice) {
    erp.execute(
        QStringLiteral("INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, "
                       "Einzelpreis) VALUES (1, ?, ?, 0, ?, ?)"),
        {Variant(list), Variant(article), Variant(quantity), Variant(unitPrice)});
  }
};

// Own rows: every price row of the variant in the active lists, by list name and quantity, the
// unit price net with the gross price behind it and the tax rate last.
TEST_F(PricelistNodeTest, OwnRowsOfTheDemoCatalogue) {
  EXPECT_EQ(pricelists({{"100001", 0}, {"100008", 0}, {"100010", 2}, {"FIG-SCHRAUBE", 0}}),
            expectedFile(QStringLiteral("pricelists-own-rows.xml")));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// All lists with base-list fallback: every active list at the base quantity, then at each
// staggered quantity of the article; a list that has no price there, nor its base lists, has no
// node.
TEST_F(PricelistNodeTest, AllListsWithBaseListFallback) {
  cfg.BasePricelistsXML = true;
  EXPECT_EQ(pricelists({{"100001", 0}, {"100008", 0}}), expectedFile(QStringLiteral("pricelists-base-lists.xml")));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A net list without a price of its own takes the gross price 119.00 of its base list as 100.00
// net and 119.00 gross; a gross list with a net base list makes that price gross first.
TEST_F(PricelistNodeTest, BaseListPricesAreConvertedToTheListsKind) {
  priceList(30, QStringLiteral("Netto-Aktion"), false, 31);
  priceList(31, QStringLiteral("Brutto-Basis"), true, 0);
  price(31, QStringLiteral("100003"), 0, 119);
  price(30, QStringLiteral("100001"), 0, 5);  // the list appears at the base quantity only with a row there
  EXPECT_NEAR(GetPricelistPrice(30, QStringLiteral("100003"), 0, false, 0), 100, 1e-9);
  EXPECT_NEAR(GetPricelistPrice(2, QStringLiteral("100003"), 0, true, 0), 8.33, 1e-9);
  EXPECT_EQ(GetPricelistPrice(12, QStringLiteral("100003"), 0, true, 0), -1);
  cfg.BasePricelistsXML = true;
  cfg.PricelistFilterXML = QStringLiteral("Netto-Aktion,VK-Brutto");
  EXPECT_EQ(pricelists({{"100003", 0}}),
            QStringLiteral(
                "<Varianten><NODE_Pricelists>"
                "<NODE_Pricelist><DATA_Preisliste>Netto-Aktion</DATA_Preisliste><DATA_AbMenge>0,00</DATA_AbMenge>"
                "<DATA_Einzelpreis>100,00</DATA_Einzelpreis><DATA_EinzelpreisBrutto>119,00</DATA_EinzelpreisBrutto>"
                "<DATA_Steuersatz>19</DATA_Steuersatz></NODE_Pricelist>"
                "<NODE_Pricelist><DATA_Preisliste>VK-Brutto</DATA_Preisliste><DATA_AbMenge>0,00</DATA_AbMenge>"
                "<DATA_Einzelpreis>7,00</DATA_Einzelpreis><DATA_EinzelpreisBrutto>8,33</DATA_EinzelpreisBrutto>"
                "<DATA_Steuersatz>19</DATA_Steuersatz></NODE_Pricelist>"
                "</NODE_Pricelists></Varianten>"));
}

// PricelistFilterXML: names separated by "," or "$", a leading "|" or none; a name is taken with
// its blanks.
TEST_F(PricelistNodeTest, ListNameFilter) {
  const struct {
    bool baseLists;
    const char* filter;
    QStringList names;
  } cases[] = {
      {false, "", {"VK-Brutto", "VK1", "VK1"}},
      {false, "|", {"VK-Brutto", "VK1", "VK1"}},
      {false, "|VK1,VK-Brutto", {"VK-Brutto", "VK1", "VK1"}},
      {false, "VK1$Zubehör-Staffel", {"VK1", "VK1"}},
      {false, " VK1", {}},
      {true, "", {"VK-Brutto", "VK1", "VK1", "VK-Brutto"}},
      {true, "|", {"VK-Brutto", "VK1", "VK1", "VK-Brutto"}},
      {true, "|VK1,Zubehör-Staffel", {"VK1", "VK1"}},
      {true, "VK1$Zubehör-Staffel", {"VK1", "VK1"}},
  };
  for (const auto& c : cases) {
    cfg.BasePricelistsXML = c.baseLists;
    cfg.PricelistFilterXML = QString::fromUtf8(c.filter);
    BeginArticleXmlNodes();
    EXPECT_EQ(listNames(), c.names) << (c.baseLists ? "base lists, " : "own rows, ") << '"' << c.filter << '"';
  }
}

// A base list that is the list itself, and a base list that no longer exists: each is told once
// per call of the XML writer, the lists whose prices it breaks get no node, every other price is
// written, and the next call tells it again.
TEST_F(PricelistNodeTest, BrokenBaseListChainsAreToldOncePerCall) {
  priceList(40, QStringLiteral("Kreis"), false, 40);
  priceList(41, QStringLiteral("Verwaist"), false, 99);
  price(40, QStringLiteral("100008"), 5, 20);  // a price of its own needs no base list
  cfg.BasePricelistsXML = true;
  cfg.PricelistFilterXML = QStringLiteral("VK1,Kreis,Verwaist");
  const QString written = pricelists({{"100001", 0}, {"100008", 0}});
  EXPECT_EQ(written.count(QStringLiteral("<NODE_Pricelist>")), 5) << written.toStdString();  // VK1 at 0 and 10 or 5
  EXPECT_TRUE(written.contains(QStringLiteral("<DATA_Preisliste>Kreis</DATA_Preisliste><DATA_AbMenge>5,00")));
  const QStringList expected{
      "FEHLER: Artikel-Export Preislisten (XML): Die Basislisten der Preisliste 40 führen im Kreis: 40 -> 40",
      "FEHLER: Artikel-Export Preislisten (XML): Preisliste 99 (Basisliste von 41) fehlt"};
  EXPECT_EQ(errorLines(), expected);

  BeginArticleXmlNodes();
  pricelists({{"100001", 0}});
  EXPECT_EQ(errorLines(), expected + expected);
}

// The active lists are read once per call: a list switched off during the call is still written
// until the next call begins.
TEST_F(PricelistNodeTest, ActiveListsAreReadOncePerCall) {
  cfg.BasePricelistsXML = true;
  EXPECT_EQ(listNames(), (QStringList{"VK-Brutto", "VK1", "VK1", "VK-Brutto"}));
  erp.execute(QStringLiteral("UPDATE KHKPreislisten SET Aktiv=0 WHERE ID=2"));
  EXPECT_EQ(listNames(), (QStringList{"VK-Brutto", "VK1", "VK1", "VK-Brutto"}));
  BeginArticleXmlNodes();
  EXPECT_EQ(listNames(), (QStringList{"VK1", "VK1"}));
}

// Without an Einzelpreis column a node has neither price element but its tax rate; a column the
// tables lack ends the writer with its error line and leaves the container empty.
TEST_F(PricelistNodeTest, ColumnsOfTheNode) {
  columns({"KHKArtikel.Artikelnummer", "KHKPreislisten.Bezeichnung"});
  xml::Element prices = container(QStringLiteral("NODE_Pricelists"));
  AppendPricelistNodes(document, prices, QStringLiteral("100002"), 0);
  EXPECT_EQ(written(prices), QStringLiteral("<NODE_Pricelists><NODE_Pricelist><DATA_Bezeichnung>VK1</DATA_Bezeichnung>"
                                            "<DATA_Steuersatz>7</DATA_Steuersatz></NODE_Pricelist></NODE_Pricelists>"));

  columns({"KHKArtikel.Artikelnummer", "KHKPreislistenArtikel.Rabattsatz"});
  xml::Element failed = container(QStringLiteral("NODE_Pricelists"));
  AppendPricelistNodes(document, failed, QStringLiteral("100002"), 0);
  EXPECT_EQ(written(failed), QStringLiteral("<NODE_Pricelists/>"));
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("FEHLER: Artikel-Export Preislisten (XML): ")));
  EXPECT_TRUE(errorLines()[0].contains(QStringLiteral("Rabattsatz")));
}

}  // namespace
}  // namespace zamo
