/*
 * Checks how an article's sales prices reach KHKPreislistenArtikel and its purchase data reach
 * KHKArtikelLieferant, by calling the import methods and reading the rows back. InsertPricelist
 * and InsertBuyData take their main values as arguments, while InsertPositionPrices collects its
 * pairs from the current position, and InsertBuyData reads discount, order number and sales unit
 * there. So a position is loaded before the calls. The cases of a test share one database and
 * build on the rows that earlier cases left, which makes their order part of the test.
 */
#include <gtest/gtest.h>

#include "article_import_test.h"
#include "articleimport/article_prices.h"

namespace zamo::test {
namespace {

class ArticlePricesTest : public ArticleImportTest {
 protected:
  ArticlePricesTest() {
    // The umlaut in the name lets the tests look up a list by non-ASCII text; its ID 5 is what the
    // expected rows show.
    erp.execute(QStringLiteral("INSERT INTO KHKPreislisten (Mandant, ID, Bezeichnung) VALUES (1, 5, 'Händler')"));
    // A supplier account that is no longer active, and one supplier row of it.
    erp.execute(QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Matchcode, Aktiv) "
                               "VALUES (1, '70001', 'K', 0, 11, 'Alter Lieferant', 0)"));
    // With this row on 100002 the inactive supplier can be updated there, while 200003, which has
    // no such row, shows that no new one is created for him.
    erp.execute(QStringLiteral("INSERT INTO KHKArtikelLieferant (Mandant, Artikelnummer, AuspraegungID, Lieferant, "
                               "Einzelpreis) VALUES (1, '100002', 0, '70001', 2)"));
    // A stored discount other than 0 makes it visible that an update without BuyDiscount leaves it
    // alone: the price becomes 3.4 and the 5 stays.
    erp.execute(QStringLiteral("UPDATE KHKArtikelLieferant SET Rabattsatz = 5 WHERE Artikelnummer = '100002' AND "
                               "Lieferant = '70000'"));
  }

  // The price rows of an article as "list|from quantity|price".
  QStringList prices(const QString& articleNo) {
    return queryRows(QStringLiteral("SELECT ListeID, AbMenge, Einzelpreis FROM KHKPreislistenArtikel WHERE "
                                    "Artikelnummer = '%1' ORDER BY ListeID, AbMenge")
                         .arg(articleNo));
  }

  // The supplier rows of an article as "supplier|price|discount|order number|unit", NULL as "-".
  QStringList suppliers(const QString& articleNo) {
    return queryRows(QStringLiteral("SELECT Lieferant, Einzelpreis, Rabattsatz, Bestellnummer, Einkaufsmengeneinheit "
                                    "FROM KHKArtikelLieferant WHERE Artikelnummer = '%1' ORDER BY Lieferant")
                         .arg(articleNo),
                     QStringLiteral("-"));
  }
};

TEST_F(ArticlePricesTest, SalesPriceGoesIntoItsListFromQuantityZero) {
  // This graduated price from quantity 10 must survive all steps; it would change if a sales price
  // were written to a row other than the one from quantity 0.
  erp.execute(QStringLiteral("INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, "
                             "Einzelpreis) VALUES (1, 1, '200000', 0, 10, 17)"));
  loadPosition({});
  struct Step {
    const char* name;
    // Text that reads as a number is looked up as an ID only, other text as a name.
    const char* list;
    // A point is taken as the decimal sign and reading stops at a comma after it, so 1.234,56 is
    // stored as 1.234. Without a point the comma is the decimal sign: 19,95 is stored as 19.95.
    const char* price;
    // True does not mean that a row was written: price 0 returns true and leaves 19.95 in place. A
    // missing price or an unknown list returns false.
    bool result;
    // The complete rows after the step, including those of earlier steps, so a new step in the
    // middle changes the expectations below it.
    QStringList rows;
  } steps[] = {
      {"by id", "1", "19.90", true, {u8("1|0|19,9"), u8("1|10|17")}},
      {"by name; a text with a point is read up to the comma", "VK-Brutto", "1.234,56", true,
       {u8("1|0|19,9"), u8("1|10|17"), u8("2|0|1,234")}},
      {"overwritten, German decimal comma", "1", "19,95", true, {u8("1|0|19,95"), u8("1|10|17"), u8("2|0|1,234")}},
      {"by a name with umlauts", "Händler", "4", true,
       {u8("1|0|19,95"), u8("1|10|17"), u8("2|0|1,234"), u8("5|0|4")}},
      {"price 0 keeps the stored price", "1", "0.00", true, {u8("1|0|19,95"), u8("1|10|17"), u8("2|0|1,234"), u8("5|0|4")}},
      {"unknown id", "3", "5", false, {u8("1|0|19,95"), u8("1|10|17"), u8("2|0|1,234"), u8("5|0|4")}},
      {"a name that reads as a number is an id", "2020", "5", false,
       {u8("1|0|19,95"), u8("1|10|17"), u8("2|0|1,234"), u8("5|0|4")}},
      {"unknown name", "Großhandel", "5", false, {u8("1|0|19,95"), u8("1|10|17"), u8("2|0|1,234"), u8("5|0|4")}},
      {"no list", "", "5", false, {u8("1|0|19,95"), u8("1|10|17"), u8("2|0|1,234"), u8("5|0|4")}},
      {"no price", "1", "", false, {u8("1|0|19,95"), u8("1|10|17"), u8("2|0|1,234"), u8("5|0|4")}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(InsertPricelist(u8("200000"), 0, u8(s.list), u8(s.price)), s.result);
    EXPECT_EQ(prices(u8("200000")), s.rows);
  }
  // Refused lists and missing prices are reported by the return value alone.
  EXPECT_EQ(problemLines(), QStringList());

  // A price that is no number stops with an error line.
  EXPECT_FALSE(InsertPricelist(u8("200000"), 0, u8("1"), u8("zwölf")));
  // An assertion that ends the test, since at(0) below needs a line to exist. The count of one
  // also shows that the steps above logged nothing.
  ASSERT_EQ(logLines().size(), 1);
  EXPECT_TRUE(logLines().at(0).startsWith(u8("FEHLER: Artikelimport (InsertPricelist) 13/"))) << logLines().at(0).toStdString();
}

TEST_F(ArticlePricesTest, PurchaseDataOfTheSupplier) {
  // The expected row holds the first 31 characters, which end in "-0123".
  const QString longOrderNumber = u8("LIEF-0123456789-0123456789-0123456789");  // 37 characters
  struct Case {
    const char* name;
    const char* articleNo;
    // A new row takes this unit, else the position's SellUnit, else NULL. An existing row keeps
    // its own: 100002 is called with Stk and its unit stays NULL.
    const char* unit;
    const char* supplier;
    const char* buyPrice;
    Elements position;
    // The inactive supplier without a row gives true although nothing is stored and an error is
    // logged. Price 0 gives false here, unlike in InsertPricelist.
    bool result;
    // The cases for 100002 build on each other: the 3.4 written for 70000 is expected again after
    // 70001 is updated.
    QStringList rows;
    const char* line;  // "log: " or "trace: " and the line; nullptr: none
  } cases[] = {
      {"new row with everything", "200000", "Stk", "70000", "12.50",
       {{u8("BuyDiscount"), u8("3.5")}, {u8("SupplierArticleNo"), longOrderNumber}, {u8("SellUnit"), u8("Krt")}}, true,
       {u8("70000|12,5|3,5|") + longOrderNumber.left(31) + u8("|Stk")},
       "trace: Artikelimport (InsertBuyData) Artikel:200000 , Lieferant:70000 Daten wurden neu angelegt/hinzugefüügt"},
      {"new row takes the sales unit without a purchase unit", "200001", "", "70000", "7", {{u8("SellUnit"), u8("Krt")}},
       true, {u8("70000|7|0|-|Krt")},
       "trace: Artikelimport (InsertBuyData) Artikel:200001 , Lieferant:70000 Daten wurden neu angelegt/hinzugefüügt"},
      {"new row without any unit", "200002", "", "70000", "7", {}, true, {u8("70000|7|0|-|-")},
       "trace: Artikelimport (InsertBuyData) Artikel:200002 , Lieferant:70000 Daten wurden neu angelegt/hinzugefüügt"},
      {"existing row: price changed, discount, order number and unit kept", "100002", "Stk", "70000", "3.40",
       {{u8("SupplierArticleNo"), u8("PW-TEE-250")}}, true, {u8("70000|3,4|5|PW-TEE-250|-"), u8("70001|2|0|-|-")},
       "trace: Artikelimport (InsertBuyData) Artikel:100002 , Lieferant:70000 Daten wurden aktualisiert"},
      {"existing row of a supplier no longer active is updated", "100002", "", "70001", "2.2",
       {{u8("BuyDiscount"), u8("1")}, {u8("SupplierArticleNo"), u8("ALT-1")}}, true,
       {u8("70000|3,4|5|PW-TEE-250|-"), u8("70001|2,2|1|ALT-1|-")},
       "trace: Artikelimport (InsertBuyData) Artikel:100002 , Lieferant:70001 Daten wurden aktualisiert"},
      {"no new row for a supplier no longer active", "200003", "Stk", "70001", "5", {}, true, {},
       "log: FEHLER: Anlage der Beschaffungsdaten nicht möglich (Artikel:200003 , Lieferant nicht gefunden: 70001"},
      {"price 0", "100002", "", "70000", "0", {}, false, {u8("70000|3,4|5|PW-TEE-250|-"), u8("70001|2,2|1|ALT-1|-")},
       nullptr},
      {"a customer is no supplier", "200004", "", "10000", "5", {}, false, {}, nullptr},
      {"no supplier", "200004", "", "", "5", {}, false, {}, nullptr},
      {"no price", "200004", "", "70000", "", {}, false, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadPosition(c.position);
    // Taken after the position is loaded, so that the lines of loading stay out of the comparison.
    const qsizetype before = journal().size();
    EXPECT_EQ(InsertBuyData(u8(c.articleNo), 0, u8(c.unit), u8(c.supplier), u8(c.buyPrice)), c.result);
    EXPECT_EQ(suppliers(u8(c.articleNo)), c.rows);
    // Other journal lines of the call are filtered out; a case without a line thus demands that
    // neither a success trace nor an error appears.
    EXPECT_EQ(journal().mid(before).filter(QRegularExpression(QStringLiteral("InsertBuyData|FEHLER"))),
              c.line ? QStringList{u8(c.line)} : QStringList());
  }
}

// The pairs are found among the elements the position carries: a numbered pair needs both its
// elements, a gap ends nothing, and only the names Pricelist2/Price2 to Pricelist999/Price999
// (without leading zeros) are pairs.
TEST_F(ArticlePricesTest, PositionPricesTakeEveryNumberedPairThePositionCarries) {
  // The pair without a number counts too. The names 05, 1000 and 1 point at list 5 like pair 999,
  // with prices 1, 2 and 3, so that one of them overwriting the 9 would show. Pricelist4 names
  // list 1, whose price must stay 10 because there is no Price4.
  loadPosition({{u8("Price999"), u8("9")},
                {u8("Pricelist999"), u8("Händler")},
                {u8("Pricelist"), u8("1")},
                {u8("Price"), u8("10")},
                {u8("Pricelist3"), u8("VK-Brutto")},
                {u8("Price3"), u8("12")},
                {u8("Pricelist4"), u8("1")},  // no Price4
                {u8("Price5"), u8("15")},     // no Pricelist5
                {u8("Pricelist05"), u8("5")},
                {u8("Price05"), u8("1")},
                {u8("Pricelist1000"), u8("5")},
                {u8("Price1000"), u8("2")},
                {u8("Pricelist1"), u8("5")},
                {u8("Price1"), u8("3")}});
  // The 4 is the variant, which has to appear in all the rows written.
  InsertPositionPrices(u8("200000"), 4);
  EXPECT_EQ(queryRows(QStringLiteral("SELECT ListeID, AuspraegungID, Einzelpreis FROM KHKPreislistenArtikel WHERE "
                                     "Artikelnummer = '200000' ORDER BY ListeID")),
            QStringList({u8("1|4|10"), u8("2|4|12"), u8("5|4|9")}));
  // Incomplete pairs and names outside the range are passed over without an error or warning.
  EXPECT_EQ(problemLines(), QStringList());
}

}  // namespace
}  // namespace zamo::test
