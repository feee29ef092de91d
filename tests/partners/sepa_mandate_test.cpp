/*
 * Checks how gbCreateSepaMandate stores a SEPA mandate, against a database that already holds one
 * active mandate for the same address. create() calls the procedure for address 10 with a fixed
 * IBAN, and mandates() reads back the joined mandate and version rows, so the tests compare stored
 * state and not just the returned flag. The seeded mandate has id 50, which is why the first one a
 * test creates is 51. An order is loaded before create() because the signing date can come from
 * it. Log lines and injected faults cover the known number and the failure in the middle.
 */
#include "partners/sepa_mandate.h"

#include <gtest/gtest.h>

#include "erp/lookup_support.h"
#include "partner_test.h"
#include "platform/officeline/test_hooks.h"

namespace zamo {
namespace {

using test::text;

// Same IBAN as bank connection 1 in the fixture, so new mandates are expected on connection 1
// while the seeded mandate 50 sits on connection 2.
const QString kMandateIban = QStringLiteral("DE89370400440532013000");

// Address 10 of the partner fixture with two bank connections: 1, and 2 whose mandate "ALT" is
// active.
class SepaMandateTest : public test::PartnerTest {
 protected:
  // Mandate 50 starts with AktivierungsStatus 2, the value the tests read as active, so a
  // successful creation for address 10 has something to deactivate.
  SepaMandateTest() {
    erp.setProperty(10014, QStringLiteral("DE98ZZZ09999999999"));
    erp.execute(QStringLiteral(
        "INSERT INTO KHKBankverbindungenD (Id, Mandant, Adresse, IBAN) VALUES (1, 1, 10, 'DE89370400440532013000'), "
        "(2, 1, 10, 'DE02120300000000202051');"
        "INSERT INTO KHKSepaLsMandat (Id, Mandant, BankverbindungID, AktivierungsStatus, Memo) VALUES (50, 1, 2, 2, 'x');"
        "INSERT INTO KHKSepaLsMandatVersion (Id, Mandant, MandatId, MandatsNummer, Aktuell) VALUES (60, 1, 50, 'ALT', -1)"));
  }
  // Hooks outlive a single test, so a fault left armed here would hit whichever test runs next.
  ~SepaMandateTest() override { ol::resetTestHooks(); }

  bool create(const char* number, const QString& account = QStringLiteral("10001"), std::int16_t debitType = 1,
              std::int16_t mandateType = 0, const char* country = "DE") {
    return gbCreateSepaMandate(account, 10, 1, text(number), kMandateIban, QStringLiteral("COBADEFFXXX"), text(country),
                               debitType, mandateType);
  }

  // id|connection|number|status|Mandatstyp|Lastschrifttyp|SignierungsDatum of every mandate.
  QStringList mandates() {
    // The inner join lists a mandate only together with its version row; a mandate without a
    // version would not show up here.
    return rowsOf(QStringLiteral(
        "SELECT m.Id, m.BankverbindungID, v.MandatsNummer, m.AktivierungsStatus, m.Mandatstyp, m.Lastschrifttyp, "
        "m.SignierungsDatum FROM KHKSepaLsMandat m JOIN KHKSepaLsMandatVersion v ON v.Mandant = m.Mandant AND "
        "v.MandatId = m.Id ORDER BY m.Id"));
  }

  QString today() const { return Variant(todayDate()).toText(); }
};

// Three creations in a row, each building on the rows of the one before. The first passes country
// "AUT" with a German IBAN and expects DebitorLand "DE", so the argument is not stored as given.
// $DebNo$ becomes the account number, and for the account "Interessent;10" it becomes just 10.
TEST_F(SepaMandateTest, NumberTypesAndDates) {
  loadOrder({});
  EXPECT_TRUE(create("M-$DebNo$", QStringLiteral("Interessent;10"), 2, 1, "AUT"));
  EXPECT_EQ(mandates().last(), QStringLiteral("51|1|M-10|2|1|1|") + today());
  EXPECT_EQ(valueOf(QStringLiteral("SELECT DebitorLand FROM KHKSepaLsMandatVersion WHERE MandatId = 51")),
            QStringLiteral("DE"));

  // A signing date in the past is taken from the order as it is. The creditor name is property 1
  // up to the comma: "Muster GmbH, Zweigstelle Nord" is stored as "Muster GmbH".
  loadOrder({{text("DebBankSEPAMandatSigDate"), text("01.02.2020")}});
  erp.setProperty(1, QStringLiteral("Muster GmbH, Zweigstelle Nord"));
  EXPECT_TRUE(create("M-$DebNo$"));
  EXPECT_EQ(mandates().last(), QStringLiteral("52|1|M-10001|2|2|0|01.02.2020"));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT CreditorName FROM KHKSepaLsMandatVersion WHERE MandatId = 52")),
            QStringLiteral("Muster GmbH"));

  // A future date does not stop the creation: today's date replaces it and one warning names the
  // rejected date.
  loadOrder({{text("DebBankSEPAMandatSigDate"), text("31.12.2999")}});
  EXPECT_TRUE(create("M-3"));
  EXPECT_EQ(mandates().last(), QStringLiteral("53|1|M-3|2|2|0|") + today());
  EXPECT_EQ(logLines().filter(QStringLiteral("WARNUNG")),
            QStringList{"WARNUNG: angegebenes Signierungsdatum 31.12.2999 zu SEPA-Mandat M-3 für Kunde 10001 liegt in "
                        "der Zukunft, dies ist nicht möglich, es wurde das heutige Tagesdatum eingesetzt!"});
  // Only the newest mandate of the address is active.
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Id FROM KHKSepaLsMandat WHERE AktivierungsStatus = 2")), QStringList{"53"});
  // Three notes, one each for mandates 50, 51 and 52. The pattern starts with "ZAMO (", so the
  // note has to stand at the start of Memo even for mandate 50, whose Memo held "x".
  EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM KHKSepaLsMandat WHERE Memo LIKE 'ZAMO (%): SEPA-Mandat "
                                   "deaktiviert, neues Mandat: %'")),
            QStringLiteral("3"));
}

// A number that already exists counts as success without writing, even when its mandate is
// inactive; the log then asks for a check and shows just the last four digits of the IBAN.
TEST_F(SepaMandateTest, AKnownNumberMakesNothing) {
  loadOrder({});
  ASSERT_TRUE(create("M-1"));
  erp.execute(QStringLiteral("UPDATE KHKSepaLsMandat SET AktivierungsStatus = 0 WHERE Id = 51"));
  // Taken after the status is set to 0, so the later comparison also proves that the second call
  // does not reactivate mandate 51.
  const QStringList before = mandates();
  EXPECT_TRUE(create("M-1"));
  EXPECT_EQ(mandates(), before);
  EXPECT_EQ(logLines().last(), QStringLiteral("WARNUNG: Es existiert ein inaktives SEPA-Mandat M-1 für Kunde 10001, "
                                              "bitte prüfen! (Bankverbindung mit SEPA-Lastschrift, IBAN "
                                              "******************3000)"));
}

// A failure after the mandate row was written leaves neither the mandate nor the deactivation.
TEST_F(SepaMandateTest, AFailureInTheMiddleWritesNothing) {
  loadOrder({});
  const QStringList before = mandates();
  // The fault strikes while a Mandant property is read. It is not cleared by hand, yet the second
  // create() below succeeds, so it fires once.
  ol::injectFault(ol::FaultPoint::MandantProperty, ol::Fault::raising(3021, QStringLiteral("Eigenschaft fehlt")));
  EXPECT_FALSE(create("M-1"));
  EXPECT_EQ(mandates(), before);
  // Counts the bare mandate table, because mandates() would hide a mandate row left behind without
  // its version.
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) FROM KHKSepaLsMandat")), QStringList{"1"});
  EXPECT_EQ(errorLines(), QStringList{"log: FEHLER: Anlage SEPA-Mandat M-1 für Kunde 10001: 3021/Eigenschaft fehlt"});
  // Ids drawn for the lost rows are not handed out again; the next mandate is whole.
  EXPECT_TRUE(create("M-1"));
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) FROM KHKSepaLsMandatVersion v JOIN KHKSepaLsMandat m ON "
                                  "v.MandatId = m.Id WHERE v.MandatsNummer = 'M-1' AND m.AktivierungsStatus = 2")),
            QStringList{"1"});
  // Mandate 50 is deactivated by the second, successful call; after the failed one it was still
  // active, as the unchanged list above shows.
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT AktivierungsStatus FROM KHKSepaLsMandat WHERE Id = 50")), QStringList{"0"});
}

}  // namespace
}  // namespace zamo
