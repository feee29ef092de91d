/*
 * Checks how gsImportSupplier finds the creditor account for an order's supplier or creates it.
 * The procedure returns the account number, empty on failure, and reports through two flags
 * whether the supplier is new and whether its address changed. resolve() loads the order, calls it
 * with both flags preset to true and leaves the checks of account rows, row counts and log lines
 * to the tests. The cases cover an account number given by the order, a recognised address, the
 * address of a given debtor and the next free number. Most of them compare the log from a position
 * noted before the call, so earlier output does not count.
 */
#include "partners/supplier_resolution.h"

#include <gtest/gtest.h>

#include "resolution_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;
using test::with;

struct ResolvedSupplier {
  QString account;
  bool newSupplier = true;  // the procedure must clear both once its settings are sound
  bool addressChanged = true;
};

// The expected numbers depend on the seeded creditors: 70000 and 70001 are taken, so the next free
// one is 70002.
class SupplierResolutionTest : public test::ResolutionTest {
 protected:
  // Expects a cleared addressChanged on each call, including those that end without an account. It
  // must not be used for settings errors, where the flags keep their preset true.
  ResolvedSupplier resolve(const Elements& order, const QString& debtorAccount = QString()) {
    loadOrder(order);
    ResolvedSupplier result;
    result.account = gsImportSupplier(result.newSupplier, result.addressChanged, debtorAccount);
    EXPECT_FALSE(result.addressChanged);
    return result;
  }
};

// Without a creditor range start or template nothing is looked up and the flags stay as passed.
TEST_F(SupplierResolutionTest, SettingsErrors) {
  // The third case names an account that exists but is a debtor template; the creditor side must
  // refuse it just as it would a missing one.
  const struct {
    const char* templateNo;
    const char* firstNo;
    const char* line;
  } cases[] = {
      {"89990", "",
       "log: FEHLER: OLTemplateKredNo oder OLFirstKredNo in ZAMO.INI für Kontokorrent-Anlage (Kreditor) "
       "nicht definiert, Kreditorenanlage nicht möglich"},
      {"", "70000",
       "log: FEHLER: OLTemplateKredNo oder OLFirstKredNo in ZAMO.INI für Kontokorrent-Anlage (Kreditor) "
       "nicht definiert, Kreditorenanlage nicht möglich"},
      {"99990", "70000",
       "log: FEHLER: Definierte OLTemplateKredNo (99990) ist nicht vorhanden oder nicht als Vorlage "
       "definiert, Kreditorenanlage nicht möglich"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    cfg.OLTemplateKredNo = text(c.templateNo);
    cfg.OLFirstKredNo = text(c.firstNo);
    const qsizetype before = journal().size();
    // 70001 is an active creditor that would be found at once. An empty result therefore shows
    // that the settings are checked before any lookup.
    loadOrder(with(test::evaNeumann(), "KredNo", "70001"));
    bool newSupplier = true;
    bool addressChanged = true;
    EXPECT_EQ(gsImportSupplier(newSupplier, addressChanged, QString()), QString());
    EXPECT_TRUE(newSupplier);
    EXPECT_TRUE(addressChanged);
    // Compares the complete list, so a second log line in the same call would fail the case too.
    EXPECT_EQ(logSince(before), QStringList{text(c.line)});
  }
}

// An active creditor is returned as it is, even with UpdateCustomerData.
TEST_F(SupplierResolutionTest, AnActiveCreditorIsReturnedUntouched) {
  // Updating is switched on and the order brings a price list, so the unchanged account shows that
  // the active creditor is returned before any update step.
  cfg.UpdateCustomerData = true;
  const QString stored = wholeAccount("70001");
  const int addresses = rowCount("KHKAdressen");
  const qsizetype before = journal().size();
  const ResolvedSupplier result = resolve(with(with(test::evaNeumann(), "KredNo", "70001"), "KredPriceList", "2"));
  EXPECT_EQ(result.account, QStringLiteral("70001"));
  EXPECT_FALSE(result.newSupplier);
  EXPECT_EQ(wholeAccount("70001"), stored);
  EXPECT_EQ(rowCount("KHKAdressen"), addresses);
  EXPECT_EQ(logSince(before), QStringList());
}

// Each case gives an order, the expected account and the row it should lead to. A number from the
// order is kept if it is free, as 70050 is. If it belongs to a debtor (10001) or a template
// (89990), it is ignored and the next free number 70002 is used. A recognised address is reused:
// address 10 already has creditor 70001, while address 13 has none and gets a new one.
TEST_F(SupplierResolutionTest, FindsOrCreatesTheCreditor) {
  const struct {
    const char* what;
    Elements order;
    const char* account;
    bool newSupplier;
    const char* row;  // kind|address|active of the resulting account ({new}: a new address)
  } cases[] = {
      {"a recognised address brings its active creditor", test::muellerMuenchen(), "70001", false, "K|10|-1"},
      {"a new supplier keeps its free number", with(test::evaNeumann(), "KredNo", "70050"), "70050", true,
       "K|{new}|-1"},
      {"a new supplier without number gets the next", test::evaNeumann(), "70002", true, "K|{new}|-1"},
      {"a debtor's number is taken", with(test::evaNeumann(), "KredNo", "10001"), "70002", true, "K|{new}|-1"},
      {"a template's number is no number", with(test::evaNeumann(), "KredNo", "89990"), "70002", true, "K|{new}|-1"},
      {"a recognised address without creditor", with(test::kleinBremen(), "KredNo", "70060"), "70060", true, "K|13|-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Three cases expect 70002, so accounts made by earlier rounds have to go; otherwise the next
    // free number would move on to 70003.
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE Kto IN ('70002', '70050', '70060')"));
    // Addresses made by earlier rounds must go as well, or the same supplier could be recognised
    // by address in a later round instead of being new.
    erp.execute(QStringLiteral("DELETE FROM KHKAdressen WHERE Adresse > 22"));
    const qsizetype before = journal().size();
    // Suppliers get no contacts: not even a card holder is recorded.
    const ResolvedSupplier result = resolve(with(c.order, "KKInhaber", "Eva Neumann"));
    EXPECT_EQ(result.account, text(c.account));
    EXPECT_EQ(result.newSupplier, c.newSupplier);
    EXPECT_EQ(account(result.account), expand(c.row));
    // A creation logs exactly one line with the new number; finding an existing creditor logs
    // nothing.
    EXPECT_EQ(logSince(before),
              c.newSupplier ? QStringList{QStringLiteral("log: Neue Adresse/Kreditor angelegt, Kto: ") + result.account}
                            : QStringList());
  }
  // Checked once after all cases, since the loop does not delete bank connections or contacts and
  // a stray row from any round would still be there.
  EXPECT_EQ(bankConnections(), QStringList());
  EXPECT_EQ(rowCount("KHKAnsprechpartner"), 0);
  // The template and the debtor that held a number are as they were.
  EXPECT_EQ(account(QStringLiteral("89990")), QStringLiteral("K|6|-1"));
  EXPECT_EQ(account(QStringLiteral("10001")), QStringLiteral("D|10|-1"));
}

// A DUMMY order's supplier shares the customer's address: no second address, a new creditor the
// first time, the same creditor the next time.
TEST_F(SupplierResolutionTest, SharesTheDebtorsAddress) {
  // Both counts are taken before a call and compared after it, so a silently added second address
  // or account is caught even if the returned number is right.
  const int addresses = rowCount("KHKAdressen");
  const qsizetype before = journal().size();
  // Debtor 1000 belongs to address 13, which is why the new creditor row reads K|13|-1 although
  // the order itself describes somebody else.
  ResolvedSupplier result = resolve(test::evaNeumann(), QStringLiteral("1000"));
  EXPECT_EQ(result.account, QStringLiteral("70002"));
  EXPECT_TRUE(result.newSupplier);
  EXPECT_EQ(account(QStringLiteral("70002")), QStringLiteral("K|13|-1"));
  EXPECT_TRUE(
      journal().mid(before).contains(QStringLiteral("trace: Adresse über Vorhandene Debitoren-Adresse verwendet")));
  // The given debtor's address takes precedence; address recognition must not be what supplied it.
  EXPECT_FALSE(journal().mid(before).contains(QStringLiteral("trace: Adresse über Address-Recognition gefunden")));

  const int accounts = rowCount("KHKKontokorrent");
  // The same order again: address 13 now has creditor 70002, so that one is found and no 70003 is
  // created.
  result = resolve(test::evaNeumann(), QStringLiteral("1000"));
  EXPECT_EQ(result.account, QStringLiteral("70002"));
  EXPECT_FALSE(result.newSupplier);
  EXPECT_EQ(rowCount("KHKKontokorrent"), accounts);
  EXPECT_EQ(rowCount("KHKAdressen"), addresses);
  EXPECT_EQ(errorLines(), QStringList());
}

// The creditor of the customer's address stands for a supplier the order names no number for, and
// is returned unchanged; a number the order gives wins over it.
TEST_F(SupplierResolutionTest, TheDebtorsAddressCreditorServesOnlyWithoutNumber) {
  // Puts an active creditor with price list 1 on address 13, the address of debtor 1000.
  erp.execute(
      QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Aktiv, Preisliste) VALUES "
                     "(1, '70005', 'K', 0, 13, -1, 1)"));
  cfg.UpdateCustomerData = true;
  const QString stored = wholeAccount("70005");
  qsizetype before = journal().size();
  // With updating on, price list 2 in the order would show up in the stored account if an update
  // ran; the comparison with the earlier copy rules that out.
  ResolvedSupplier result = resolve(with(test::evaNeumann(), "KredPriceList", "2"), QStringLiteral("1000"));
  EXPECT_EQ(result.account, QStringLiteral("70005"));
  EXPECT_FALSE(result.newSupplier);
  EXPECT_EQ(wholeAccount("70005"), stored);
  EXPECT_EQ(journal().mid(before).filter(QStringLiteral("updaten")), QStringList());

  before = journal().size();
  // 70060 is still free, so a new creditor is created beside 70005. Both then share address 13,
  // and 70005 stays as it was.
  result = resolve(with(test::evaNeumann(), "KredNo", "70060"), QStringLiteral("1000"));
  EXPECT_EQ(result.account, QStringLiteral("70060"));
  EXPECT_TRUE(result.newSupplier);
  EXPECT_EQ(account(QStringLiteral("70060")), QStringLiteral("K|13|-1"));
  EXPECT_EQ(wholeAccount("70005"), stored);
  EXPECT_EQ(logSince(before), QStringList{QStringLiteral("log: Neue Adresse/Kreditor angelegt, Kto: 70060")});
}

// A number of an account that is no active creditor: no new account; with UpdateCustomerData it
// is updated as a creditor account.
TEST_F(SupplierResolutionTest, AnInactiveCreditorIsUpdatedNotDuplicated) {
  // Runs without updating first, so the account is still in its seeded state when the second round
  // turns updating on.
  for (const bool update : {false, true}) {
    SCOPED_TRACE(update);
    cfg.UpdateCustomerData = update;
    const int accounts = rowCount("KHKKontokorrent");
    const qsizetype before = journal().size();
    // 70000 exists but is no active creditor. Creating it again would duplicate the number, so the
    // procedure has to return it with newSupplier cleared.
    const ResolvedSupplier result = resolve(with(test::evaNeumann(), "KredNo", "70000"), QStringLiteral("1000"));
    EXPECT_EQ(result.account, QStringLiteral("70000"));
    EXPECT_FALSE(result.newSupplier);
    EXPECT_EQ(rowCount("KHKKontokorrent"), accounts);
    EXPECT_EQ(journal().mid(before).contains(QStringLiteral("trace: Kontokorrent updaten (Kreditor)")), update);
    EXPECT_EQ(logSince(before),
              update
                  ? QStringList{QStringLiteral("log: Adressenupdate XML, Kontokorrentdaten wurden aktualisiert: 70000")}
                  : QStringList());
  }
}

// Two ways to end without an account: no number left to give out, and a database error. Both must
// return an empty number, not a partly made account.
TEST_F(SupplierResolutionTest, FailuresGiveNoSupplier) {
  // No next number in the creditor range.
  erp.execute(
      QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Aktiv) VALUES "
                     "(1, '79999', 'K', 0, 13, -1)"));
  // With 79999 taken, the search for a number above the highest creditor finds none. The order
  // names no number of its own, so the procedure depends on that search.
  qsizetype before = journal().size();
  EXPECT_EQ(resolve(test::lagerNord()).account, QString());
  EXPECT_EQ(logSince(before).filter(QStringLiteral("FEHLER: Neue Kontonummer")),
            QStringList{QStringLiteral(
                "log: FEHLER: Neue Kontonummer für Kontokorrent-Anlage (Kreditor) konnte nicht ermittelt werden")});

  // A database failure ends the procedure through its handler.
  erp.execute(QStringLiteral("ALTER TABLE KHKKontokorrent RENAME COLUMN Adresse TO AdresseWeg"));
  before = journal().size();
  EXPECT_EQ(resolve(test::evaNeumann(), QStringLiteral("1000")).account, QString());
  const QStringList lines = logSince(before);
  // Stops the test unless there is exactly one line, because last() below needs a non-empty list.
  ASSERT_EQ(lines.size(), 1);
  // Compares the prefix alone, as the rest of the line carries the text of the database error.
  EXPECT_TRUE(lines.last().startsWith(QLatin1String("log: FEHLER: Adressen/Lieferanten-Import, ")))
      << lines.join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo
