#include "partners/partner_hooks.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "partner_test.h"
#include "partners/customer_resolution.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;

class PartnerHooksTest : public test::PartnerTest {
 protected:
  PartnerHooksTest() { cfg.ShopID = QStringLiteral("SHOP1"); }
};

TEST_F(PartnerHooksTest, BankDefaultFailsOnlyWhereThereIsWork) {
  const struct {
    Elements order;
    bool done;
  } cases[] = {
      {{}, true},
      {{{text("DebBankAccount"), text("12345")}}, true},
      {{{text("DebBankCode"), text("37040044")}}, true},
      {{{text("DebBankAccount"), text("12345")}, {text("DebBankCode"), text("37040044")}}, false},
      {{{text("DebBankIBAN"), text("DE89370400440532013000")}}, false},
  };
  for (const auto& c : cases) {
    loadOrder(c.order);
    const qsizetype before = journal().size();
    EXPECT_EQ(gbImportBankAccount(10, QStringLiteral("10001")), c.done);
    EXPECT_EQ(logSince(before),
              c.done
                  ? QStringList()
                  : QStringList{QStringLiteral("log: FEHLER: Anlage der Bankverbindung nicht verfügbar, Kto: 10001")});
  }
}

// A failing seam is an error line of its own; the customer is resolved all the same, with the
// steps that are built.
TEST_F(PartnerHooksTest, ResolutionGoesOnWhenASeamFails) {
  useFixtureTemplates();
  cfg.OLFirstDebNo = QStringLiteral("10000");
  loadOrder({{text("Name1"), text("Eva Neumann")},
             {text("City"), text("Bremen")},
             {text("KKInhaber"), text("Eva Neumann")},
             {text("DebBankIBAN"), text("DE89370400440532013000")}});
  bool newCustomer = false;
  bool addressChanged = false;
  EXPECT_EQ(gsImportCustomer(newCustomer, addressChanged), QStringLiteral("10012"));
  EXPECT_TRUE(newCustomer);
  EXPECT_EQ(errorLines(),
            QStringList{QStringLiteral("log: FEHLER: Anlage der Bankverbindung nicht verfügbar, Kto: 10012")});
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Adresse, Ansprechpartner FROM KHKAnsprechpartner")),
            QStringList{QStringLiteral("23|Eva Neumann")});
}

}  // namespace
}  // namespace zamo
