/*
 * Tests how the next account number is found and how a number is matched against the configured
 * range. A test sets the range start in cfg and loads an order, whose Country chooses between the
 * base and the EU range; where a new number is wanted, it also fills KHKKontokorrent and sets the
 * template number. This has to be in place before gsNextKtoNo, gbDebNoInRange or gsKtoRangePrefix
 * is called. An exhausted range gives an empty string and a journal line, so both are checked.
 */
#include "partners/account_numbers.h"

#include <gtest/gtest.h>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partner_test.h"

namespace zamo {
namespace {

class AccountNumbersTest : public test::PartnerTest {
 protected:
  // Replaces every account of Mandant 1 by `accounts`, each "Kto:KtoArt".
  void accountsAre(const QStringList& accounts) {
    // The fixture's own accounts would count as used numbers, so they go first; other Mandanten
    // keep theirs.
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE Mandant = 1"));
    for (const QString& account : accounts) {
      erp.execute(QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt) VALUES (1, ?, ?)"),
                  {Variant(account.section(u':', 0, 0)), Variant(account.section(u':', 1, 1))});
    }
  }
};

// The start gives a prefix: the part before *, or else the first character, two after a capital D.
// The highest number of the same kind, prefix and length is raised by one, then numbers held by
// the other kind are passed over: with 10003:D, 10004:K and 10005:K the result is 10006. An empty
// range is filled with zeros to the template's length, so 100* and seven characters give 1000000.
// The characters _ and % in a start stand for themselves.
TEST_F(AccountNumbersTest, NextNumberOfTheRange) {
  const struct {
    const char* what;
    bool creditor;
    const char* templateNumber;  // its length is the length of every number of the range
    const char* first;
    const char* firstEU;
    const char* country;
    QStringList accounts;
    const char* expected;
  } cases[] = {
      {"empty range", false, "99990", "10000", "", "DE", {}, "10000"},
      {"highest plus one", false, "99990", "10000", "", "DE", {"10000:D", "10001:D", "10041:D"}, "10042"},
      {"gaps stay", false, "99990", "10000", "", "DE", {"10000:D", "10005:D"}, "10006"},
      {"leading zeros kept", false, "9999", "0*", "", "DE", {"0099:D"}, "0100"},
      {"letter prefix", false, "D99990", "D1*", "", "DE", {"D10099:D", "D20000:D"}, "D10100"},
      {"letter start", false, "D99990", "D2000", "", "DE", {}, "D20000"},
      {"prefix filled", false, "9999999", "100*", "", "DE", {}, "1000000"},
      {"longer account ignored", false, "99990", "10000", "", "DE", {"10003:D", "1000000:D"}, "10004"},
      {"other kind ignored", false, "99990", "10000", "", "DE", {"10003:D", "10007:K"}, "10004"},
      {"creditor holds the next number", false, "99990", "10000", "", "DE", {"10003:D", "10004:K", "10005:K"}, "10006"},
      {"creditor holds the first number", false, "99990", "30000", "", "DE", {"30000:K"}, "30001"},
      {"lower case held", false, "D9999", "D1*", "", "DE", {"D1000:D", "d1001:K"}, "D1002"},
      {"EU range", false, "99990", "10000", "20000", "AT", {"10003:D"}, "20000"},
      {"EU range empty: base range", false, "99990", "10000", "", "AT", {"10003:D"}, "10004"},
      {"creditor range", true, "89990", "70000", "", "DE", {"70000:K", "70001:K", "70005:D"}, "70002"},
      {"no template length: bare prefix", false, "", "10000", "", "DE", {"10003:D"}, "1"},
      {"no range, digits", false, "99990", "", "", "DE", {"12345:D"}, ""},
      {"no range, letter", false, "99990", "", "", "DE", {"D0419:D"}, "D0420"},
      {"range start holding _", false, "99990", "_5*", "", "DE", {"_5001:D", "A5999:D"}, "_5002"},
      {"range start holding %", false, "99990", "5%*", "", "DE", {"59999:D"}, "5%000"},
  };
  for (const auto& c : cases) {
    accountsAre(c.accounts);
    // Binding by reference makes the assignment below change cfg itself, for the debtor or the
    // creditor setting as the case asks.
    QString& templateNumber = c.creditor ? cfg.OLTemplateKredNo : cfg.OLTemplateDebNo;
    templateNumber = QString::fromUtf8(c.templateNumber);
    (c.creditor ? cfg.OLFirstKredNo : cfg.OLFirstDebNo) = QString::fromUtf8(c.first);
    (c.creditor ? cfg.OLFirstKredNoEU : cfg.OLFirstDebNoEU) = QString::fromUtf8(c.firstEU);
    loadOrder({{QStringLiteral("Country"), QString::fromUtf8(c.country)}});
    EXPECT_EQ(gsNextKtoNo(c.creditor), QString::fromUtf8(c.expected)) << c.what;
  }
  EXPECT_EQ(errorLines(), QStringList());
}

// A number beyond the range is never handed out: the error names the range setting.
TEST_F(AccountNumbersTest, TheEndOfTheRangeGivesNoNumber) {
  // The next number must keep both length and prefix: 99999 leads to the six-digit 100000, and
  // 19998 with 19999 held by a creditor leads to 20000, outside prefix 1.
  const struct {
    const char* what;
    const char* first;
    const char* firstEU;
    const char* country;
    QStringList accounts;
    const char* line;
  } cases[] = {
      {"highest number",
       "90000",
       "",
       "DE",
       {"99999:D"},
       "FEHLER: Nächste Debitoren-Kontonummer (100000) liegt außerhalb des Nummernkreises (OLFirstDebNo=90000), bitte "
       "Nummernkreis prüfen"},
      {"last number held by a creditor",
       "1*",
       "",
       "DE",
       {"19998:D", "19999:K"},
       "FEHLER: Nächste Debitoren-Kontonummer (20000) liegt außerhalb des Nummernkreises (OLFirstDebNo=1*), bitte "
       "Nummernkreis prüfen"},
      {"letter prefix",
       "D9*",
       "D9*",
       "AT",
       {"D9999:D"},
       "FEHLER: Nächste Debitoren-Kontonummer (D10000) liegt außerhalb des Nummernkreises (OLFirstDebNoEU=D9*), bitte "
       "Nummernkreis prüfen"},
  };
  for (const auto& c : cases) {
    // linesWith returns matches from the whole journal, so the lines of earlier cases are counted
    // here and skipped below.
    const qsizetype before = linesWith(QStringLiteral("Kontonummer")).size();
    accountsAre(c.accounts);
    // A string of nines as long as the first account sets the range length, so D9999 gives five
    // characters. Each case therefore needs at least one account.
    cfg.OLTemplateDebNo = QString(c.accounts.first().section(u':', 0, 0).size(), u'9');
    cfg.OLFirstDebNo = QString::fromUtf8(c.first);
    cfg.OLFirstDebNoEU = QString::fromUtf8(c.firstEU);
    loadOrder({{QStringLiteral("Country"), QString::fromUtf8(c.country)}});
    EXPECT_EQ(gsNextKtoNo(false), QString()) << c.what;
    EXPECT_EQ(linesWith(QStringLiteral("Kontonummer")).mid(before),
              QStringList{QStringLiteral("log: ") + QString::fromUtf8(c.line)})
        << c.what;
  }
}

TEST_F(AccountNumbersTest, DigitsThatAreNoNumberAreTraced) {
  // AB12 has the prefix A and the right length, but the remaining B12 cannot be counted up. The
  // result is an empty number and a trace line, with gnErrorCount left at 0.
  accountsAre({QStringLiteral("AB12:D")});
  cfg.OLTemplateDebNo = QStringLiteral("9999");
  cfg.OLFirstDebNo = QStringLiteral("A*");
  loadOrder({{QStringLiteral("Country"), QStringLiteral("DE")}});
  EXPECT_EQ(gsNextKtoNo(false), QString());
  const QStringList lines = linesWith(QStringLiteral("Kunden-/Lieferanten-Nummer"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("trace: Fehler Ermittlung neue Kunden-/Lieferanten-Nummer: 13/")))
      << lines[0].toStdString();
  EXPECT_EQ(gnErrorCount, 0);
}

// The stand-in keeps account numbers unique per Mandant, across debtors and creditors.
TEST_F(AccountNumbersTest, TheSchemaRefusesASecondAccountOfOneNumber) {
  // A different KtoArt does not make the number free, which is why gsNextKtoNo has to pass over
  // numbers of the other kind.
  EXPECT_ANY_THROW(
      erp.execute(QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt) VALUES (1, '10001', 'K')")));
  EXPECT_NO_THROW(
      erp.execute(QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt) VALUES (3, '10001', 'K')")));
}

// A number is in range if it starts with the prefix, whatever its length: K9 fits K1000. Case
// counts, so d2777 is outside D2000, and an empty number is accepted. gsKtoRangePrefix gives the
// same prefix as a LIKE pattern, with _, % and [ escaped by a backslash; an unset start gives a
// bare %, which matches any number.
TEST_F(AccountNumbersTest, ShopNumbersInTheDebtorRange) {
  const struct {
    const char* first;
    const char* firstEU;
    const char* country;
    const char* number;
    bool inRange;
    const char* pattern;
  } cases[] = {
      {"10000", "", "DE", "12345", true, "1%"},
      {"10000", "", "DE", "2345", false, "1%"},
      {"10000", "", "DE", "", true, "1%"},
      {"D2000", "", "DE", "D2777", true, "D2%"},
      {"D2000", "", "DE", "D3000", false, "D2%"},
      {"D2000", "", "DE", "d2777", false, "D2%"},
      {"K1000", "", "DE", "K9", true, "K%"},  // two characters only after a capital D
      {"100*", "", "DE", "1005", true, "100%"},
      {"100*", "", "DE", "1015", false, "100%"},
      {"", "", "DE", "777", true, "%"},
      {"10000", "50000", "FR", "12345", false, "5%"},
      {"10000", "50000", "CH", "12345", true, "1%"},
      {"1_*", "", "DE", "1x5", false, "1\\_%"},
      {"[%*", "", "DE", "[%1", true, "\\[\\%%"},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.first) + "/" + c.firstEU + " " + c.country + " " + c.number;
    cfg.OLFirstDebNo = QString::fromUtf8(c.first);
    cfg.OLFirstDebNoEU = QString::fromUtf8(c.firstEU);
    loadOrder({{QStringLiteral("Country"), QString::fromUtf8(c.country)}});
    EXPECT_EQ(gbDebNoInRange(QString::fromUtf8(c.number)), c.inRange) << label;
    EXPECT_EQ(gsKtoRangePrefix(), QString::fromUtf8(c.pattern)) << label;
  }
}

}  // namespace
}  // namespace zamo
