#include <gtest/gtest.h>

#include "article_xml_nodes_fixture.h"

namespace zamo {
namespace {

// The demo's customer prices: Müller & Co. KG (10001, net prices) pays 7.50 for the mug 100001
// and 13.50 for the T-shirt 100010 in size M (variant 2).
class CustomerPriceNodeTest : public test::ArticleXmlNodeTest {
 protected:
  void SetUp() override {
    ArticleXmlNodeTest::SetUp();
    test::writeBytes(path(QStringLiteral("ReplacePatterns.INI")), "MC-=Kunde-\r\n");
    columns({"KHKArtikel.Artikelnummer", "KHKArtikelKunden.Kunde", "KHKArtikelKunden.Einzelpreis",
             "KHKArtikelKunden.Rabatt", "KHKArtikelKunden.Kundenartikelnummer AS Nummer"});
  }

  QString customerPrices(const QString& articleNo, int variant) {
    xml::Element prices = container(QStringLiteral("NODE_Customerprices"));
    AppendCustomerPriceNodes(document, prices, articleNo, variant);
    return written(prices);
  }
};

// One node per customer, by customer number; Einzelpreis net: a customer whose account keeps
// gross prices has the price divided by the article's domestic gross factor, even when living
// abroad. Texts pass through ReplacePatterns.INI beside the program.
TEST_F(CustomerPriceNodeTest, OneNodePerCustomerWithNetPrices) {
  // The Swiss customer 10003 keeps gross prices; its 119.00 is 100.00 at the German 19 %.
  erp.execute(QStringLiteral("UPDATE KHKKontokorrent SET Preiskennzeichen=-1 WHERE Mandant=1 AND Kto='10003'"));
  erp.execute(
      QStringLiteral("INSERT INTO KHKArtikelKunden (Mandant, Artikelnummer, AuspraegungID, Kunde, Einzelpreis, "
                     "Rabatt, Kundenartikelnummer) VALUES (1, '100001', 0, '10003', 119, 2.5, 'UK-1')"));
  EXPECT_EQ(
      customerPrices(QStringLiteral("100001"), 0),
      QStringLiteral("<NODE_Customerprices>"
                     "<NODE_Customerprice><DATA_Kunde>10001</DATA_Kunde><DATA_Einzelpreis>7,50</DATA_Einzelpreis>"
                     "<DATA_Rabatt>0,00</DATA_Rabatt><DATA_Nummer>Kunde-4711</DATA_Nummer></NODE_Customerprice>"
                     "<NODE_Customerprice><DATA_Kunde>10003</DATA_Kunde><DATA_Einzelpreis>100,00</DATA_Einzelpreis>"
                     "<DATA_Rabatt>2,50</DATA_Rabatt><DATA_Nummer>UK-1</DATA_Nummer></NODE_Customerprice>"
                     "</NODE_Customerprices>"));
  EXPECT_EQ(customerPrices(QStringLiteral("100010"), 2),
            QStringLiteral("<NODE_Customerprices><NODE_Customerprice><DATA_Kunde>10001</DATA_Kunde>"
                           "<DATA_Einzelpreis>13,50</DATA_Einzelpreis><DATA_Rabatt>0,00</DATA_Rabatt>"
                           "<DATA_Nummer>Kunde-TS-M</DATA_Nummer></NODE_Customerprice></NODE_Customerprices>"));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A variant without customer prices leaves the container empty; an article number is a value,
// quote and all; a column the table lacks ends the writer with its error line.
TEST_F(CustomerPriceNodeTest, NothingToWriteAndFaults) {
  EXPECT_EQ(customerPrices(QStringLiteral("100010"), 1), QStringLiteral("<NODE_Customerprices/>"));
  EXPECT_EQ(customerPrices(QStringLiteral("10' OR '1'='1"), 0), QStringLiteral("<NODE_Customerprices/>"));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();

  columns({"KHKArtikel.Artikelnummer", "KHKArtikelKunden.Sonderpreis"});
  EXPECT_EQ(customerPrices(QStringLiteral("100001"), 0), QStringLiteral("<NODE_Customerprices/>"));
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("FEHLER: Artikel-Export Kundenpreise (XML): ")));
}

}  // namespace
}  // namespace zamo
