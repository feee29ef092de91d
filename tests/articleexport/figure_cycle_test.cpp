#include <gtest/gtest.h>

#include <functional>

#include "articleexport/purchase_price.h"
#include "articleexport/replenishment_data.h"
#include "articleexport/stock_figure.h"
#include "articleexport/stock_sub_figures.h"
#include "figure_fixture.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Part lists that contain themselves: ZYK-A holds ZYK-B, which holds ZYK-A again; ZYK-S holds
// itself; ZYK-TOP holds the screw and ZYK-A. The H- twins are trade part lists of the same shape.
class FigureCycleTest : public test::FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    for (const QString& prefix : {QStringLiteral(""), QStringLiteral("H-")}) {
      const int type = prefix.isEmpty() ? 1 : 2;
      for (const QString& name : {QStringLiteral("ZYK-A"), QStringLiteral("ZYK-B"), QStringLiteral("ZYK-S"),
                                  QStringLiteral("ZYK-TOP")}) {
        article(prefix + name, type, true, 1);
      }
      component(prefix + QStringLiteral("ZYK-A"), 1, prefix + QStringLiteral("ZYK-B"), 1);
      component(prefix + QStringLiteral("ZYK-B"), 1, prefix + QStringLiteral("ZYK-A"), 1);
      component(prefix + QStringLiteral("ZYK-S"), 1, prefix + QStringLiteral("ZYK-S"), 1);
      component(prefix + QStringLiteral("ZYK-TOP"), 1, QStringLiteral("FIG-SCHRAUBE"), 1);
      component(prefix + QStringLiteral("ZYK-TOP"), 2, prefix + QStringLiteral("ZYK-A"), 1);
    }
  }
};

struct CycleCase {
  const char* function;
  const char* prefix;  // "H-" for the trade part lists
  const char* errorLead;
  std::function<double(const QString&)> figure;
  double next;  // the figure of the next, sound article
  std::function<double()> nextFigure;
};

// Each recursive figure stops at the cycle with one error line from its outermost call, naming that
// call's article and the cycle, gives 0, and the next article gets its figure as before.
TEST_F(FigureCycleTest, ACycleGivesOneErrorLineAndTheNextArticleItsFigure) {
  const CycleCase cases[] = {
      {"GetStock", "", "FEHLER: Lagerbestandsermittlung: Artikel '",
       [](const QString& a) { return GetStock(a, 0, false, 0, 3660, QString()); }, 7,
       [] { return GetStock(QStringLiteral("FIG-BAUSATZ"), 0, false, 0, 3660, QString()); }},
      {"GetTradePartlistStock", "H-", "FEHLER: Lagerbestand Handels-Stückliste (XML): Artikel '",
       [](const QString& a) { return GetTradePartlistStock(a, 0, false); }, 2,
       [] { return GetTradePartlistStock(QStringLiteral("FIG-SET"), 0, false); }},
      {"GetReplenishmentData", "", "FEHLER: Ermittlung Wiederbeschaffungszeit/Bestellmenge (XML): Artikel '",
       [](const QString& a) { return GetReplenishmentData(a, 0, 0); }, 12,
       [] { return GetReplenishmentData(QStringLiteral("FIG-BAUSATZ"), 0, 0); }},
  };
  for (const CycleCase& c : cases) {
    const QString p = QString::fromLatin1(c.prefix);
    const QString lead = QString::fromUtf8(c.errorLead);
    const qsizetype before = errorLines().size();
    const QString cycle = p + QStringLiteral("ZYK-A / 0 -> ") + p + QStringLiteral("ZYK-B / 0 -> ") + p +
                          QStringLiteral("ZYK-A / 0");

    EXPECT_EQ(c.figure(p + QStringLiteral("ZYK-A")), 0) << c.function;
    EXPECT_EQ(c.figure(p + QStringLiteral("ZYK-S")), 0) << c.function;
    EXPECT_EQ(c.figure(p + QStringLiteral("ZYK-TOP")), 0) << c.function;
    EXPECT_DOUBLE_EQ(c.nextFigure(), c.next) << c.function;

    EXPECT_EQ(errorLines().mid(before),
              (QStringList{lead + p + QStringLiteral("ZYK-A / 0',Stückliste enthält sich selbst: ") + cycle,
                           lead + p + QStringLiteral("ZYK-S / 0',Stückliste enthält sich selbst: ") + p +
                               QStringLiteral("ZYK-S / 0 -> ") + p + QStringLiteral("ZYK-S / 0"),
                           lead + p + QStringLiteral("ZYK-TOP / 0',Stückliste enthält sich selbst: ") + cycle}))
        << c.function;
  }
}

// The purchase price leaves failures to its writer: a cycle raises, naming it, and the next
// article is priced as before.
TEST_F(FigureCycleTest, PurchasePriceRaisesAtACycle) {
  try {
    GetPurchasePrice(QStringLiteral("H-ZYK-TOP"), 0, 0);
    ADD_FAILURE() << "no error raised";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), 28);
    EXPECT_EQ(error.description(),
              QStringLiteral("Stückliste enthält sich selbst: H-ZYK-A / 0 -> H-ZYK-B / 0 -> H-ZYK-A / 0"));
  }
  EXPECT_EQ(GetPurchasePrice(QStringLiteral("FIG-SET"), 0, 0), Currency::fromDouble(1.5));
  EXPECT_TRUE(errorLines().isEmpty());
}

}  // namespace
}  // namespace zamo
