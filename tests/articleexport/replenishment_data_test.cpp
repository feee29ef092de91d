#include "articleexport/replenishment_data.h"

#include <gtest/gtest.h>

#include "figure_fixture.h"

namespace zamo {
namespace {

using test::FigureTest;

struct ReplenishmentCase {
  const char* article;
  int variant;
  double days;      // kind 0
  double quantity;  // kind 1
  const char* how;
};

// The demo's replenishment times and minimum order quantities, computed by hand.
TEST_F(FigureTest, DemoReplenishmentFigures) {
  const ReplenishmentCase cases[] = {
      {"FIG-SCHRAUBE", 0, 5, 100, "the main supplier's row"},
      {"FIG-SCHEIBE", 0, 3, 500, "the main supplier's row"},
      {"FIG-SHIRT", 1, 20, 10, "variant 1 of the main supplier"},
      {"FIG-SHIRT", 2, 0, 0, "the variant's main supplier has no row for it"},
      {"FIG-MODUL", 0, 5, 100, "max(5, 3), min(100, 500) over screw and washer"},
      {"FIG-BAUSATZ", 0, 12, 50, "max(5, 12, module 5), min(100, 50, module 100)"},
      {"FIG-SET", 0, 12, 50, "only the rows of variant 0 count: screw and nut, not the shirt of variant 1"},
      {"FIG-LAMPE", 0, 12, 50, "the material of resource variant 1: screw and nut"},
      {"FIG-NIX", 0, 0, 0, "no such article"},
  };
  for (const ReplenishmentCase& c : cases) {
    const QString article = QString::fromUtf8(c.article);
    EXPECT_DOUBLE_EQ(GetReplenishmentData(article, c.variant, 0), c.days) << c.article << "/" << c.variant << ": " << c.how;
    EXPECT_DOUBLE_EQ(GetReplenishmentData(article, c.variant, 1), c.quantity) << c.article << "/" << c.variant << ": " << c.how;
    EXPECT_DOUBLE_EQ(GetReplenishmentData(article, c.variant, 2), 0) << c.article;
  }
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// Without a main supplier the first supplier row counts, with one only the main supplier's row; a
// component without supplier data lowers the smallest quantity to 0 but not the longest time;
// part-list type 3 takes the direct road.
TEST_F(FigureTest, ReplenishmentWithoutMainSupplierAndWithAComponentWithoutData) {
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelLieferant (Mandant, Artikelnummer, AuspraegungID, Lieferant, "
                             "Wiederbeschaffungszeit, Mindestbestellmenge) VALUES (1, 'FIG-SHIRT', 2, 'ANDERER', 30, 5)"));
  EXPECT_DOUBLE_EQ(GetReplenishmentData(QStringLiteral("FIG-SHIRT"), 2, 0), 0);

  article(QStringLiteral("O'NEIL"), 3, true, 0);
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelLieferant (Mandant, Artikelnummer, AuspraegungID, Lieferant, "
                             "Wiederbeschaffungszeit, Mindestbestellmenge) VALUES "
                             "(1, 'O''NEIL', 0, 'A', 7, 20), (1, 'O''NEIL', 0, 'B', 9, 30)"));
  article(QStringLiteral("KIT"), 1, true, 0);
  component(QStringLiteral("KIT"), 1, QStringLiteral("O'NEIL"), 1);
  component(QStringLiteral("KIT"), 2, QStringLiteral("FIG-SHIRT"), 1, 2);

  EXPECT_DOUBLE_EQ(GetReplenishmentData(QStringLiteral("O'NEIL"), 0, 0), 7);
  EXPECT_DOUBLE_EQ(GetReplenishmentData(QStringLiteral("O'NEIL"), 0, 1), 20);
  // The kit's rows of variant 0 only: the shirt row names variant 2 and does not count.
  EXPECT_DOUBLE_EQ(GetReplenishmentData(QStringLiteral("KIT"), 0, 0), 7);
  erp.execute(QStringLiteral("UPDATE KHKArtikelStueckliste SET AuspraegungID = 0 WHERE Stueckliste = 'KIT'"));
  EXPECT_DOUBLE_EQ(GetReplenishmentData(QStringLiteral("KIT"), 0, 0), 7);  // the shirt of variant 0 has no row: 0
  EXPECT_DOUBLE_EQ(GetReplenishmentData(QStringLiteral("KIT"), 0, 1), 0);
  EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(FigureTest, ReplenishmentFailureIsLogged) {
  erp.execute(QStringLiteral("DROP TABLE KHKPpsRessourcenkopf"));
  EXPECT_EQ(GetReplenishmentData(QStringLiteral("FIG-SCHRAUBE"), 0, 0), 0);
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].startsWith(
      QStringLiteral("FEHLER: Ermittlung Wiederbeschaffungszeit/Bestellmenge (XML): Artikel 'FIG-SCHRAUBE / 0',")))
      << errorLines()[0].toStdString();
}

}  // namespace
}  // namespace zamo
