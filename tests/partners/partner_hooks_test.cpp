/*
 * Checks when the default contact step reports failure and that customer resolution still
 * completes when it does. The first test calls the step directly for one address with varying
 * settings and order elements; the second reaches it through the customer import.
 */
#include "partners/partner_hooks.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "partner_test.h"
#include "partners/customer_resolution.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;

// Contact 7 belongs to address 10 and contact 8 to address 11, which lets a case tell the
// address's own contact from a foreign one. The shop id precedes the order number in messages:
// SHOP1 and 5001 give SHOP15001.
class PartnerHooksTest : public test::PartnerTest {
 protected:
  PartnerHooksTest() {
    cfg.ShopID = QStringLiteral("SHOP1");
    erp.execute(
        QStringLiteral("INSERT INTO KHKAnsprechpartner (Mandant, Nummer, Adresse, Ansprechpartner) VALUES "
                       "(1, 7, 10, 'Petra Müller'), (1, 8, 11, 'Hans Berg')"));
  }
};

// The default contact step writes nothing; it fails visibly only where the real one would write.
TEST_F(PartnerHooksTest, ContactDefaultFailsOnlyWhereThereIsWork) {
  const QString failure =
      QStringLiteral("log: FEHLER: Ansprechpartner anlegen/update nicht verfügbar, Bestell-Nr: SHOP15001");
  // `done` is false where the step finds something to write. A card holder counts even without
  // UpdateContactData, while a contact name counts only with it. When ContactXMLNode names Name3,
  // a filled Name2 is not used instead.
  const struct {
    const char* what;
    bool updateContacts;
    const char* contactNode;
    Elements order;
    bool done;
  } cases[] = {
      {"nothing to record", true, "", {}, true},
      {"a card holder", false, "", {{text("KKInhaber"), text("Eva Neumann")}}, false},
      {"a contact name without UpdateContactData", false, "", {{text("Name2"), text("Eva Neumann")}}, true},
      {"a contact name", true, "", {{text("Name2"), text("Eva Neumann")}}, false},
      {"the configured element is empty", true, "Name3", {{text("Name2"), text("Eva Neumann")}}, true},
      {"a contact of this address", true, "", {{text("ContactID"), text("7")}}, false},
      {"a contact of another address", true, "", {{text("ContactID"), text("8")}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cfg.UpdateContactData = c.updateContacts;
    cfg.ContactXMLNode = text(c.contactNode);
    loadOrder(c.order);
    const qsizetype before = journal().size();
    // The address is 10 throughout, so ContactID 7 is work to do and ContactID 8 is not.
    EXPECT_EQ(gbUpdateContact(10), c.done);
    EXPECT_EQ(logSince(before), c.done ? QStringList() : QStringList{failure});
  }
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) FROM KHKAnsprechpartner")), QStringList{"2"});
}

// A failing seam is an error line of its own; the customer is resolved all the same.
TEST_F(PartnerHooksTest, ResolutionGoesOnWhenASeamFails) {
  useFixtureTemplates();
  cfg.OLFirstDebNo = QStringLiteral("10000");
  // The card holder makes the contact step fail without any contact setting being switched on.
  loadOrder({{text("Name1"), text("Eva Neumann")},
             {text("City"), text("Bremen")},
             {text("KKInhaber"), text("Eva Neumann")}});
  bool newCustomer = false;
  bool addressChanged = false;
  // 10012 is the next free debtor number in the range starting at 10000.
  EXPECT_EQ(gsImportCustomer(newCustomer, addressChanged), QStringLiteral("10012"));
  EXPECT_TRUE(newCustomer);
  EXPECT_EQ(errorLines(), QStringList{QStringLiteral(
                              "log: FEHLER: Ansprechpartner anlegen/update nicht verfügbar, Bestell-Nr: SHOP15001")});
}

}  // namespace
}  // namespace zamo
