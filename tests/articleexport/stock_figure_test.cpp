#include "articleexport/stock_figure.h"

#include <gtest/gtest.h>

#include "figure_fixture.h"

namespace zamo {
namespace {

using test::FigureTest;

struct StockCase {
  const char* article;
  int variant;
  bool available;
  int kind;
  int days;
  const char* filter;
  double expected;
  const char* how;  // the figure computed by hand from the demo's "FIG-" rows
};

// The demo's figures, each computed by hand: a plain article, its available stock and its planned
// movements within a horizon, warehouse filters, a unit factor, an article without stock keeping,
// variants, a part list whose component is a part list itself, a trade set and a produced lamp.
TEST_F(FigureTest, DemoStockFiguresMatchTheHandComputedOnes) {
  const StockCase cases[] = {
      {"FIG-SCHRAUBE", 0, false, 0, 3660, "", 100, "Lagerbestand 100, factor 1"},
      {"FIG-SCHRAUBE", 0, true, 0, 3660, "", 80, "LagerbestandVerfuegbar 80"},
      {"FIG-SCHRAUBE", 0, true, 1, 3660, "", 65, "80 + 20 - 30 - 5; the purchase of 2040 lies beyond the horizon"},
      {"FIG-SCHRAUBE", 0, true, 2, 3660, "", 45, "80 - 30 - 5: the sales side only"},
      {"FIG-SCHRAUBE", 0, true, 1, 7, "", 95, "80 + 20 - 5 within a week"},
      {"FIG-SCHRAUBE", 0, false, 0, 3660, "HL", 85, "60 + 25 on the two places of HL"},
      {"FIG-SCHRAUBE", 0, true, 1, 3660, "HL", 70, "85 - 15: dispo added to the filtered stock"},
      {"FIG-MUTTER", 0, false, 0, 3660, "", 20, "40 packs x 0.5"},
      {"FIG-MUTTER", 0, true, 0, 3660, "", 15, "30 x 0.5"},
      {"FIG-MUTTER", 0, false, 0, 3660, "HL", 30, "the places' stock, without the factor"},
      {"FIG-SCHEIBE", 0, false, 0, 3660, "", 999999, "no stock keeping"},
      {"FIG-SCHEIBE", 0, true, 1, 3660, "HL", 999999, "no stock keeping, whatever mode and filter"},
      {"FIG-SHIRT", 1, false, 0, 3660, "", 12, "variant 1"},
      {"FIG-SHIRT", 2, false, 0, 3660, "", 7, "variant 2"},
      {"FIG-SHIRT", 3, false, 0, 3660, "", 0, "no such variant"},
      {"FIG-NIX", 0, false, 0, 3660, "", 0, "no such article"},
      {"FIG-SCHRAUBE", 0, false, 5, 3660, "", 0, "an unknown mode gives no own figure"},
      {"FIG-MODUL", 0, false, 0, 3660, "", 50, "own 0 (no stock keeping) + min(100/2, 999999/2)"},
      {"FIG-BAUSATZ", 0, false, 0, 3660, "", 7, "own 2 + min(100/4, 20/4, module 50/1)"},
      {"FIG-BAUSATZ", 0, false, 0, 3660, "HL", 7.5, "own 0 + min(85/4, 30/4, module min(85/2, 999999/2))"},
      {"FIG-BAUSATZ", 0, true, 1, 3660, "", 5.75, "own 2 + min(65/4, 15/4, module min(65/2, 999999/2))"},
      {"FIG-SET", 0, false, 0, 3660, "", 2, "own 0 + min(100/10, 20/10, shirt 12/1)"},
      {"FIG-LAMPE", 0, false, 0, 3660, "", 11, "own 1 + min(100/3, 20/(1 x 2)); material of resource variant 1"},
  };
  for (const StockCase& c : cases) {
    EXPECT_DOUBLE_EQ(GetStock(QString::fromUtf8(c.article), c.variant, c.available, std::int16_t(c.kind),
                              std::int16_t(c.days), QString::fromUtf8(c.filter)),
                     c.expected)
        << c.article << "/" << c.variant << " kind " << c.kind << " filter '" << c.filter << "': " << c.how;
  }
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// The unit factor applies only when it is neither 0 nor 1, and the dispo quantity is added
// after it: mode 1 with factor 2, stock 10 and a movement of -3 gives 17, not 14.
TEST_F(FigureTest, UnitFactorAppliesToTheStockButNotToTheDispoQuantity) {
  const struct {
    double factor;
    int kind;
    double expected;
  } cases[] = {{1, 0, 10}, {0, 0, 10}, {0.5, 0, 5}, {-1, 0, -10}, {2, 1, 17}};
  int n = 0;
  for (const auto& c : cases) {
    const QString number = QStringLiteral("FAKTOR-%1").arg(++n);
    article(number, 0, true, 10, c.factor);
    erp.execute(QStringLiteral("INSERT INTO KHKDispoArtikel (Mandant, ID, Artikelnummer, AuspraegungID, Menge, "
                               "Liefertermin, Type) VALUES (1, ?, ?, 0, -3, '2026-02-04 00:00:00', 0)"),
                {Variant(n), Variant(number)});
    EXPECT_DOUBLE_EQ(GetStock(number, 0, false, std::int16_t(c.kind), 3660, QString()), c.expected)
        << "factor " << c.factor << " mode " << c.kind;
  }
}

// The part-list road: part-list type 3 counts as plain; a quantity of 0 divides nothing; a negative
// smallest component counts as 0 while a negative own figure stays; a part list without rows gives
// 0 even with stock of its own.
TEST_F(FigureTest, PartListRoadEdges) {
  article(QStringLiteral("TYP3"), 3, true, 4);
  article(QStringLiteral("MINUS"), 0, true, -6);
  article(QStringLiteral("NULLMENGE"), 1, true, 1);
  component(QStringLiteral("NULLMENGE"), 1, QStringLiteral("FIG-SCHRAUBE"), 0);
  article(QStringLiteral("NEGATIV"), 1, true, -2);
  component(QStringLiteral("NEGATIV"), 1, QStringLiteral("MINUS"), 2);
  component(QStringLiteral("NEGATIV"), 2, QStringLiteral("FIG-SCHRAUBE"), 1);
  article(QStringLiteral("LEER"), 1, true, 9);
  article(QStringLiteral("OHNE-LAGER"), 1, false, 9);
  component(QStringLiteral("OHNE-LAGER"), 1, QStringLiteral("FIG-SCHEIBE"), 4);

  EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("TYP3"), 0, false, 0, 3660, QString()), 4);
  EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("NULLMENGE"), 0, false, 0, 3660, QString()), 101);
  EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("NEGATIV"), 0, false, 0, 3660, QString()), -2);
  EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("LEER"), 0, false, 0, 3660, QString()), 0);
  EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("OHNE-LAGER"), 0, false, 0, 3660, QString()), 999999.0 / 4);
}

// An article number holding a quote is a value like any other.
TEST_F(FigureTest, ArticleNumberWithAQuote) {
  article(QStringLiteral("O'NEIL"), 0, true, 3);
  erp.execute(QStringLiteral("INSERT INTO KHKLagerplatzbestaende (Mandant, BestandsID, PlatzID, Lagerkennung, "
                             "Artikelnummer, AuspraegungID, Bestand) VALUES (1, 1, 1, 'HL', 'O''NEIL', 0, 2)"));
  EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("O'NEIL"), 0, false, 0, 3660, QString()), 3);
  EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("O'NEIL"), 0, false, 0, 3660, QStringLiteral("HL")), 2);
  EXPECT_TRUE(errorLines().isEmpty());
}

// The trace lines of a part list and its plain components in the extended log.
TEST_F(FigureTest, TraceLinesOfAPartList) {
  EXPECT_DOUBLE_EQ(GetStock(QStringLiteral("FIG-MODUL"), 0, true, 1, 3660, QStringLiteral("HL")), 35);
  const QStringList lines = traces();
  ASSERT_EQ(lines.size(), 9) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith(
      QStringLiteral("Artikelexport Lagerbestand FIG-MODUL/0 , Stücklistentyp:1 , Ressourcenartikel:False , SQL-Query:SELECT ")))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("['FIG-MODUL', 1, 0]"))) << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("Artikelexport XML-Lagerbestand Produktionsstückliste FIG-MODUL/0 , Echt-Bestand: 0"));
  EXPECT_EQ(lines[3], QStringLiteral("Artikelexport Lagerbestand FIG-SCHRAUBE/0 , mit Dispo / Lagerfilter:HL , "
                                     "Lagerbestand:100 , LagerbestandVerfuegbar:80 , UmrechnungsfaktorLME:1 , "
                                     "gefilterter Lagerbestand:85 , Dispobestand:-15 , errechneter Bestand:70"));
  EXPECT_EQ(lines[4], QStringLiteral("Artikelexport XML-Lagerbestand Bestandteil Prod.Stückliste FIG-SCHRAUBE/0 , Bestand: 35"));
  EXPECT_EQ(lines[6], QStringLiteral("Artikelexport Lagerbestand FIG-SCHEIBE/0 , Keine SL/Keine Lagerführung , Bestand:999999"));
  EXPECT_EQ(lines[7], QStringLiteral("Artikelexport XML-Lagerbestand Bestandteil Prod.Stückliste FIG-SCHEIBE/0 , Bestand: 499999,5"));
  EXPECT_EQ(lines[8],
            QStringLiteral("Artikelexport XML-Lagerbestand Produktionsstückliste FIG-MODUL/0 , Errechneter Gesamt-Bestand: 35"));
}

// A failing query ends the call with its error line and 0; the next call works again.
TEST_F(FigureTest, AFailureIsLoggedAndGivesZero) {
  erp.execute(QStringLiteral("DROP TABLE KHKPpsRessourcenkopf"));
  EXPECT_EQ(GetStock(QStringLiteral("FIG-SCHRAUBE"), 0, false, 0, 3660, QString()), 0);
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("FEHLER: Lagerbestandsermittlung: Artikel 'FIG-SCHRAUBE / 0',")))
      << errorLines()[0].toStdString();
  EXPECT_TRUE(errorLines()[0].contains(QStringLiteral("KHKPpsRessourcenkopf"))) << errorLines()[0].toStdString();
}

}  // namespace
}  // namespace zamo
