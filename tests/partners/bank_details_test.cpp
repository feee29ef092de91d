/*
 * Runs gbImportBankAccount against the ERP tables of the partner fixture and checks the bank
 * connections, SEPA mandates and log lines it leaves. A test passes an order as name and value
 * pairs to loadOrder, the import works on that loaded order, and the helpers read the tables back
 * as text rows joined by "|". Tables and journal live for a whole test, so loops that create
 * connections empty the tables before each case, and checks of one case's lines start from the
 * journal size noted beforehand. In the expected rows a flag is -1 when set and 0 when not, and a
 * mandate has status 2 while active and 0 once ended.
 */
#include "partners/bank_details.h"

#include <gtest/gtest.h>

#include "partner_test.h"
#include "platform/officeline/test_hooks.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;
using test::with;

const char* const kIban = "DE89370400440532013000";
const char* const kOtherIban = "DE02120300000000202051";

// Customer 10001 at address 10 of the partner fixture; a bank directory that knows one bank code
// and one BIC; the Mandant's creditor id.
class BankDetailsTest : public test::PartnerTest {
 protected:
  // The creditor id set here comes back as UCI in the mandate version that
  // OrdersOfOneCustomerOverTime reads. The two directory entries carry different names on purpose
  // of the checks: "Commerzbank Köln" in an expected row means the bank code was looked up,
  // "Commerzbank (BIC)" means the BIC was.
  BankDetailsTest() {
    erp.setProperty(10014, QStringLiteral("DE98ZZZ09999999999"));
    erp.system().execute(QStringLiteral(
        "INSERT INTO KHKLeitzahlen (Land, Verzeichnis, Leitzahl, Bezeichnung) VALUES "
        "('DE', 1, '37040044', 'Commerzbank Köln'), ('DE', 2, 'COBADEFFXXX', 'Commerzbank (BIC)')"));
  }
  // GoogleTest destroys the fixture after each test, also when an ASSERT ended it early, so no
  // test hook stays set for the next one.
  ~BankDetailsTest() override { ol::resetTestHooks(); }

  // The order has to be loaded before the call, because the import gets only the address and the
  // account number as arguments. The defaults are the fixture's customer; only the check for
  // foreign addresses passes others.
  bool import(const Elements& order, std::int32_t address = 10, const char* account = "10001") {
    loadOrder(order);
    return gbImportBankAccount(address, text(account));
  }

  // The column list is pasted into the SQL as it stands, so it may hold any list of select
  // expressions. There is no filter on the address: a connection written to the wrong customer
  // shows up as an extra row.
  QStringList connections(const char* columns) {
    return rowsOf(QStringLiteral("SELECT %1 FROM KHKBankverbindungenD ORDER BY Id").arg(QLatin1String(columns)));
  }

  // connection|number|status of every mandate, oldest first.
  QStringList mandates() {
    // The inner join lists a mandate once per version, so a mandate without a version would be
    // missing here and one with two versions would appear twice. An exact comparison therefore
    // also checks that one version was written per mandate.
    return rowsOf(QStringLiteral(
        "SELECT m.BankverbindungID, v.MandatsNummer, m.AktivierungsStatus FROM KHKSepaLsMandat m "
        "JOIN KHKSepaLsMandatVersion v ON v.Mandant = m.Mandant AND v.MandatId = m.Id ORDER BY m.Id"));
  }

  // No log or trace line quotes an IBAN or account number of the test in clear.
  void expectMasked() const {
    // The whole journal of the test is searched, so this belongs after the last import. Case is
    // ignored because orders also send the IBAN as "de89 3704 ...", which could be quoted
    // unnormalised. The last four digits may show: 532013000 is logged as *****3000.
    for (const char* clear : {kIban, kOtherIban, "532013000", "202051", "0532013000", "de89"}) {
      EXPECT_EQ(journal().filter(QLatin1String(clear), Qt::CaseInsensitive), QStringList()) << clear;
    }
  }
};

// The order names neither a country nor a legacy account, so bank code and account number can come
// only from the IBAN. The mandate text may hold the placeholder $DebNo$, which the import replaces
// with the account number: "M-$DebNo$" becomes M-10001.
Elements sepaOrder(const char* iban, const char* mandate) {
  return {{text("DebBankIBAN"), text(iban)},
          {text("DebBankBIC"), text("COBADEFFXXX")},
          {text("DebBankSEPADebit"), text("1")},
          {text("DebBankSEPAMandatNo"), text(mandate)}};
}

// What a new connection holds, by the order's values.
TEST_F(BankDetailsTest, NewConnections) {
  // A German IBAN is cut by position: DE89 37040044 0532013000 gives bank code 37040044 and
  // account 0532013000, stored without its leading zero as 532013000. The Austrian one is not
  // split, so both columns stay empty and the match code reads "Blz  Kto ". A bank the directory
  // does not yield is named by its own code: 10020030 in the legacy case, and the BIC for the
  // order with country AT, whose BIC is listed under DE only.
  const struct {
    const char* what;
    Elements order;
    const char* row;  // Matchcode|MatchcodeIban|Konto|BLZ|IBAN|Swift|Institut|Attribut|Laenderschluessel|Entgeltregelung|Transaktionsart
    // A refused country is reported but does not stop the import: "AUT" gives this line, the call
    // still returns true, and the connection is written with Laenderschluessel NULL.
    const char* error;  // a FEHLER line, or ""
  } cases[] = {
      {"a German IBAN gives bank code and account", {{text("DebBankIBAN"), text(kIban)}},
       "Blz 37040044 Kto 532013000|IBAN DE89370400440532013000|532013000|37040044|DE89370400440532013000||"
       "Commerzbank Köln|1|NULL|0|0",
       ""},
      {"blanks and lower case are dropped before the split", {{text("DebBankIBAN"), text("de89 3704 0044 0532 0130 00")}},
       "Blz 37040044 Kto 532013000|IBAN DE89370400440532013000|532013000|37040044|DE89370400440532013000||"
       "Commerzbank Köln|1|NULL|0|0",
       ""},
      {"a legacy account: digits only, no leading zeros; an unknown code names the bank",
       {{text("DebBankAccount"), text("0012 345")}, {text("DebBankCode"), text("100 200 30")}},
       "Blz 10020030 Kto 12345|NULL|12345|10020030|||10020030|1|NULL|0|0", ""},
      {"the BIC directory first; a foreign country with its defaults",
       {{text("DebBankIBAN"), text("AT611904300234573201")}, {text("DebBankBIC"), text("COBADEFFXXX")},
        {text("DebBankCountry"), text("at")}},
       "Blz  Kto |IBAN AT611904300234573201 BIC COBADEFFXXX|||AT611904300234573201|COBADEFFXXX|COBADEFFXXX|2|AT|0|1",
       ""},
      {"the shop's bank name is taken as it is; a three-letter country is refused",
       {{text("DebBankIBAN"), text(kIban)}, {text("DebBank"), text("  Hausbank Süd  ")},
        {text("DebBankCountry"), text("AUT")}},
       "Blz 37040044 Kto 532013000|IBAN DE89370400440532013000|532013000|37040044|DE89370400440532013000||"
       "Hausbank Süd|1|NULL|0|0",
       "log: FEHLER: Country-Angabe (AUT) der Bankverbindung fehlerhaft, Länderkürzel muss 2-stellig sein, "
       "Angabe nicht verarbeitet! Kto: 10001, KontoNr: *****3000, IBAN: ******************3000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the cases that share kIban would update the connection of an earlier case
    // instead of creating one, and the check for the "Neue Bankverbindung" line would fail.
    erp.execute(QStringLiteral("DELETE FROM KHKBankverbindungenD"));
    const qsizetype before = journal().size();
    EXPECT_TRUE(import(c.order));
    EXPECT_EQ(connections("Matchcode, MatchcodeIban, Konto, BLZ, IBAN, Swift, Institut, Attribut, Laenderschluessel, "
                          "Entgeltregelung, Transaktionsart"),
              QStringList{text(c.row)});
    // An empty error text asks for no FEHLER line at all, so an unexpected error fails the case
    // even when the row is right.
    EXPECT_EQ(logSince(before).filter(QStringLiteral("FEHLER")),
              *c.error ? QStringList{text(c.error)} : QStringList());
    EXPECT_EQ(logSince(before).filter(QStringLiteral("Neue Bankverbindung wurde angelegt, Kto:10001, Blz:")).size(), 1);
  }
  expectMasked();
}

TEST_F(BankDetailsTest, NothingToDoWithoutIbanOrBothLegacyValues) {
  for (const Elements& order : {Elements{}, Elements{{text("DebBankAccount"), text("12345")}},
                                Elements{{text("DebBankCode"), text("37040044")}},
                                Elements{{text("DebBankIBAN"), text("   ")}}}) {
    loadOrder(order);
    // Taken after loadOrder, so that only lines of the import itself count. An order with nothing
    // to import is a success and leaves not even a trace line.
    const qsizetype before = journal().size();
    EXPECT_TRUE(gbImportBankAccount(10, QStringLiteral("10001")));
    EXPECT_EQ(journal().mid(before), QStringList());
  }
  EXPECT_EQ(connections("Id"), QStringList());
}

// One account is one connection however the shop writes its IBAN; a new IBAN is a new connection
// with a new mandate, and the old mandate ends.
TEST_F(BankDetailsTest, OrdersOfOneCustomerOverTime) {
  // Only this first order carries a comment. The second one has none, and the check below shows
  // that an update keeps "erste Bestellung" instead of blanking it.
  ASSERT_TRUE(import(with(sepaOrder(kIban, "M-$DebNo$"), "DebBankComment", "erste Bestellung")));
  ASSERT_TRUE(import(sepaOrder("de89 3704 0044 0532 0130 00", "M-$DebNo$")));
  // The second order writes the same IBAN in lower case and groups. It is compared in its compact
  // form, so Id 1 is still the only connection, and its mandate is found again rather than
  // replaced.
  EXPECT_EQ(connections("Id, IBAN, Bemerkung, Lastschrift, Lastschriftkennzeichen"),
            QStringList{"1|DE89370400440532013000|erste Bestellung|-1|99"});
  EXPECT_EQ(mandates(), QStringList{"1|M-10001|2"});
  EXPECT_EQ(logLines().filter(QStringLiteral("SEPA-Mandat")),
            (QStringList{"Neues SEPA-Mandat M-10001 für Kunde 10001 wurde angelegt (andere Mandate wurden ggf. Inaktiv "
                         "gesetzt)",
                         "Vorhandenes aktives SEPA-Mandat M-10001 für Kunde 10001 gefunden, keine Änderung"}));
  EXPECT_EQ(logLines().filter(QStringLiteral("Bankverbindung")),
            (QStringList{"Neue Bankverbindung wurde angelegt, Kto:10001, Blz:37040044, KontoNr:*****3000, "
                         "IBAN:******************3000",
                         "Bankverbindung wurde aktualisiert, Kto:10001, Blz:37040044, KontoNr:*****3000, "
                         "IBAN:******************3000"}));

  // A third order with another IBAN moves the defaults: connection 2 takes the debit and payment
  // flags, and connection 1 loses them but stays in the table.
  ASSERT_TRUE(import(with(sepaOrder(kOtherIban, "M2-$DebNo$"), "DebBankPayment", "1")));
  EXPECT_EQ(connections("Id, IBAN, Lastschrift, LastschriftStandard, Zahlung"),
            (QStringList{"1|DE89370400440532013000|0|0|0", "2|DE02120300000000202051|-1|-1|-1"}));
  EXPECT_EQ(mandates(), (QStringList{"1|M-10001|0", "2|M2-10001|2"}));
  // Only the end of the memo is compared, as the text before it is not fixed by this test. The
  // note names the new mandate, so the ended one can be followed to its successor.
  EXPECT_TRUE(valueOf(QStringLiteral("SELECT Memo FROM KHKSepaLsMandat WHERE Id = 1"))
                  .endsWith(QLatin1String("): SEPA-Mandat deaktiviert, neues Mandat: M2-10001")));
  // The debtor's IBAN and BIC are the order's, the name and address are those of the customer, and
  // UCI is the property set in the constructor. Mandate 2 is the one made for kOtherIban.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT DebitorIBAN, DebitorBIC, UCI, Aktuell, DebitorName, DebitorStrasse, "
                                     "DebitorPlz, DebitorOrt, DebitorLand, CreditorName FROM KHKSepaLsMandatVersion "
                                     "WHERE MandatId = 2")),
            QStringList{"DE02120300000000202051|COBADEFFXXX|DE98ZZZ09999999999|-1|Müller & Co. KG|Bahnhofstr. 12|"
                        "80335|München|DE|Testfirma GmbH"});
  EXPECT_EQ(errorLines(), QStringList());
  expectMasked();
}

// A legacy account keeps its connection when the shop later sends its IBAN; an IBAN that holds no
// account number and bank code never takes over a connection with empty legacy values.
TEST_F(BankDetailsTest, MatchingNeverUsesEmptyValues) {
  // The three orders give one account in three forms: 532013000, 0532013000, and the IBAN whose
  // last ten digits are 0532013000. Leading zeros are ignored in the comparison, and the third
  // order adds the IBAN to the existing row.
  ASSERT_TRUE(import({{text("DebBankAccount"), text("532013000")}, {text("DebBankCode"), text("37040044")}}));
  ASSERT_TRUE(import({{text("DebBankAccount"), text("0532013000")}, {text("DebBankCode"), text("37040044")}}));
  ASSERT_TRUE(import({{text("DebBankIBAN"), text(kIban)}}));
  EXPECT_EQ(connections("Id, Konto, BLZ, IBAN"), QStringList{"1|532013000|37040044|DE89370400440532013000"});

  // Two foreign IBANs without account number or bank code are two connections.
  ASSERT_TRUE(import({{text("DebBankIBAN"), text("AT611904300234573201")}}));
  // For both foreign IBANs the derived account number and bank code are empty. If two empty pairs
  // counted as equal, this order would overwrite the Austrian connection instead of adding a third
  // row.
  ASSERT_TRUE(import({{text("DebBankIBAN"), text("CH9300762011623852957")}}));
  EXPECT_EQ(connections("IBAN"),
            (QStringList{"DE89370400440532013000", "AT611904300234573201", "CH9300762011623852957"}));
  // Connections of other addresses never match.
  ASSERT_TRUE(import({{text("DebBankIBAN"), text(kIban)}}, 13, "1000"));
  // Address 10 already holds kIban, yet address 13 gets a row of its own, because the search stays
  // within one address.
  EXPECT_EQ(connections("Adresse").count(QStringLiteral("13")), 1);
}

// A connection kept in the ERP however it was typed there (an IBAN in groups or lower case, an
// account number with leading zeros or blanks, a bank code in groups, or only its account number and
// bank code standing for the order's IBAN) is the order's: it is updated, keeps its debit flags, its
// account number and bank code as typed, and its active mandate. Another account, also one whose
// number differs only by zeros at its end, gets a connection and mandate of its own.
TEST_F(BankDetailsTest, StoredConnectionInAnyWrittenForm) {
  // The two orders mean the same account, once by IBAN with a BIC and once by number and bank
  // code. Neither sends a bank name, so a bank name newly looked up in an expected row tells that
  // a new connection was made.
  const Elements byIban = sepaOrder(kIban, "M-$DebNo$");
  const Elements byAccount = {{text("DebBankAccount"), text("532013000")},
                              {text("DebBankCode"), text("37040044")},
                              {text("DebBankSEPADebit"), text("1")},
                              {text("DebBankSEPAMandatNo"), text("M-$DebNo$")}};
  const struct {
    const char* what;
    const char* konto;  // the stored connection 100
    const char* blz;
    const char* iban;
    // A reference to byIban or byAccount, which must therefore outlive the table.
    const Elements& order;
    // The stored IBAN is rewritten in compact form when the order brings one and left alone when
    // it does not. Konto, BLZ and Institut keep their stored text, so "0532 0130 00" stays grouped
    // even though it matched 532013000.
    const char* kept;   // Konto|BLZ|IBAN|Institut|Lastschrift|LastschriftStandard of connection 100 afterwards
    // The last two cases guard the handling of zeros. 5320130 and 532013000 differ only at the
    // end, so dropping zeros there as well as in front would merge two accounts; 05320130 may lose
    // its first zero but must still not match. A new connection takes over the debit, which is why
    // the kept row then shows 0|0.
    const char* added;  // Konto|BLZ|IBAN|Institut|Lastschrift of a new connection, or "" when none is made
  } cases[] = {
      {"an IBAN written in groups", "", "", "DE89 3704 0044 0532 0130 00", byIban,
       "||DE89370400440532013000|Hausbank|-1|-1", ""},
      {"an IBAN in lower case", "", "", "de89370400440532013000", byIban, "||DE89370400440532013000|Hausbank|-1|-1",
       ""},
      {"an IBAN in lower case and groups", "", "", "de89 3704 0044 0532 0130 00", byIban,
       "||DE89370400440532013000|Hausbank|-1|-1", ""},
      {"the account number and bank code with an IBAN mistyped", "532013000", "37040044", "DE00 3704 0044 0532 0130 00",
       byIban, "532013000|37040044|DE89370400440532013000|Hausbank|-1|-1", ""},
      {"an account number with leading zeros, the order's without", "0532013000", "37040044", "", byAccount,
       "0532013000|37040044||Hausbank|-1|-1", ""},
      {"an account number with leading zeros, the order's IBAN holding it so", "0532013000", "37040044", "", byIban,
       "0532013000|37040044|DE89370400440532013000|Hausbank|-1|-1", ""},
      {"a bank code in groups", "532013000", "370 400 44", "", byAccount, "532013000|370 400 44||Hausbank|-1|-1", ""},
      {"an account number in groups with leading zeros, a bank code in groups, against the IBAN",
       "0532 0130 00", "370 400 44", "", byIban,
       "0532 0130 00|370 400 44|DE89370400440532013000|Hausbank|-1|-1", ""},
      {"another account", "202051", "12030000", "DE02 1203 0000 0000 2020 51", byIban,
       "202051|12030000|DE02 1203 0000 0000 2020 51|Hausbank|0|0",
       "532013000|37040044|DE89370400440532013000|Commerzbank (BIC)|-1"},
      {"another account number that differs only by zeros at its end", "5320130", "37040044", "", byAccount,
       "5320130|37040044||Hausbank|0|0", "532013000|37040044||Commerzbank Köln|-1"},
      {"another account number behind leading zeros", "05320130", "37040044", "", byIban,
       "05320130|37040044||Hausbank|0|0", "532013000|37040044|DE89370400440532013000|Commerzbank (BIC)|-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("DELETE FROM KHKBankverbindungenD"));
    // Mandates go as well, because every case reuses the ids 100, and a mandate left by the case
    // before would appear in mandates().
    erp.execute(QStringLiteral("DELETE FROM KHKSepaLsMandat"));
    erp.execute(QStringLiteral("DELETE FROM KHKSepaLsMandatVersion"));
    // The connection starts with its debit flags set and bank name "Hausbank", values the order
    // does not send, so both a lost flag and an overwritten name become visible.
    erp.execute(QStringLiteral("INSERT INTO KHKBankverbindungenD (Id, Mandant, Adresse, Konto, BLZ, IBAN, Institut, "
                               "Lastschrift, LastschriftStandard, Lastschriftkennzeichen) VALUES "
                               "(100, 1, 10, ?, ?, ?, 'Hausbank', -1, -1, '99')"),
                {Variant(text(c.konto)), Variant(text(c.blz)), Variant(text(c.iban))});
    erp.execute(QStringLiteral(
        "INSERT INTO KHKSepaLsMandat (Id, Mandant, BankverbindungID, AktivierungsStatus) VALUES (100, 1, 100, 2)"));
    // The stored number equals what "M-$DebNo$" expands to for customer 10001. For a matched
    // connection the import must recognise this mandate as the active one.
    erp.execute(QStringLiteral(
        "INSERT INTO KHKSepaLsMandatVersion (Id, Mandant, MandatId, MandatsNummer, Aktuell) VALUES (100, 1, 100, "
        "'M-10001', -1)"));
    const qsizetype before = journal().size();
    ASSERT_TRUE(import(c.order));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Konto, BLZ, IBAN, Institut, Lastschrift, LastschriftStandard FROM "
                                    "KHKBankverbindungenD WHERE Id = 100")),
              QStringList{text(c.kept)});
    // The highest id is the new connection's when one was added, and 100 otherwise. Its real value
    // is read here rather than assumed.
    const QString newest = valueOf(QStringLiteral("SELECT max(Id) FROM KHKBankverbindungenD"));
    if (!*c.added) {
      EXPECT_EQ(connections("Id"), QStringList{"100"});
      EXPECT_EQ(mandates(), QStringList{"100|M-10001|2"});
      // A memo would mean the mandate had been ended and noted, as happens when another mandate
      // replaces it.
      EXPECT_EQ(rowsOf(QStringLiteral("SELECT Memo FROM KHKSepaLsMandat")), QStringList{"NULL"});
      // The text is cut at its second comma, since the bank code and masked numbers behind it
      // differ from case to case.
      EXPECT_EQ(logSince(before).filter(QStringLiteral("Bankverbindung")).value(0).section(u',', 0, 1),
                QStringLiteral("log: Bankverbindung wurde aktualisiert, Kto:10001"));
      EXPECT_EQ(logSince(before).filter(QStringLiteral("SEPA-Mandat")),
                QStringList{"log: Vorhandenes aktives SEPA-Mandat M-10001 für Kunde 10001 gefunden, keine Änderung"});
    } else {
      EXPECT_EQ(connections("Id").size(), 2);
      EXPECT_EQ(rowsOf(QStringLiteral("SELECT Konto, BLZ, IBAN, Institut, Lastschrift FROM KHKBankverbindungenD "
                                      "WHERE Id <> 100")),
                QStringList{text(c.added)});
      // Both mandates bear the number M-10001, as the placeholder gives the same text for the same
      // customer. Only the connection id tells the ended one from the new one.
      EXPECT_EQ(mandates(), (QStringList{"100|M-10001|0", newest + QStringLiteral("|M-10001|2")}));
      EXPECT_EQ(logSince(before).filter(QStringLiteral("Bankverbindung")).value(0).section(u',', 0, 1),
                QStringLiteral("log: Neue Bankverbindung wurde angelegt, Kto:10001"));
    }
    EXPECT_EQ(logSince(before).filter(QStringLiteral("FEHLER")), QStringList());
  }
}

TEST_F(BankDetailsTest, DebitAndPaymentFlags) {
  // The code follows from the kind of debit: 04 for a debit, 05 for a direct debit, 99 for SEPA
  // type 1 or 2. Just the SEPA debit that takes effect creates a mandate, so the first case has
  // none although it also asks for one. Type 3 sets nothing on the new connection but still clears
  // the debit flag of the old one.
  const struct {
    const char* what;
    Elements order;
    const char* flags;     // Lastschrift|LastschriftStandard|Lastschriftkennzeichen|Zahlung of the new connection
    const char* previous;  // Lastschrift|Zahlung of the address's older connection afterwards
    int mandates;
  } cases[] = {
      {"a debit wins over the SEPA debit", {{text("DebBankDebit"), text("1")}, {text("DebBankSEPADebit"), text("1")}},
       "-1|-1|04|0", "0|-1", 0},
      {"a direct debit", {{text("DebBankDirectDebit"), text("1")}}, "-1|-1|05|0", "0|-1", 0},
      {"an unknown SEPA debit type still takes the debit from the others",
       {{text("DebBankSEPADebit"), text("3")}}, "0|0|NULL|0", "0|-1", 0},
      {"a payment connection", {{text("DebBankPayment"), text("1")}}, "0|0|NULL|-1", "-1|0", 0},
      {"a business SEPA debit", {{text("DebBankSEPADebit"), text("2")}}, "-1|-1|99|0", "0|-1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("DELETE FROM KHKBankverbindungenD"));
    erp.execute(QStringLiteral("DELETE FROM KHKSepaLsMandat"));
    // Connection 100 has another IBAN than the orders, so the import creates a second row, and it
    // starts with every flag set to show which ones are taken away.
    erp.execute(QStringLiteral(
        "INSERT INTO KHKBankverbindungenD (Id, Mandant, Adresse, IBAN, Lastschrift, LastschriftStandard, Zahlung, "
        "ZahlungStandard) VALUES (100, 1, 10, 'DE02120300000000202051', -1, -1, -1, -1)"));
    ASSERT_TRUE(import(with(c.order, "DebBankIBAN", kIban)));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Lastschrift, LastschriftStandard, Lastschriftkennzeichen, Zahlung FROM "
                                    "KHKBankverbindungenD WHERE Id <> 100")),
              QStringList{text(c.flags)});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Lastschrift, Zahlung FROM KHKBankverbindungenD WHERE Id = 100")),
              QStringList{text(c.previous)});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Lastschrifttyp FROM KHKSepaLsMandat")).size(), c.mandates);
  }
  // On an existing connection a SEPA debit leaves the other connections' debit flags alone.
  erp.execute(QStringLiteral("UPDATE KHKBankverbindungenD SET Lastschrift = -1 WHERE Id = 100"));
  // This builds on the last case of the loop, which left a connection for kIban. The same SEPA
  // type 2 cleared the flag of connection 100 there, when the connection was new; here it is an
  // update and the flag stays -1.
  ASSERT_TRUE(import(with(sepaOrder(kIban, "M-1"), "DebBankSEPADebit", "2")));
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Lastschrift FROM KHKBankverbindungenD WHERE Id = 100")), QStringList{"-1"});
}

TEST_F(BankDetailsTest, FailingBankDirectoryLeavesNoConnection) {
  // With the directory gone the bank name cannot be looked up. The import has to return false and
  // leave neither a connection nor a mandate behind, not a row without a bank name.
  erp.system().execute(QStringLiteral("DROP TABLE KHKLeitzahlen"));
  EXPECT_FALSE(import(sepaOrder(kIban, "M-1")));
  EXPECT_EQ(connections("Id"), QStringList());
  EXPECT_EQ(mandates(), QStringList());
  // Exactly one error line is expected, and the failure path masks the account number and IBAN
  // just as the success lines do.
  EXPECT_EQ(errorLines(), QStringList{"log: FEHLER: Anlage der Bankverbindung fehlgeschlagen, Kto: 10001, "
                                      "KontoNr: *****3000, IBAN: ******************3000"});
}

}  // namespace
}  // namespace zamo
