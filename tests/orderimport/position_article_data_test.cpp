/*
 * Checks how SetPositionArticleData fills a document position whose article is already set, with
 * quantities, prices, tax code, texts, booking data and delivery date taken from the order
 * position. Most tests go through one helper that loads the order position, creates document and
 * position, sets the article and then makes the call, so a case names just the article and the
 * elements that matter. Results are read from the position's fields and from the log and trace
 * lines. The last test stands apart and checks a yes/no setting read from the database.
 */
#include <gtest/gtest.h>

#include "orderimport/position_article_data.h"
#include "orderimport/position_stock_checks.h"
#include "positions_test.h"

namespace zamo::test {
namespace {

class PositionArticleDataTest : public PositionsTest {
 protected:
  // A document (gross prices when asked) with one position of the article, filled from an order
  // position with the elements given.
  std::shared_ptr<ol::DocumentPosition> filled(const char* article, const Elements& elements, bool gross = false,
                                               bool hadTakenOver = false, bool matched = false) {
    QList<std::pair<QString, QString>> all = elements;
    // The order names the same article that is set on the position below, so the cases need not
    // repeat it.
    all.prepend({u8("ArticleNo"), u8(article)});
    loadPosition(all);
    document = newDocument();
    // Must be set before the position is filled, because the order price is converted to the
    // document's kind: 100 net comes out as 119 on a gross document.
    document->head().pricesIncludeTax = gross;
    auto position = newPosition(*document);
    // EXPECT_TRUE and not ASSERT_TRUE, which returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_TRUE(position->bSetArtikel(u8(article), 0));
    QString last;
    SetPositionArticleData(*document, *position, u8(article), hadTakenOver, matched, last);
    return position;
  }

  // A member, so that the document is still there when a test reads the position made from it; the
  // next call of filled replaces it.
  std::unique_ptr<ol::Document> document;
};

// Prices are converted with the rate of the tax code in use, 19 % for code 1 and 7 % for code 2:
// 10 gross becomes 10 / 1.07 = 9.3458 net. The price mark is -1 for a price from the order and 0
// for one the ERP determines, where 10 pieces reach the quantity break at 7.9 and 2.5 pieces stay
// at 8.4.
TEST_F(PositionArticleDataTest, PricesAndQuantities) {
  struct Case {
    const char* name;
    const char* article;
    bool gross;
    // Without a quantity the position gets 1. Dot and comma both count as decimal mark, and
    // reading stops at a second one: 1.234,5 gives 1.234, not 1234.5.
    Elements elements;
    // quantity|unit|unit kind|base quantity|price|price mark|purchase price|discount|tax code|tax mark
    const char* expected;
  } cases[] = {
      {"net price on a net document", "100001", false, {{u8("Price"), u8("100")}}, "1|Stk|1|1|100|-1|2.1|0|1|0"},
      {"net price on a gross document", "100001", true, {{u8("Price"), u8("100")}}, "1|Stk|1|1|119|-1|2.1|0|1|0"},
      {"gross price on a gross document", "100001", true, {{u8("Price"), u8("119")}, {u8("PriceIsGross"), u8("1")}},
       "1|Stk|1|1|119|-1|2.1|0|1|0"},
      {"gross price on a net document", "100001", false, {{u8("Price"), u8("119")}, {u8("PriceIsGross"), u8("True")}},
       "1|Stk|1|1|100|-1|2.1|0|1|0"},
      {"gross price at 7 %, rounded to four decimals", "100002", false,
       {{u8("Price"), u8("10")}, {u8("PriceIsGross"), u8("1")}}, "1|Stk|1|1|9.3458|-1|3.2|0|2|0"},
      {"price and purchase price with a comma and a dot", "100001", false,
       {{u8("Price"), u8("12,50")}, {u8("BuyPrice"), u8("3.1")}, {u8("Discount"), u8("10")}}, "1|Stk|1|1|12.5|-1|3.1|10|1|0"},
      {"no price: list price", "100001", false, {{u8("Quantity"), u8("2.5")}}, "2.5|Stk|1|2.5|8.4|0|2.1|0|1|0"},
      {"no price: quantity break", "100001", false, {{u8("Quantity"), u8("10")}, {u8("Discount"), u8("3")}},
       "10|Stk|1|10|7.9|0|2.1|3|1|0"},
      {"decimal comma in the quantity", "100001", false, {{u8("Quantity"), u8("2,5")}}, "2.5|Stk|1|2.5|8.4|0|2.1|0|1|0"},
      {"dot with thousands and comma: leading number", "100001", false, {{u8("Quantity"), u8("1.234,5")}},
       "1.234|Stk|1|1.234|8.4|0|2.1|0|1|0"},
      {"another tax code", "100001", true, {{u8("Price"), u8("100")}, {u8("TaxCode"), u8("2")}}, "1|Stk|1|1|107|-1|2.1|0|2|1"},
      {"the article's own tax code", "100001", false, {{u8("Price"), u8("100")}, {u8("TaxCode"), u8("1")}},
       "1|Stk|1|1|100|-1|2.1|0|1|0"},
      {"base unit with price", "100030", false, {{u8("Quantity"), u8("12")}, {u8("QuantityUnit"), u8("Stk")}, {u8("Price"), u8("5")}},
       "12|Stk|0|12|5|-1|2|0|1|0"},
      {"base unit without price", "100030", false, {{u8("Quantity"), u8("12")}, {u8("QuantityUnit"), u8("Stk")}},
       "12|Stk|0|12|30|0|2|0|1|0"},
      {"sales unit without price", "100030", false, {{u8("Quantity"), u8("2")}, {u8("QuantityUnit"), u8("Krt")}},
       "2|Krt|1|12|30|0|12|0|1|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto position = filled(c.article, c.elements, c.gross);
    const ol::PositionFields& f = position->fields();
    // The unit kind is 0 when the order asks for the base unit of article 100030 and 1 for its
    // sales unit. One Krt holds six Stk, so 2 Krt give a base quantity of 12 and a purchase price
    // of 6 * 2 = 12.
    const QStringList values = {f.quantity.toInvariantText(),       f.unit,
                                QString::number(f.unitKind),        f.baseQuantity.toInvariantText(),
                                f.price.toInvariantText(),          QString::number(f.priceMark),
                                f.purchasePrice.toInvariantText(),  f.discount.toInvariantText(),
                                QString::number(f.taxCode),         QString::number(f.taxCodeMark)};
    EXPECT_EQ(values.join(u'|'), u8(c.expected));
  }
}

// An order price keeps the decimals of the customer's price list: its own, the currency's for
// 255, two for none.
TEST_F(PositionArticleDataTest, PriceDecimalsOfTheCustomersPriceList) {
  // Four decimals for the currency differ from the 3 and the 2 of the other cases, so the 255 case
  // can pass only with the currency's value.
  erp.execute(QStringLiteral("UPDATE KHKWaehrungen SET DezimalstellenPreis = 4 WHERE WKz = 'EUR'"));
  const struct {
    int stored;
    int decimals;
  } cases[] = {{3, 3}, {255, 4}, {0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Stored before filled runs, since the position takes over the decimals while it is being
    // filled.
    erp.execute(QStringLiteral("UPDATE KHKPreislisten SET DezimalstellenPreis = %1 WHERE ID = 1").arg(c.stored));
    const auto position = filled("100001", {{u8("Price"), u8("12.345")}});
    EXPECT_EQ(position->fields().priceDecimals, c.decimals);
    // The decimals are only noted on the position; the order price itself is not rounded, so
    // 12.345 stays whole even with two decimals.
    EXPECT_EQ(position->fields().price.toInvariantText(), QStringLiteral("12.345"));
  }
}

// Article 100001 has tax code 1 of its own. Code 2 from the order replaces it and is logged, while
// code 1 changes nothing and is noted in the trace.
TEST_F(PositionArticleDataTest, TaxCodeLines) {
  filled("100001", {{u8("Price"), u8("1")}, {u8("TaxCode"), u8("2")}});
  EXPECT_TRUE(logLines().contains(u8("Abweichender Steuercode 2 für Artikel 100001 eingesetzt")));
  filled("100001", {{u8("Price"), u8("1")}, {u8("TaxCode"), u8("1")}});
  EXPECT_TRUE(traceLines().contains(u8("In XML-Daten angegebener abweichender Steuercode (TaxCode) 1 für Artikel 100001 ist "
                                       "identisch mit Original Steuercode, Angabe wird ignoriert")));
}

TEST_F(PositionArticleDataTest, PriceOfATakenOverDocumentStaysWithoutOrderPrice) {
  // The three flags are gross, hadTakenOver and matched. Ten pieces would cost 7.9 by the quantity
  // break, so a price of 8.4 shows that no new price was determined.
  auto position = filled("100001", {{u8("Quantity"), u8("10")}}, false, true, true);
  // bSetArtikel priced one piece; no price determination for the quantity of the order.
  EXPECT_EQ(position->fields().price.toInvariantText(), QStringLiteral("8.4"));
  EXPECT_EQ(position->fields().longText, u8("Spülmaschinenfester Becher aus Steingut."));
  // With matched false the position does not come from the reference document, and a notice is
  // appended to the article's long text.
  position = filled("100001", {}, false, true, false);
  EXPECT_EQ(position->fields().longText,
            u8("Spülmaschinenfester Becher aus Steingut.\r\n! ACHTUNG: Position nicht aus Referenzbeleg !"));
}

TEST_F(PositionArticleDataTest, TextsFromTheOrder) {
  // Ten characters more than the fifty that are kept of the first text.
  const QString sixty = QStringLiteral("0123456789").repeated(6);
  loadPosition({});
  auto position = filled("100001", {{u8("ArticleText1"), sixty},
                                    {u8("ArticleText2"), u8("Zeile 1\nZeile 2")},
                                    {u8("ArticleText3"), u8("Erster")},
                                    {u8("ArticleText3"), u8("Zweiter")},
                                    {u8("ArticleText4"), u8("Lang\ntext")},
                                    {u8("ArticleText5"), u8("Fünf")}});
  const ol::PositionFields& f = position->fields();
  EXPECT_EQ(f.texts.at(0), sixty.left(50));
  EXPECT_EQ(f.texts.at(1), u8("Zeile 1\r\nZeile 2"));
  // An element given twice is joined with a line break; neither value replaces the other.
  EXPECT_EQ(f.texts.at(2), u8("Erster\r\nZweiter"));
  // ArticleText4 goes to the long text, so its own place among the texts stays empty. The list
  // counts from zero, which puts ArticleText5 at 4.
  EXPECT_EQ(f.texts.at(3), QString());
  EXPECT_EQ(f.texts.at(4), u8("Fünf"));
  EXPECT_EQ(f.longText, u8("Lang\r\ntext"));
  // Texts the order does not give stay the article's.
  position = filled("100001", {});
  EXPECT_EQ(position->fields().texts.at(0), u8("Kaffeebecher Steingut"));
}

TEST_F(PositionArticleDataTest, BookingDataAndDeliveryDate) {
  auto position = filled("100001", {{u8("CostCentre"), u8("2000")},
                                    {u8("CostObjective"), u8("9999")},
                                    {u8("AccountNo"), u8("4711")},
                                    {u8("VatCode"), u8("3")},
                                    {u8("DeliveryDate"), u8("30.12.2024")}});
  const ol::PositionFields& f = position->fields();
  EXPECT_EQ(f.costCentre, QStringLiteral("2000"));
  // An unknown cost objective or account is skipped with a warning and does not fail the position:
  // the objective stays empty and the account keeps 8400.
  EXPECT_EQ(f.costObjective, QString());
  EXPECT_EQ(f.glAccount, QStringLiteral("8400"));
  EXPECT_EQ(f.vatCode, 3);
  EXPECT_EQ(f.deliveryDate.date(), QDate(2024, 12, 30));
  // The key is the ISO year and week, which can differ from the calendar year: 30.12.2024 is the
  // Monday of week 1 of 2025.
  EXPECT_EQ(f.deliveryDateKey, 202501);
  const QStringList warnings = logLines().filter(QStringLiteral("WARNUNG"));
  EXPECT_EQ(warnings, (QStringList{u8("WARNUNG: Artikel '100001' Kostenträger '9999' nicht gefunden, Angabe wurde übersprungen"),
                                   u8("WARNUNG: Artikel '100001' Sachkonto '4711' nicht gefunden, Angabe wurde übersprungen")}));

  // No delivery date: the document's; one that is no date: left as it was.
  loadPosition({});
  document = newDocument();
  document->head().deliveryDate = QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC);
  document->head().deliveryDateKey = 202610;
  for (const char* date : {"", "bald"}) {
    SCOPED_TRACE(date);
    loadPosition({{u8("ArticleNo"), u8("100001")}, {u8("DeliveryDate"), u8(date)}});
    auto other = newPosition(*document);
    ASSERT_TRUE(other->bSetArtikel(QStringLiteral("100001"), 0));
    QString last;
    SetPositionArticleData(*document, *other, QStringLiteral("100001"), false, false, last);
    // *date is zero only for the empty text, which takes over the document's key. With "bald" the
    // key stays at the 0 of a new position.
    EXPECT_EQ(other->fields().deliveryDateKey, *date ? 0 : 202610);
  }
}

// A missing row and a text that is no number both read as off, without an error; -1 and 1 both
// read as on.
TEST_F(PositionArticleDataTest, MandantOption411) {
  struct Case {
    const char* value;  // nullptr: no setting
    bool expected;
  } cases[] = {{"-1", true}, {"1", true}, {"0", false}, {nullptr, false}, {"vielleicht", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "missing");
    // Clears the row of the case before, so that the nullptr case really runs without a setting.
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten WHERE Eigenschaft = 411"));
    if (c.value) erp.setProperty(411, u8(c.value));
    EXPECT_EQ(GetMandantOption411(), c.expected);
  }
}

}  // namespace
}  // namespace zamo::test
