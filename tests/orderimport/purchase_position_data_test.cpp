// The article search and the article data of purchase positions, where they differ from those of
// sales positions.
#include <gtest/gtest.h>

#include "erp/import_state.h"
#include "foundation/convert_helper.h"
#include "orderimport/position_article.h"
#include "orderimport/purchase_position_data.h"
#include "positions_test.h"

namespace zamo::test {
namespace {

class PurchasePositionDataTest : public PositionsTest {
 protected:
  PurchasePositionDataTest() { gbEKBeleg = true; }

  // A purchase document of supplier 70000 with net or gross prices.
  static std::unique_ptr<ol::Document> purchaseDocument(bool gross = false) {
    auto document = std::make_unique<ol::Document>();
    const QDateTime date(QDate(2026, 2, 3), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(document->initialize(oMandant, ol::kPurchaseDocument));
    EXPECT_TRUE(document->setDocumentType(QStringLiteral("EBE"), date, 2026));
    document->head().period = oMandant->period(date);
    EXPECT_TRUE(document->setAccount(QStringLiteral("70000")));
    document->head().pricesIncludeTax = gross;
    return document;
  }

  // The mug 100001 (19 %) on a position of the document, filled from `elements`.
  std::shared_ptr<ol::DocumentPosition> filledMug(ol::Document& document, const Elements& elements, bool followUp = false) {
    auto position = newPosition(document);
    EXPECT_TRUE(position->bSetArtikel(QStringLiteral("100001"), 0));
    loadPosition(elements);
    SetEKPositionArticleData(document, *position, QStringLiteral("100001"), followUp);
    return position;
  }
};

// A purchase position finds an article by its EAN only among the variants of its own variant id.
TEST_F(PurchasePositionDataTest, TheEanKeyKeepsTheVariantOfTheOrder) {
  cfg.ProductSearchOption = 1;
  const struct {
    Elements position;
    QString article;
    std::int32_t variant;
  } cases[] = {
      // The EAN of the T-shirt size S (variant 1), without the variant: not found.
      {{{"ArticleNo", "999"}, {"EANNumber", "4012345000108"}}, "999", 0},
      {{{"ArticleNo", "999"}, {"EANNumber", "4012345000108"}, {"ArticleVariantID", "1"}}, "100010", 1},
      // The mug has no variants.
      {{{"ArticleNo", "999"}, {"EANNumber", "4012345000016"}}, "100001", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position.last().second.toStdString());
    loadPosition(c.position);
    QString article;
    std::int32_t variant = oConvertHelper.toLong(Variant(posElement(QStringLiteral("ArticleVariantID"))));
    const qsizetype before = logLines().size();
    FindEKPositionArticle(article, variant);
    EXPECT_EQ(article, c.article);
    EXPECT_EQ(variant, c.variant);
    // Unlike the sales line, the purchase line does not close its parenthesis.
    EXPECT_EQ(logLines().mid(before),
              c.article == QLatin1String("999")
                  ? QStringList()
                  : QStringList{u8("Artikelnummer '") + c.article +
                                u8("' über EAN-Nummer/Hersteller-Nr/Lieferanten-Nr/Produktnummer gefunden (Orginal-Angabe "
                                   "in XML-Datei war: '999'")});
  }
}

TEST_F(PurchasePositionDataTest, AnOrderPriceIsBroughtIntoTheDocumentsPriceMode) {
  const struct {
    bool grossDocument;
    const char* priceIsGross;
    const char* price;
    const char* expected;
  } cases[] = {
      {true, "", "100", "119"},
      {false, "1", "119", "100"},
      {false, "", "100", "100"},
      {true, "-1", "119", "119"},
      // Rounded to four decimals.
      {false, "1", "10", "8.4034"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.price) + (c.grossDocument ? " gross" : " net"));
    auto document = purchaseDocument(c.grossDocument);
    Elements elements{{u8("Price"), u8(c.price)}, {u8("Discount"), u8("2.5")}};
    if (*c.priceIsGross != 0) elements << std::pair{u8("PriceIsGross"), u8(c.priceIsGross)};
    const auto position = filledMug(*document, elements);
    EXPECT_EQ(position->fields().price.toInvariantText(), u8(c.expected));
    EXPECT_EQ(position->fields().discount.toInvariantText(), u8("2.5"));
    EXPECT_EQ(position->fields().priceMark, -1);
  }
}

// Without Price a new position takes the ERP's price and a taken-over one keeps its own; Discount
// comes only with a price. A missing Quantity is 1 either way.
TEST_F(PurchasePositionDataTest, WithoutPriceTheErpsOrTheTakenOverPriceStays) {
  for (const bool followUp : {false, true}) {
    SCOPED_TRACE(followUp ? "taken over" : "new");
    auto document = purchaseDocument();
    auto position = newPosition(*document);
    ASSERT_TRUE(position->bSetArtikel(QStringLiteral("100001"), 0));
    position->fields().quantity = Currency::fromInt(12);
    position->fields().price = Currency::fromDouble(1.95);
    loadPosition({{u8("Discount"), u8("10")}, {u8("ArticleText1"), u8("Becher\n") + QString(60, u'x')},
                  {u8("ArticleText3"), QString(80, u'z')}, {u8("ArticleText4"), u8("lang\ntext")}});
    SetEKPositionArticleData(*document, *position, QStringLiteral("100001"), followUp);
    const ol::PositionFields& f = position->fields();
    EXPECT_EQ(f.quantity.toInvariantText(), u8("1"));
    EXPECT_EQ(f.price.toInvariantText(), followUp ? u8("1.95") : u8("2.1"));
    EXPECT_EQ(f.discount.toInvariantText(), u8("0"));
    EXPECT_EQ(f.priceMark, 0);
    EXPECT_EQ(f.texts.at(0), u8("Becher\r\n") + QString(42, u'x'));
    EXPECT_EQ(f.texts.at(2), QString(80, u'z'));
    EXPECT_EQ(f.longText, u8("lang\r\ntext"));
  }
}

}  // namespace
}  // namespace zamo::test
