#include "articleexport/stock_sub_figures.h"

#include <gtest/gtest.h>

#include "figure_fixture.h"
#include "platform/db/connection.h"

namespace zamo {
namespace {

using test::FigureTest;

// The screw lies with 60 and 25 on the two places of HL and 15 on VS; the nut with 30 on HL.
TEST_F(FigureTest, WarehouseFilterAsListOrCondition) {
  const struct {
    const char* filter;
    double expected;
  } cases[] = {
      {"HL", 85},
      {"HL|VS", 100},
      {"VS|XX", 15},
      {"XX", 0},
      {"", 0},  // the one empty code: no place of the screw has an empty one
      {"WHERE KHKLagerplaetze.Kurzbezeichnung = $HL-01-01$", 60},
      {"where KHKLagerplaetze.Lagerkennung = $VS$", 15},
      // An OR stays inside the condition: the nut's 30 on HL do not join the screw's figure.
      {"WHERE KHKLagerplaetze.Lagerkennung = $HL$ OR KHKLagerplaetze.Lagerkennung = $VS$", 100},
      // A trailing comment in the condition stays a comment.
      {"WHERE KHKLagerplaetze.PlatzID = 2 -- Regal 2", 25},
      // A blank before WHERE makes it a list of one code.
      {" WHERE KHKLagerplaetze.PlatzID = 2", 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(LagerbestandStockfilter(QStringLiteral("FIG-SCHRAUBE"), 0, QString::fromUtf8(c.filter)), c.expected)
        << "'" << c.filter << "'";
  }
  cfg.StockFunctionSubSeperator = QStringLiteral(";");
  EXPECT_DOUBLE_EQ(LagerbestandStockfilter(QStringLiteral("FIG-SCHRAUBE"), 0, QStringLiteral("HL;VS")), 100);
  EXPECT_DOUBLE_EQ(LagerbestandStockfilter(QStringLiteral("FIG-SHIRT"), 1, QStringLiteral("HL;VS")), 0);
  EXPECT_TRUE(errorLines().isEmpty());
}

// A condition the database refuses, and one that smuggles in a second statement, give 0 with an
// error line in the extended log; the second statement never runs.
TEST_F(FigureTest, WarehouseConditionThatFails) {
  const QString refused = QStringLiteral("WHERE KeineSpalte = 1");
  const QString second = QStringLiteral("WHERE 1 = 1) DELETE FROM KHKArtikel WHERE (1 = 1");
  EXPECT_EQ(LagerbestandStockfilter(QStringLiteral("FIG-SCHRAUBE"), 0, refused), 0);
  EXPECT_EQ(LagerbestandStockfilter(QStringLiteral("FIG-SCHRAUBE"), 0, second), 0);

  const QStringList lines = traces().filter(QStringLiteral("FEHLER:"));
  ASSERT_EQ(lines.size(), 2) << traces().join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FEHLER: ArtikelExport (LagerbestandStockfilter) "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" (ArtikelNr:FIG-SCHRAUBE - Lagerfilter:") + refused)) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - Lagerfilter:") + second)) << lines[1].toStdString();
  db::Recordset articles = erp.company().openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKArtikel"));
  EXPECT_GT(articles.value(0).toInt32(), 0);
}

// The screw's movements (03.02.2026 09:05:07 now): -5 sales due 02.02. 08:00, +20 purchase due
// 06.02. 12:00, -30 sales due 23.02., +50 purchase due 2040.
TEST_F(FigureTest, DispoQuantityUpToTheHorizon) {
  const struct {
    bool salesOnly;
    int days;
    double expected;
  } cases[] = {
      {false, 3660, -15}, {true, 3660, -35}, {false, 0, -5},  {false, 3, -5},  // 06.02. 09:05:07 is before noon
      {false, 4, 15},     {true, 4, -5},     {false, -2, 0}, {false, 32767, 35},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(GetDispoQuantity(QStringLiteral("FIG-SCHRAUBE"), 0, c.salesOnly, std::int16_t(c.days)), c.expected)
        << "salesOnly " << c.salesOnly << " days " << c.days;
  }
  EXPECT_EQ(GetDispoQuantity(QStringLiteral("FIG-MUTTER"), 0, false, 3660), 0);

  erp.execute(QStringLiteral("DROP TABLE KHKDispoArtikel"));
  EXPECT_EQ(GetDispoQuantity(QStringLiteral("FIG-SCHRAUBE"), 0, false, 3660), 0);
  EXPECT_TRUE(logs().isEmpty());
  EXPECT_TRUE(traces().isEmpty());
}

TEST_F(FigureTest, ProductionResourceHeaderOfTheCurrentMandantOnly) {
  erp.execute(QStringLiteral("INSERT INTO KHKPpsRessourcenkopf (Mandant, Artikelnummer) VALUES (2, 'FIG-SCHRAUBE')"));
  EXPECT_TRUE(HasProductionResource(QStringLiteral("FIG-LAMPE")));
  EXPECT_FALSE(HasProductionResource(QStringLiteral("FIG-SCHRAUBE")));
  EXPECT_FALSE(HasProductionResource(QStringLiteral("FIG-NIX")));
}

// A trade part list counts the complete sets its components allow; the unit factor of the set
// multiplies every component's figure (0 counts as 1), that of a plain article is taken as it is.
TEST_F(FigureTest, TradePartListStock) {
  article(QStringLiteral("FAKTOR-NULL"), 0, true, 10, 0);
  article(QStringLiteral("SET-F0"), 2, false, 0, 0);
  component(QStringLiteral("SET-F0"), 1, QStringLiteral("FIG-SCHRAUBE"), 2);
  component(QStringLiteral("SET-F0"), 2, QStringLiteral("FIG-MUTTER"), 0);
  article(QStringLiteral("SET-F2"), 2, false, 0, 2);
  component(QStringLiteral("SET-F2"), 1, QStringLiteral("FIG-SET"), 1);
  article(QStringLiteral("SET-MINUS"), 2, false, 0);
  article(QStringLiteral("MINUS"), 0, true, -4);
  component(QStringLiteral("SET-MINUS"), 1, QStringLiteral("MINUS"), 1);
  component(QStringLiteral("SET-MINUS"), 2, QStringLiteral("FIG-SCHRAUBE"), 1);
  article(QStringLiteral("SET-LEER"), 2, true, 7);

  const struct {
    const char* article;
    int variant;
    bool available;
    double expected;
    const char* how;
  } cases[] = {
      {"FIG-SET", 0, false, 2, "min(100/10, 20/10, shirt 12/1)"},
      {"FIG-SET", 0, true, 1.5, "min(80/10, 15/10, shirt 10/1)"},
      {"FIG-SCHRAUBE", 0, false, 100, "plain article: its stock"},
      {"FIG-MUTTER", 0, false, 20, "plain article: 40 x 0.5"},
      {"FAKTOR-NULL", 0, false, 0, "plain article: a factor of 0 gives 0"},
      {"FIG-SCHEIBE", 0, true, 999999, "no stock keeping"},
      {"FIG-BAUSATZ", 0, false, 2, "a part list of another type counts as plain"},
      {"SET-F0", 0, false, 20, "factor 0 counts as 1; quantity 0 divides nothing: min(100/2, 20)"},
      {"SET-F2", 0, false, 4, "a nested set: 2 x 2 / 1"},
      {"SET-MINUS", 0, false, 0, "the smallest figure -4 counts as 0"},
      {"SET-LEER", 0, false, 0, "no part-list rows"},
      {"FIG-NIX", 0, false, 0, "no such article"},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(GetTradePartlistStock(QString::fromUtf8(c.article), c.variant, c.available), c.expected)
        << c.article << " available " << c.available << ": " << c.how;
  }
  EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(FigureTest, TradePartListStockFailureIsLogged) {
  erp.execute(QStringLiteral("DROP TABLE KHKArtikelStueckliste"));
  EXPECT_EQ(GetTradePartlistStock(QStringLiteral("FIG-SET"), 0, false), 0);
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("FEHLER: Lagerbestand Handels-Stückliste (XML): Artikel 'FIG-SET / 0',")))
      << errorLines()[0].toStdString();
}

}  // namespace
}  // namespace zamo
