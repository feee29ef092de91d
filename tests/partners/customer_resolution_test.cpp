/*
 * Puts orders through gsImportCustomer and checks which account comes back, what the two flags
 * say, which rows were written and which lines the journal gained. An order is loaded first,
 * because the procedure itself takes nothing but the flags. The database, the settings in cfg and
 * the journal outlive a single call, so tests that loop over cases delete what earlier cases
 * created and note the journal's size before the call. A second fixture does the same against a
 * demo company, and the last test asks gbPrefixInPresets directly.
 */
#include "partners/customer_resolution.h"

#include <gtest/gtest.h>

#include "partners/resolution_steps.h"
#include "resolution_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;
using test::with;

// The step names that steps() looks for in the journal, without their "trace: " prefix. A step
// whose text is missing here or spelled differently would drop out of the comparisons, so a new
// step has to be added here before a test can expect it.
const QStringList kSteps{
    QStringLiteral("Adresse aus Kundennummer gefunden"),
    QStringLiteral("Adressdaten updaten"),
    QStringLiteral("Kontokorrent updaten"),
    QStringLiteral("Ansprechpartner updaten"),
    QStringLiteral("Adresse über Address-Recognition gefunden"),
    QStringLiteral("Neukunde E-Mail senden"),
    QStringLiteral("Adresse anlegen"),
    QStringLiteral("Option Beleganlage (Vorverkaufsbeleg) als Interessent, keine Kontokorrentanlage"),
    QStringLiteral("Kontokorrent neue Kundennummer ermitteln"),
    QStringLiteral("Kontokorrent Kundennummer prüfen"),
    QStringLiteral("Kontokorrent anlegen"),
    QStringLiteral("Bankverbindung anlegen"),
};

// The outcome of one call: the returned account number and the two flags passed by reference. The
// flags start as true so that one the procedure left untouched fails an EXPECT_FALSE.
struct Resolved {
  QString account;
  bool newCustomer = true;  // the procedure must clear both
  bool addressChanged = true;
};

class CustomerResolutionTest : public test::ResolutionTest {
 protected:
  // Loading has to come first, since gsImportCustomer gets no order as an argument. Nothing is
  // rolled back afterwards: a second call in the same test meets the accounts and addresses the
  // first one made.
  Resolved resolve(const Elements& order) {
    loadOrder(order);
    Resolved result;
    result.account = gsImportCustomer(result.newCustomer, result.addressChanged);
    return result;
  }

  // Covers the journal from the start of the test, not just the last call. A test with several
  // orders must cut off the earlier steps itself, as KnownDebtorUpdates does with mid().
  QStringList steps() const { return tracesAmong(kSteps); }
};

// Which account an order ends on: by number, by recognition, or new, with the range test.
TEST_F(CustomerResolutionTest, FindsOrCreatesTheAccount) {
  const struct {
    const char* what;
    Elements order;
    std::int16_t rangeProofing;
    const char* account;
    bool newCustomer;
    const char* newAccountRow;  // kind|address|active of a new account ({new}: the new address), else empty
  } cases[] = {
      {"an active debtor by number", with(test::evaNeumann(), "DebNo", "10001"), 0, "10001", false, ""},
      {"a recognised address brings its account", test::muellerMuenchen(), 0, "10001", false, ""},
      {"recognition replaces a number without account", with(test::kleinBremen(), "DebNo", "10060"), 0, "1000", false,
       ""},
      {"a recognised address without account gets the shop's number", with(test::lagerNord(), "DebNo", "10060"), 0,
       "10060", true, "D|20|-1"},
      {"a recognised address without account and number gets the next", test::lagerNord(), 0, "10012", true, "D|20|-1"},
      {"a new customer gets the next number", test::evaNeumann(), 0, "10012", true, "D|{new}|-1"},
      {"a number outside the range is dropped, the address's account in the range taken",
       with(test::rangeKunde(), "DebNo", "20010"), 1, "10010", false, ""},
      {"without range proofing the number stands", with(test::rangeKunde(), "DebNo", "20010"), 0, "20010", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Frees the two numbers these cases create. The case of the unnumbered known address takes
    // 10012, and the new customer after it expects 10012 again; with the row left in place the
    // next number would be a different one.
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE Kto IN ('10012', '10060')"));
    // The fixture's own addresses end at 22, so this removes just those that cases have added.
    erp.execute(QStringLiteral("DELETE FROM KHKAdressen WHERE Adresse > 22"));
    cfg.OLDebNoRangeProofing = c.rangeProofing;
    const Resolved result = resolve(c.order);
    EXPECT_EQ(result.account, text(c.account));
    // The flag tells of a new account, not of a new address: lagerNord() is recognised as the
    // existing address 20, yet its case expects true because 10060 or 10012 had to be created for
    // it.
    EXPECT_EQ(result.newCustomer, c.newCustomer);
    EXPECT_FALSE(result.addressChanged);
    // An empty string marks the cases that end on an existing account. For the others the row is
    // compared as kind, address and active flag: "D|20|-1" is an active debtor on address 20.
    if (*c.newAccountRow != '\0') {
      EXPECT_EQ(account(result.account), expand(c.newAccountRow));
    }
    EXPECT_EQ(errorLines(), QStringList());
  }
}

// A new customer on the demo company: a new address, the next account of the range with its line;
// the same order again is recognised and adds nothing.
class DemoCustomerTest : public test::OrderLookupTest {
 protected:
  DemoCustomerTest() {
    // The demo company brings its own Mandant properties.
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    // QStringLiteral needs a literal at compile time, so the build must define this macro as a
    // quoted path.
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    cfg.OLTemplateDebNo = QStringLiteral("99990");
    cfg.OLTemplateDebNoEU = QStringLiteral("99991");
    cfg.OLTemplateDebNoOther = QStringLiteral("99992");
    // The start of the number range. The test below gets 10004 from it, so changing this value or
    // the accounts in the demo script changes the expected number.
    cfg.OLFirstDebNo = QStringLiteral("10000");
  }

  // Returns the count as text, good for comparing two counts with each other. The table name is
  // pasted into the SQL because a name cannot be bound as a parameter, so pass fixed names here.
  QString count(const char* table) {
    return valueOf(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
  }
};

TEST_F(DemoCustomerTest, ANewCustomerGetsAddressAndNextAccountOnce) {
  const Elements order{{text("Name1"), text("Lena Vogel")},
                       {text("Street"), text("Gartenweg 3")},
                       {text("ZIPCode"), text("28195")},
                       {text("City"), text("Bremen")},
                       {text("EMail"), text("lena.vogel@example.com")}};
  // Taken after the fixture has been set up, so that lines logged while the demo company was
  // loaded do not count.
  const qsizetype before = journal().size();
  loadOrder(order);
  // Both flags start as the opposite of what is expected, so the checks below fail if the
  // procedure does not set them.
  bool newCustomer = false;
  bool addressChanged = true;
  EXPECT_EQ(gsImportCustomer(newCustomer, addressChanged), QStringLiteral("10004"));
  EXPECT_TRUE(newCustomer);
  EXPECT_FALSE(addressChanged);
  // Kind, type and active flag stand in the WHERE clause, so a row with a wrong value in one of
  // them is not found and the comparison with address 15 fails.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Adresse FROM KHKKontokorrent WHERE Kto = '10004' AND KtoArt = 'D' AND "
                                   "KtoTyp = 0 AND Aktiv = -1")),
            QStringLiteral("15"));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Matchcode FROM KHKAdressen WHERE Adresse = 15")),
            QStringLiteral("Lena Vogel, Bremen"));
  // The pattern drops the "trace: " lines and keeps what was logged: one line for address and
  // account together.
  EXPECT_EQ(journal().mid(before).filter(QRegularExpression(QStringLiteral("^log: "))),
            QStringList{QStringLiteral("log: Neue Adresse/Debitor angelegt, Kto: 10004")});

  // Counted after the first order, so the comparison below shows that the repeated order added
  // neither an address nor an account.
  const QString addresses = count("KHKAdressen");
  const QString accounts = count("KHKKontokorrent");
  loadOrder(order);
  EXPECT_EQ(gsImportCustomer(newCustomer, addressChanged), QStringLiteral("10004"));
  // The variable still holds true from the first call, so this also proves that the procedure
  // clears it for a recognised customer.
  EXPECT_FALSE(newCustomer);
  EXPECT_EQ(count("KHKAdressen"), addresses);
  EXPECT_EQ(count("KHKKontokorrent"), accounts);
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(CustomerResolutionTest, TracesItsStepsAndHandsTheAccountToContactAndBank) {
  // The fixture does not know this customer, so the order passes through the whole chain: new
  // address 23, next account 10012, then contact and bank connection.
  const Resolved result =
      resolve(with(with(test::evaNeumann(), "KKInhaber", "Eva Neumann"), "DebBankIBAN", "DE89370400440532013000"));
  // An ASSERT, because the checks after it build on this account.
  ASSERT_EQ(result.account, QStringLiteral("10012"));
  EXPECT_EQ(steps(), (QStringList{"Adresse anlegen", "Kontokorrent neue Kundennummer ermitteln", "Kontokorrent anlegen",
                                  "Bankverbindung anlegen"}));
  // The new address always gets its contact, whatever UpdateContactData says.
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Adresse, Ansprechpartner FROM KHKAnsprechpartner")),
            QStringList{QStringLiteral("23|Eva Neumann")});
  EXPECT_EQ(bankConnections(), QStringList{"23|DE89370400440532013000"});
  // The bank step is handed address and account together. Counting from 0 is enough here because
  // the test resolves a single order.
  EXPECT_EQ(bankStepSince(0), QStringLiteral("23|10012"));
}

// "Interessent" makes a prospect only with a document type beginning "VP", both exactly.
TEST_F(CustomerResolutionTest, ProspectOrders) {
  const struct {
    const char* what;
    Elements order;
    const char* result;  // {new}: the new address
    bool newAddress;
    const char* group;  // of the new address
    const char* bank;
  } cases[] = {
      {"a new prospect", with(with(test::evaNeumann(), "DebNo", "Interessent"), "DocType", "VPW"), "Interessent;{new}",
       true, "INT", "{new}|Interessent;{new}"},
      {"a recognised prospect keeps the prospect form although its address has an account",
       with(with(test::muellerMuenchen(), "DebNo", "Interessent"), "DocType", "VPW"), "Interessent;10", false, "",
       "10|Interessent;10"},
      {"another document type", with(with(test::evaNeumann(), "DebNo", "Interessent"), "DocType", "VVA"), "10012", true,
       "WEB", "{new}|10012"},
      {"the word in small letters", with(with(test::evaNeumann(), "DebNo", "interessent"), "DocType", "VPW"), "10012",
       true, "WEB", "{new}|10012"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE Kto = '10012'"));
    // Three cases use the same new customer. An address left over from the case before would be
    // recognised, and the expected new address would not be made.
    erp.execute(QStringLiteral("DELETE FROM KHKAdressen WHERE Adresse > 22"));
    const int addresses = rowCount("KHKAdressen");
    const int accounts = rowCount("KHKKontokorrent");
    const qsizetype before = journal().size();
    const Resolved result = resolve(with(c.order, "DebBankIBAN", "DE89370400440532013000"));
    // Derived from the expected result instead of being a column of its own: "Interessent;{new}"
    // and "Interessent;10" count as prospects, 10012 does not.
    const bool prospect = text(c.result).startsWith(QLatin1String("Interessent;"));
    EXPECT_EQ(result.account, expand(c.result));
    // Without an account the flag follows the address: a new prospect gives true although no
    // account is created, a recognised one gives false.
    EXPECT_EQ(result.newCustomer, c.newAddress);
    EXPECT_EQ(bankStepSince(before), expand(c.bank));
    EXPECT_EQ(rowCount("KHKAdressen"), addresses + (c.newAddress ? 1 : 0));
    // A prospect adds no account. The other two cases add one, because "VVA" does not begin with
    // "VP" and "interessent" is not the exact word; both then go on as ordinary new customers with
    // 10012.
    EXPECT_EQ(rowCount("KHKKontokorrent"), accounts + (prospect ? 0 : 1));
    if (c.newAddress) {
      EXPECT_EQ(valueOf(QStringLiteral("SELECT Gruppe FROM KHKAdressen WHERE Adresse = ") + newestAddress()),
                text(c.group));
    }
    EXPECT_EQ(journal().mid(before).contains(QStringLiteral(
                  "trace: Option Beleganlage (Vorverkaufsbeleg) als Interessent, keine Kontokorrentanlage")),
              prospect);
    // The trace above appears for both prospects, but this log line needs a new address as well,
    // so the recognised prospect on address 10 must not produce it.
    EXPECT_EQ(logSince(before).filter(QStringLiteral("Interessent, Adresse")),
              c.newAddress && prospect
                  ? QStringList{expand("log: Option Beleganlage (Vorverkaufsbeleg) als Interessent, Adresse ({new}) "
                                       "angelegt ohne Kontokorrent")}
                  : QStringList());
  }
  EXPECT_EQ(errorLines(), QStringList());
}

// A known debtor: its address updated only with UpdateCustomerData, its account only when the
// address changed.
TEST_F(CustomerResolutionTest, KnownDebtorUpdates) {
  const struct {
    const char* what;
    bool update;
    bool contacts;
    Elements order;
    // Tells whether the address was rewritten, not whether the order differs from it: in the first
    // case Name2 differs, but with updates off the flag stays false and the old name stays.
    bool changed;
    const char* name2;
    QStringList steps;
  } cases[] = {
      {"updates off, changed address",
       false,
       false,
       with(with(test::muellerMuenchen(), "DebNo", "10001"), "Name2", "Zentrale"),
       false,
       "Großhandel",
       {"Bankverbindung anlegen"}},
      {"updates on, unchanged address",
       true,
       false,
       with(test::muellerMuenchen(), "DebNo", "10001"),
       false,
       "Großhandel",
       {"Adresse aus Kundennummer gefunden", "Adressdaten updaten", "Bankverbindung anlegen"}},
      {"updates on, changed address",
       true,
       false,
       with(with(test::muellerMuenchen(), "DebNo", "10001"), "Name2", "Zentrale"),
       true,
       "Zentrale",
       {"Adresse aus Kundennummer gefunden", "Adressdaten updaten", "Kontokorrent updaten", "Bankverbindung anlegen"}},
      {"contacts on",
       false,
       true,
       with(test::muellerMuenchen(), "DebNo", "10001"),
       false,
       "Großhandel",
       {"Ansprechpartner updaten", "Bankverbindung anlegen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The third case writes "Zentrale" into address 10. Without this reset the last case would
    // find that name instead of "Großhandel".
    erp.execute(QStringLiteral("UPDATE KHKAdressen SET Name2 = 'Großhandel' WHERE Adresse = 10"));
    cfg.UpdateCustomerData = c.update;
    cfg.UpdateContactData = c.contacts;
    const qsizetype before = journal().size();
    // steps() reaches back to the start of the test, so the number of earlier steps is kept and
    // skipped in the comparison.
    const qsizetype stepsBefore = steps().size();
    const Resolved result = resolve(c.order);
    EXPECT_EQ(result.account, QStringLiteral("10001"));
    EXPECT_FALSE(result.newCustomer);
    EXPECT_EQ(result.addressChanged, c.changed);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT Name2 FROM KHKAdressen WHERE Adresse = 10")), text(c.name2));
    EXPECT_EQ(steps().mid(stepsBefore), c.steps);
    EXPECT_EQ(logSince(before).filter(QStringLiteral("Kontokorrentdaten wurden aktualisiert")),
              c.changed
                  ? QStringList{QStringLiteral("log: Adressenupdate XML, Kontokorrentdaten wurden aktualisiert: 10001")}
                  : QStringList());
  }
  EXPECT_EQ(errorLines(), QStringList());
}

// A recognised address whose number has an account: updated with UpdateCustomerData, the account
// twice when the address changed.
TEST_F(CustomerResolutionTest, RecognisedAddressUpdates) {
  cfg.UpdateCustomerData = true;
  // The order carries no DebNo here, so the address is found by recognition and account 10001
  // through the address.
  const Resolved result = resolve(with(test::muellerMuenchen(), "Name2", "Zentrale"));
  EXPECT_EQ(result.account, QStringLiteral("10001"));
  EXPECT_TRUE(result.addressChanged);
  // The repeated "Kontokorrent updaten" is intended: with a changed address the account update
  // runs twice on this path, and the list would have to change if one run were dropped.
  EXPECT_EQ(steps(), (QStringList{"Adresse über Address-Recognition gefunden", "Adressdaten updaten",
                                  "Kontokorrent updaten", "Kontokorrent updaten", "Bankverbindung anlegen"}));
  EXPECT_EQ(errorLines(), QStringList());
}

// A recognised address whose order names a number that another party's account holds: the order
// goes on as one without number (a new account for the address), and that account is neither
// taken nor updated, although the address changed under UpdateCustomerData.
TEST_F(CustomerResolutionTest, RecognisedAddressNeverTakesAnotherPartysNumber) {
  // Two inactive debtors: 20061 belongs to address 13, 20062 to address 20, which is the one
  // lagerNord() is recognised as. Even its own inactive account must not be taken up again.
  erp.execute(
      QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Aktiv) VALUES "
                     "(1, '20061', 'D', 0, 13, 0), (1, '20062', 'D', 0, 20, 0)"));
  cfg.UpdateCustomerData = true;
  const struct {
    const char* debNo;
    const char* why;
  } cases[] = {
      {"70001", "ist ein Kreditorenkonto"},     // a supplier's active creditor
      {"70000", "ist ein Kreditorenkonto"},     // an inactive creditor
      {"20061", "ist inaktiv"},                 // another address's inactive debtor
      {"20062", "ist inaktiv"},                 // the address's own inactive debtor
      {"99990", "ist ein Vorlagekonto"},        // a template
      {"99800", "ist das Einmalkundenkonto"},  // the one-time-customer account, active
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debNo);
    // Address 20 would otherwise keep 10012 from the case before and be resolved to it, and
    // newCustomer would come back false.
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE Kto = '10012'"));
    // Each case writes "Halle 3" into Name2. Without the reset the second case would find nothing
    // to change and addressChanged would be false.
    erp.execute(QStringLiteral("UPDATE KHKAdressen SET Name2 = NULL WHERE Adresse = 20"));
    // A copy of the account before the call. Comparing it afterwards shows that the refused
    // number's account was left as it was.
    const QString held = wholeAccount(c.debNo);
    const qsizetype before = journal().size();
    const Resolved result = resolve(with(with(with(test::lagerNord(), "DebNo", c.debNo), "Name2", "Halle 3"),
                                         "DebBankIBAN", "DE89370400440532013000"));
    EXPECT_EQ(result.account, QStringLiteral("10012"));
    EXPECT_TRUE(result.newCustomer);
    EXPECT_TRUE(result.addressChanged);
    EXPECT_EQ(account(result.account), QStringLiteral("D|20|-1"));
    EXPECT_EQ(wholeAccount(c.debNo), held);
    // For 70001 the line reads "trace: Kundennummer 70001 ist ein Kreditorenkonto und wird nicht
    // verwendet", so the reason is checked along with the refusal.
    EXPECT_EQ(journal().mid(before).filter(QStringLiteral("wird nicht verwendet")),
              QStringList{QStringLiteral("trace: Kundennummer %1 %2 und wird nicht verwendet")
                              .arg(text(c.debNo), text(c.why))});
    EXPECT_EQ(logSince(before).filter(QStringLiteral("Kontokorrentdaten wurden aktualisiert")), QStringList());
    // The bank details go with the new account 10012, not with the number the order named.
    EXPECT_EQ(bankStepSince(before), QStringLiteral("20|10012"));
  }
  EXPECT_EQ(errorLines(), QStringList());
}

// The shop's own number becomes the new account's only when it has the next number's length, no
// account holds it, and the next number does not begin with a letter the presets leave out.
TEST_F(CustomerResolutionTest, NumberOfTheNewAccount) {
  erp.execute(
      QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Aktiv) VALUES "
                     "(1, '20061', 'D', 0, 13, 0)"));
  const struct {
    const char* debNo;
    const char* rangeStart;
    // The letter tested is that of the next number, not of the shop's. With next number D0000,
    // K1234 is taken under presets "D" but refused under "XK", although K is listed there.
    const char* presets;
    const char* account;
  } cases[] = {
      {"10050", "10000", "", "10050"},  // held by nobody
      {"70001", "10000", "", "10012"},  // held by an active creditor
      {"70000", "10000", "", "10012"},  // held by an inactive creditor
      {"20061", "10000", "", "10012"},  // held by an inactive debtor
      {"99990", "10000", "", "10012"},  // a template's number is no number
      {"123", "10000", "", "10012"},    // another length
      {"K1234", "D0000", "D", "K1234"}, {"K1234", "D0000", "XK", "D0000"}, {"K1234", "D0000", "", "D0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debNo);
    // These are the numbers the cases create. One left behind would count as held, or push the
    // next number on from 10012 or D0000.
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE Kto IN ('10012', '10050', 'K1234', 'D0000')"));
    erp.execute(QStringLiteral("DELETE FROM KHKAdressen WHERE Adresse > 22"));
    erp.setProperty(101, QStringLiteral("Mask:=#####;Presets:=") + text(c.presets));
    cfg.OLFirstDebNo = text(c.rangeStart);
    const Resolved result = resolve(with(test::evaNeumann(), "DebNo", c.debNo));
    EXPECT_EQ(result.account, text(c.account));
    EXPECT_TRUE(result.newCustomer);
    EXPECT_EQ(account(result.account), expand("D|{new}|-1"));
  }
  // The template and the accounts that held a number are as they were.
  EXPECT_EQ(account(QStringLiteral("99990")), QStringLiteral("D|2|-1"));
  EXPECT_EQ(account(QStringLiteral("70001")), QStringLiteral("K|10|-1"));
  EXPECT_EQ(account(QStringLiteral("20061")), QStringLiteral("D|13|0"));
  EXPECT_EQ(errorLines(), QStringList());
}

// A range without a next number creates no account, also when the shop's number would do.
TEST_F(CustomerResolutionTest, NoNextNumberNoAccount) {
  // With 19999 taken the range has no next number, although 10050 is free: gaps below the highest
  // number are not filled.
  erp.execute(
      QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Aktiv) VALUES "
                     "(1, '19999', 'D', 0, 13, -1)"));
  for (const char* debNo : {"", "10050"}) {
    SCOPED_TRACE(debNo);
    const int accounts = rowCount("KHKKontokorrent");
    const qsizetype before = journal().size();
    // The address is recognised as existing, so the account number is the one thing missing.
    const Resolved result = resolve(with(test::lagerNord(), "DebNo", debNo));
    EXPECT_EQ(result.account, QString());
    EXPECT_EQ(rowCount("KHKKontokorrent"), accounts);
    EXPECT_EQ(logSince(before).filter(QStringLiteral("FEHLER: Neue Kontonummer")),
              QStringList{QStringLiteral(
                  "log: FEHLER: Neue Kontonummer für Kontokorrent-Anlage konnte nicht ermittelt werden")});
  }
  EXPECT_EQ(bankConnections(), QStringList());
}

TEST_F(CustomerResolutionTest, OneTimeCustomerMode) {
  cfg.UseOneCustomer = true;
  // In this mode the order's own number 10001 is ignored, although an active account holds it.
  Resolved result = resolve(with(test::evaNeumann(), "DebNo", "10001"));
  EXPECT_EQ(result.account, QStringLiteral("99800"));
  EXPECT_FALSE(result.newCustomer);
  EXPECT_FALSE(result.addressChanged);

  // KtoTyp 1 marks the one-time-customer account. Once it is gone the procedure returns nothing
  // and does not fall back to creating a customer, so addresses, contacts and bank connections
  // stay as they were.
  erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE KtoTyp = 1"));
  const int addresses = rowCount("KHKAdressen");
  result = resolve(with(test::evaNeumann(), "KKInhaber", "Eva Neumann"));
  EXPECT_EQ(result.account, QString());
  EXPECT_FALSE(result.newCustomer);
  EXPECT_EQ(rowCount("KHKAdressen"), addresses);
  EXPECT_EQ(bankConnections(), QStringList());
  EXPECT_EQ(rowCount("KHKAnsprechpartner"), 0);
}

// An account without address has nowhere to keep bank details: the bank step is skipped, with a
// warning only when the order carries some.
TEST_F(CustomerResolutionTest, NoBankStepWithoutAddress) {
  // Adresse 0 stands for an account without an address.
  erp.execute(
      QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Aktiv) VALUES "
                     "(1, '10070', 'D', 0, 0, -1)"));
  // Spans both calls below. The single expected warning therefore also proves that the first
  // order, which has no IBAN, was passed over silently.
  const qsizetype before = journal().size();
  // An active account is found by its number alone, with no address data in the order.
  EXPECT_EQ(resolve({{text("DebNo"), text("10070")}}).account, QStringLiteral("10070"));
  EXPECT_EQ(resolve({{text("DebNo"), text("10070")}, {text("DebBankIBAN"), text("DE89370400440532013000")}}).account,
            QStringLiteral("10070"));
  EXPECT_EQ(bankConnections(), QStringList());
  EXPECT_EQ(logSince(before),
            QStringList{
                QStringLiteral("log: WARNUNG: Bankverbindung nicht angelegt, Kontokorrent ohne Adresse, Kto: 10070")});
}

// A bank element the shop wrote in a form that cannot be read fails the bank step alone: the
// order keeps its customer, known or new, and no connection is half made.
TEST_F(CustomerResolutionTest, UnreadableBankValuesNeverCostTheCustomer) {
  const struct {
    const char* what;
    Elements order;
    const char* account;
    const char* connections;  // Adresse|IBAN|Lastschriftkennzeichen of the one connection made, or none
  } cases[] = {
      {"a known debtor with a debit flag in words", with(with(test::muellerMuenchen(), "DebNo", "10001"), "DebBankDebit", "ja"),
       "10001", ""},
      {"a new customer with a SEPA debit type that is no number", with(test::evaNeumann(), "DebBankSEPADebit", "x"),
       "10012", ""},
      {"a recognised customer with an unreadable payment flag", with(test::muellerMuenchen(), "DebBankPayment", "ja"),
       "10001", ""},
      {"a mandate type that is no number, where a mandate is due",
       with(with(test::muellerMuenchen(), "DebBankSEPADebit", "1"), "DebBankSEPAMandatSingular", "?"), "10001", ""},
      {"a mandate type that no mandate needs is not read",
       with(with(test::muellerMuenchen(), "DebBankDebit", "1"), "DebBankSEPAMandatSingular", "?"), "10001",
       "10|DE89370400440532013000|04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE Kto = '10012'"));
    erp.execute(QStringLiteral("DELETE FROM KHKAdressen WHERE Adresse > 22"));
    // The table is compared as a whole below, so the connection of an earlier case must not remain
    // in it.
    erp.execute(QStringLiteral("DELETE FROM KHKBankverbindungenD"));
    const qsizetype before = journal().size();
    const Resolved result = resolve(with(c.order, "DebBankIBAN", "DE89370400440532013000"));
    EXPECT_EQ(result.account, text(c.account));
    // The two mandate cases differ in whether a mandate is due: with DebBankSEPADebit the "?" has
    // to be read and no connection is stored, with DebBankDebit it is not read and the connection
    // gets the flag 04.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Adresse, IBAN, Lastschriftkennzeichen FROM KHKBankverbindungenD")),
              *c.connections ? QStringList{text(c.connections)} : QStringList());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) FROM KHKSepaLsMandat")), QStringList{"0"});
    // The failure is logged once, with account number and IBAN masked down to their last four
    // digits, here 3000.
    EXPECT_EQ(journal().mid(before).filter(QStringLiteral("FEHLER")),
              *c.connections ? QStringList()
                             : QStringList{QStringLiteral("log: FEHLER: Anlage der Bankverbindung fehlgeschlagen, Kto: ") +
                                           text(c.account) +
                                           QStringLiteral(", KontoNr: *****3000, IBAN: ******************3000")});
  }
}

TEST_F(CustomerResolutionTest, FailuresGiveNoCustomer) {
  // No address data at all: the address cannot be made, no account is tried.
  const int accounts = rowCount("KHKKontokorrent");
  qsizetype before = journal().size();
  // Unlike 10070 above, 10050 is held by nobody, so the order needs a new address, and a bare
  // number gives nothing to make one from.
  EXPECT_EQ(resolve({{text("DebNo"), text("10050")}}).account, QString());
  EXPECT_EQ(logSince(before),
            (QStringList{QStringLiteral("log: FEHLER: Adressdaten unvollständig, Adressanlage nicht möglich, "
                                        "Bestell-Nr: SHOP15001"),
                         QStringLiteral("log: FEHLER: Adresse konnte nicht angelegt werden, bzw. nicht gefunden")}));
  EXPECT_EQ(rowCount("KHKKontokorrent"), accounts);

  // A database failure ends the procedure through its handler.
  erp.execute(QStringLiteral("ALTER TABLE KHKKontokorrent RENAME TO KHKKontokorrentWeg"));
  before = journal().size();
  // Looking up or creating an account now fails in the database. Because the table stays renamed,
  // this part has to come last in the test.
  const Resolved result = resolve(with(test::evaNeumann(), "DebNo", "10050"));
  EXPECT_EQ(result.account, QString());
  // Starts as true in Resolved, so the flag is cleared on the failure path too.
  EXPECT_FALSE(result.newCustomer);
  const QStringList lines = logSince(before);
  // An ASSERT, because first() must not be called on an empty list. Just the beginning of the line
  // is compared, leaving the text that follows open.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.first().startsWith(QLatin1String("log: FEHLER: Adressen/Kunden-Import, ")))
      << lines.first().toStdString();
  EXPECT_EQ(bankConnections(), QStringList());
}

// The presets of the debtor (101) or creditor (102) number format of the Mandant, PartnerID "*".
TEST_F(CustomerResolutionTest, PrefixInPresets) {
  erp.setProperty(101, QStringLiteral("Mask:=#####;Presets:=DK"));
  erp.setProperty(102, QStringLiteral("Mask:=#####;Presets:=L"), QStringLiteral("X"));  // another partner's only
  const struct {
    const char* prefix;
    bool creditor;
    // The lookup is exact: "D" and "K" are both found in "DK", "d" is not. "L" fails for debtors
    // because 101 does not list it, and for creditors because 102 is set for partner X.
    bool found;
  } cases[] = {
      {"D", false, true}, {"K", false, true}, {"d", false, false}, {"L", false, false}, {"L", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(gbPrefixInPresets(text(c.prefix), c.creditor), c.found);
  }
  // The same letter set without partner X is now found, so it was the partner that made the
  // creditor case fail. It also shows that Presets is read without a Mask in front of it.
  erp.setProperty(102, QStringLiteral("Presets:=L"));
  EXPECT_TRUE(gbPrefixInPresets(QStringLiteral("L"), true));
}

}  // namespace
}  // namespace zamo
