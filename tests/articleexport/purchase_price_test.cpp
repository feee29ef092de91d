#include "articleexport/purchase_price.h"

#include <gtest/gtest.h>

#include "figure_fixture.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

using test::FigureTest;

Currency money(double amount) { return Currency::fromDouble(amount); }

// The demo's purchase prices: LetzterEK, MittlererEK, KalkulatorischerEK and the main supplier's
// price, computed by hand.
TEST_F(FigureTest, DemoPurchasePrices) {
  const struct {
    const char* article;
    int variant;
    double prices[4];
    const char* how;
  } cases[] = {
      {"FIG-SCHRAUBE", 0, {0.1, 0.11, 0.12, 0.115}, "the variant's prices, supplier 70000's Einzelpreis"},
      {"FIG-SHIRT", 1, {4.5, 4.4, 4.6, 4.25}, "variant 1"},
      {"FIG-SHIRT", 2, {4.5, 4.4, 4.6, 0}, "the main supplier has no row for variant 2"},
      {"FIG-MODUL", 0, {0.9, 0.9, 0.9, 0}, "no main supplier"},
      {"FIG-BAUSATZ", 0, {2, 2, 2, 0}, "a part list of type 1 has prices of its own"},
      {"FIG-SET", 0, {1.5, 1.6, 1.8, 1.6}, "10 screws + 10 nuts of variant 0 (the shirt row is variant 1)"},
      {"FIG-NIX", 0, {0, 0, 0, 0}, "no such article"},
  };
  for (const auto& c : cases) {
    for (int kind = 0; kind < 4; ++kind) {
      EXPECT_EQ(GetPurchasePrice(QString::fromUtf8(c.article), c.variant, std::int16_t(kind)), money(c.prices[kind]))
          << c.article << "/" << c.variant << " kind " << kind << ": " << c.how;
    }
  }
  EXPECT_EQ(GetPurchasePrice(QStringLiteral("FIG-SCHRAUBE"), 0, 4), Currency());
  EXPECT_EQ(GetPurchasePrice(QStringLiteral("FIG-SCHRAUBE"), 0, -1), Currency());
}

// Every product is rounded to four decimals as it is added; nested sets bring their own sums; a
// missing variant row gives 0 also for the main supplier's price; an article number may hold a
// quote.
TEST_F(FigureTest, PurchasePriceSumsRoundAndNest) {
  article(QStringLiteral("KRUMM"), 0, true, 0);
  erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET LetzterEK = 0.3333 WHERE Artikelnummer = 'KRUMM'"));
  article(QStringLiteral("O'SET"), 2, false, 0);
  component(QStringLiteral("O'SET"), 1, QStringLiteral("KRUMM"), 0.5);
  component(QStringLiteral("O'SET"), 2, QStringLiteral("KRUMM"), 0.5);
  component(QStringLiteral("O'SET"), 3, QStringLiteral("FIG-SET"), 2);
  erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Hauptlieferant) VALUES (1, 'OHNE-VAR', '70000')"));
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelLieferant (Mandant, Artikelnummer, AuspraegungID, Lieferant, "
                             "Einzelpreis) VALUES (1, 'OHNE-VAR', 0, '70000', 3)"));

  // 0.3333 x 0.5 = 0.16665, rounded to 0.1666 twice (not 0.3333 once), plus 2 x 1.5.
  EXPECT_EQ(GetPurchasePrice(QStringLiteral("O'SET"), 0, 0), money(3.3332));
  EXPECT_EQ(GetPurchasePrice(QStringLiteral("OHNE-VAR"), 0, 3), Currency());
}

TEST_F(FigureTest, PurchasePriceFailureRaisesToTheWriter) {
  erp.execute(QStringLiteral("DROP TABLE KHKArtikelStueckliste"));
  EXPECT_THROW(GetPurchasePrice(QStringLiteral("FIG-SET"), 0, 0), Error);
  EXPECT_EQ(GetPurchasePrice(QStringLiteral("FIG-SCHRAUBE"), 0, 0), money(0.1));
  EXPECT_TRUE(logs().isEmpty());
}

}  // namespace
}  // namespace zamo
