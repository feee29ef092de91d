/*
 * Tests gbCreateAccount, which writes a new KHKKontokorrent row from a template account and the
 * elements of an order. A test loads the order first, because the call takes no order argument,
 * then passes an address number, the new account number and a kind, 0 for a debtor or 1 for a
 * creditor. The row is read back through account() and compared, and the journal lines added since
 * a remembered position show the warnings and notices. On failure the call returns false and
 * leaves no row.
 */
#include "partners/account_creation.h"

#include <gtest/gtest.h>

#include <QMap>

#include "foundation/settings.h"
#include "partner_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;

class AccountCreationTest : public test::PartnerTest {
 protected:
  AccountCreationTest() { useFixtureTemplates(); }

  // Every column of an account of Mandant 1, by name.
  QMap<QString, QString> account(const QString& number) {
    QMap<QString, QString> columns;
    // SELECT * lets a whole row be compared, so a column the test does not name still takes part.
    // Mandant is fixed at 1, because another Mandant can hold the same account number.
    db::Recordset rs = erp.company().openRecordset(
        QStringLiteral("SELECT * FROM KHKKontokorrent WHERE Mandant = 1 AND Kto = ?"), {Variant(number)});
    // The end check stands in the loop condition, so a number without a row gives an empty map,
    // which FailuresWriteNoAccount relies on. The recordset is not moved on, so the values come
    // from its first row.
    for (int i = 0; !rs.isEOF() && i < rs.fields().count(); ++i) {
      // NULL is spelled out as text so that it stays distinct from an empty string.
      columns.insert(rs.field(i).name(), rs.value(i).isNull() ? QStringLiteral("NULL") : rs.value(i).toText());
    }
    return columns;
  }
};

// Without account elements the new account equals the template apart from its own columns.
TEST_F(AccountCreationTest, WithoutElementsTheTemplateIsCopied) {
  // Remembered before the order is loaded, so the empty log expected at the end covers loading as
  // well as creation.
  const qsizetype before = journal().size();
  loadOrder({{text("Country"), text("DE")}});
  ASSERT_TRUE(gbCreateAccount(13, QStringLiteral("10050"), 0));
  // The expectation starts as the full template row and is then overlaid, so a column that is not
  // in `own` must have been copied unchanged.
  QMap<QString, QString> expected = account(QStringLiteral("99990"));
  // These values are expected whatever the template holds. Kto, KtoTyp and Adresse repeat the
  // arguments 10050, 0 and 13.
  const QMap<QString, QString> own{{"Kto", "10050"},
                                   {"KtoTyp", "0"},
                                   {"Adresse", "13"},
                                   {"Matchcode", "Klein, Bremen"},
                                   {"Aktiv", "-1"},
                                   {"IstGesperrt", "0"},
                                   {"EUDreiecksgeschaeft", "0"},
                                   {"Besteuerung", "1"},
                                   {"Referenznummer", "NULL"},
                                   {"KundenSteuerNr", "NULL"},
                                   {"EUUStID", "NULL"},
                                   {"EULand", "NULL"},
                                   {"Rechnungsempfaenger", "NULL"},
                                   {"LetzterUmsatz", "NULL"}};
  // operator[] adds a key the template row lacks, so a misspelt column name in `own` makes the
  // comparison fail.
  for (auto it = own.begin(); it != own.end(); ++it) expected[it.key()] = it.value();
  EXPECT_EQ(account(QStringLiteral("10050")), expected);
  EXPECT_EQ(logSince(before), QStringList());
}

// Codes are cut to the column: RECHNUNGSKREIS becomes the ten characters RECHNUNGSK, and the tax
// number keeps its first twenty. Numbers take a point as decimal sign: 2500.50 is read back as
// 2500,5, while 1,5 ends at the comma and gives 1. For DebAktiv, 0 switches the account off; 1,
// false and nein give -1.
TEST_F(AccountCreationTest, ElementRules) {
  // Unknown codes end in one of two ways. Cost centres, cost objectives and the invoice debtor
  // become NULL with a warning; price lists, payment conditions and carriers end on a value such
  // as RE14 with no log line. A new group needs a description to be created: STAMMKUNDEN-NORD
  // alone gives WEB, with a description it gives STAMMKUNDE. Records of Mandant 2 count as
  // unknown.
  const struct {
    const char* what;
    Elements order;
    const char* column;
    const char* expected;
    // The list is compared whole and in order, so {} demands silence. The taxation cases depend on
    // country and VAT id: AT without an id gives 3, with one 2, and CH gives 5. A VAT id outside
    // the EU is stored but warned about; with no Country element the warning names an empty
    // country, hence its two spaces.
    QStringList log;
  } cases[] = {
      {"active 0", {{text("DebAktiv"), text("0")}}, "Aktiv", "0", {}},
      {"active 1", {{text("DebAktiv"), text("1")}}, "Aktiv", "-1", {}},
      {"active false", {{text("DebAktiv"), text("false")}}, "Aktiv", "-1", {}},
      {"active nein", {{text("DebAktiv"), text("nein")}}, "Aktiv", "-1", {}},
      {"reminder 0", {{text("DebReminder"), text("0")}}, "Mahnwesen", "0", {}},
      {"reminder 3", {{text("DebReminder"), text("3")}}, "Mahnwesen", "1", {}},
      {"currency", {{text("DebCurrency"), text("EURO")}}, "Wkz", "EUR", {}},
      {"credit limit 1,5", {{text("DebCreditLimit"), text("1,5")}}, "Kreditlimit", "1", {}},
      {"credit limit 2500.50", {{text("DebCreditLimit"), text("2500.50")}}, "Kreditlimit", "2500,5", {}},
      {"discount", {{text("DebDiscount"), text("3.5")}}, "Rabattsatz", "3,5", {}},
      {"cost centre", {{text("DebCostCentre"), text("2000")}}, "Kostenstelle", "2000", {}},
      {"missing cost centre",
       {{text("DebCostCentre"), text("9999")}},
       "Kostenstelle",
       "NULL",
       {"log: WARNUNG: Kostenstelle '9999' nicht gefunden, Angabe wurde übersprungen"}},
      {"cost centre of Mandant 2",
       {{text("DebCostCentre"), text("3000")}},
       "Kostenstelle",
       "NULL",
       {"log: WARNUNG: Kostenstelle '3000' nicht gefunden, Angabe wurde übersprungen"}},
      {"missing cost objective",
       {{text("DebCostObjective"), text("9999")}},
       "Kostentraeger",
       "NULL",
       {"log: WARNUNG: Kostenträger '9999' nicht gefunden, Angabe wurde übersprungen"}},
      {"price list by name", {{text("DebPricelist"), text("VK2")}}, "Preisliste", "2", {}},
      {"price list by id", {{text("DebPricelist"), text("2")}}, "Preisliste", "2", {}},
      {"price list missing", {{text("DebPricelist"), text("Aktion")}}, "Preisliste", "1", {}},
      {"price list of Mandant 2", {{text("DebPricelist"), text("3")}}, "Preisliste", "1", {}},
      {"gross prices", {{text("DebPriceIsGross"), text("1")}}, "Preiskennzeichen", "-1", {}},
      {"invoice group", {{text("DebInvoiceGroup"), text("RECHNUNGSKREIS")}}, "Rechnungskreis", "RECHNUNGSK", {}},
      {"reference", {{text("DebRefNo"), text(" R-1 ")}}, "Referenznummer", "R-1", {}},
      {"tax number",
       {{text("DebVatNo"), text("123/456/78901 Finanzamt")}},
       "KundenSteuerNr",
       "123/456/78901 Finanz",
       {}},
      {"payment condition", {{text("DebOLPayCond"), text("VK")}}, "Zahlungskond", "VK", {}},
      {"unknown payment condition", {{text("DebOLPayCond"), text("XX")}}, "Zahlungskond", "RE14", {}},
      {"carrier", {{text("DebCarrierCode"), text("UPS")}}, "Versand", "UPS", {}},
      {"unknown carrier", {{text("DebCarrierCode"), text("FEDEX")}}, "Versand", "DHL", {}},
      {"delivery condition", {{text("DebDeliveryCode"), text("UNFREI")}}, "Lieferbedingung", "UNFREI", {}},
      {"analysis flag", {{text("DebAnalysisFlag"), text("MESSE")}}, "Auswertungskennzeichen", "MESSE", {}},
      {"new analysis flag",
       {{text("DebAnalysisFlag"), text("NEU-KENNZEICHEN")}, {text("DebAnalysisFlagDescription"), text("Neu")}},
       "Auswertungskennzeichen",
       "NEU-KENNZE",
       {"log: Neues Auswertungskennzeichen Kontokorrent wurde angelegt: NEU-KENNZE"}},
      {"unknown analysis flag",
       {{text("DebAnalysisFlag"), text("UNBEKANNT")}},
       "Auswertungskennzeichen",
       "WEBSHOP",
       {}},
      {"customer group", {{text("DebGroup"), text("B2B")}}, "Gruppe", "B2B", {}},
      {"long group with description",
       {{text("DebGroup"), text("STAMMKUNDEN-NORD")}, {text("DebGroupDescription"), text("Stammkunden Nord")}},
       "Gruppe",
       "STAMMKUNDE",
       {"log: Neue Kundengruppe wurde angelegt: STAMMKUNDE"}},
      {"long group without description", {{text("DebGroup"), text("STAMMKUNDEN-NORD")}}, "Gruppe", "WEB", {}},
      {"group of Mandant 2", {{text("DebGroup"), text("FREMD")}}, "Gruppe", "WEB", {}},
      {"invoice debtor", {{text("DebInvoiceDebNo"), text("10002")}}, "Rechnungsempfaenger", "10002", {}},
      {"unknown invoice debtor",
       {{text("DebInvoiceDebNo"), text("99999")}},
       "Rechnungsempfaenger",
       "NULL",
       {"log: WARNUNG: Abw. Rechnungsempfänger '99999' nicht gefunden, Angabe wurde übersprungen"}},
      {"taxation given",
       {{text("DebTaxation"), text("2")}},
       "Besteuerung",
       "2",
       {"log: WARNUNG: manuelle Besteuerung für Kontokorrent-Satz angegeben: 2"}},
      {"EU without VAT id", {{text("Country"), text("AT")}}, "Besteuerung", "3", {}},
      {"EU with VAT id",
       {{text("Country"), text("AT")}, {text("EUUstID"), text("ATU12345678")}},
       "Besteuerung",
       "2",
       {}},
      {"EU country", {{text("Country"), text("AT")}, {text("EUUstID"), text("ATU12345678")}}, "EULand", "AT", {}},
      {"EU VAT id",
       {{text("Country"), text("AT")}, {text("EUUstID"), text("ATU12345678")}},
       "EUUStID",
       "ATU12345678",
       {}},
      {"GR", {{text("Country"), text("GR")}}, "EULand", "EL", {}},
      {"GR taxation", {{text("Country"), text("GR")}}, "Besteuerung", "3", {}},
      {"other country, template 5", {{text("Country"), text("CH")}}, "Besteuerung", "5", {}},
      {"VAT id outside the EU",
       {{text("Country"), text("CH")}, {text("EUUstID"), text("CHE-123")}},
       "EUUStID",
       "CHE-123",
       {"log: WARNUNG: CH ist kein EU-Land, dennoch wurde eine EUUstID: CHE-123 angegeben und importiert"}},
      {"no EU country outside the EU",
       {{text("Country"), text("CH")}, {text("EUUstID"), text("CHE-123")}},
       "EULand",
       "NULL",
       {"log: WARNUNG: CH ist kein EU-Land, dennoch wurde eine EUUstID: CHE-123 angegeben und importiert"}},
      {"VAT id without country",
       {{text("EUUstID"), text("X1")}},
       "EUUStID",
       "X1",
       {"log: WARNUNG:  ist kein EU-Land, dennoch wurde eine EUUstID: X1 angegeben und importiert"}},
      {"representative", {{text("Representative"), text("V03")}}, "Vertreter", "V03", {}},
      {"unknown representative", {{text("Representative"), text("V77")}}, "Vertreter", "V01", {}},
      {"representative by matchcode",
       {{text("Representative"), text("V77")}, {text("RepMatchcode"), text("Schulz")}},
       "Vertreter",
       "V03",
       {}},
      {"representative not created",
       {{text("RepMatchcode"), text("Neuer Vertreter")}},
       "Vertreter",
       "NULL",
       // The fixture's Mandant has no number format for representatives.
       {"log: WARNUNG: Vertreter-Neuanlage nicht möglich, Formatierung für Verterternummer nicht ermittelbar",
        "log: WARNUNG: Vertreter-Neuanlage 'Neuer Vertreter' fehlgeschlagen, Angabe wurde übersprungen"}},
  };
  // Each case creates its own account, 10100, 10101 and so on, so no case meets a number already
  // used.
  int number = 10100;
  for (const auto& c : cases) {
    // This local hides the fixture's account() method, which is why the check below calls it
    // through this->.
    const QString account = QString::number(number++);
    loadOrder(c.order);
    const qsizetype before = journal().size();
    ASSERT_TRUE(gbCreateAccount(13, account, 0)) << c.what;
    EXPECT_EQ(this->account(account).value(text(c.column)), text(c.expected)) << c.what;
    EXPECT_EQ(logSince(before), c.log) << c.what;
  }
}

// The representative created for the order goes into the account.
TEST_F(AccountCreationTest, ARepresentativeCreatedForTheOrder) {
  // This row supplies the number format that the fixture's Mandant lacks; without it the same
  // order ends in the two warnings of ElementRules. Preset V and the two-digit mask lead to
  // numbers such as V04.
  erp.execute(QStringLiteral("INSERT INTO KHKMandanten (Mandant, Eigenschaft, Wert) VALUES (1, 400, 'Mask:=##;Presets:=V')"));
  loadOrder({{text("RepMatchcode"), text("Neuer Vertreter")}});
  const qsizetype before = journal().size();
  ASSERT_TRUE(gbCreateAccount(13, QStringLiteral("10050"), 0));
  EXPECT_EQ(account(QStringLiteral("10050")).value(QStringLiteral("Vertreter")), QStringLiteral("V04"));
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Matchcode FROM KHKVertreter WHERE Mandant = 1 AND Vertreternummer = 'V04'")),
            QStringList{QStringLiteral("Neuer Vertreter")});
  EXPECT_EQ(logSince(before), QStringList{QStringLiteral("log: Neuer Vertreter angelegt: V04")});
}

// The order carries Deb and Kred elements side by side; kind 1 has to pick the Kred ones, so the
// tour is K1 and not D1.
TEST_F(AccountCreationTest, ACreditorAccount) {
  const qsizetype before = journal().size();
  loadOrder({{text("KredGroup"), text("GROSSHANDEL")},
             {text("KredGroupDescription"), text("Großhändler")},
             {text("KredInvoiceDebNo"), text("10002")},
             {text("DebTour"), text("D1")},
             {text("KredTour"), text("K1")},
             {text("RepMatchcode"), text("Schulz")},
             {text("Country"), text("FR")}});
  ASSERT_TRUE(gbCreateAccount(10, QStringLiteral("70050"), 1));
  const QMap<QString, QString> row = account(QStringLiteral("70050"));
  EXPECT_EQ(row.value(QStringLiteral("KtoArt")), QStringLiteral("K"));
  EXPECT_EQ(row.value(QStringLiteral("Gruppe")), QStringLiteral("GROSSHANDE"));
  EXPECT_EQ(row.value(QStringLiteral("Tour")), QStringLiteral("K1"));
  // KredInvoiceDebNo names an existing account, yet creation leaves the column NULL for a creditor
  // and logs no warning.
  EXPECT_EQ(row.value(QStringLiteral("Rechnungsempfaenger")), QStringLiteral("NULL"));
  // No Representative element is given, so V03 is found through the matchcode Schulz.
  EXPECT_EQ(row.value(QStringLiteral("Vertreter")), QStringLiteral("V03"));
  EXPECT_EQ(row.value(QStringLiteral("Mahnwesen")), QStringLiteral("0"));  // the creditor template's
  EXPECT_EQ(row.value(QStringLiteral("Besteuerung")), QStringLiteral("3"));
  // The order has no Matchcode element; this text goes with address 10, as "Klein, Bremen" goes
  // with address 13 in the first test.
  EXPECT_EQ(row.value(QStringLiteral("Matchcode")), text("Müller & Co. KG, München"));
  EXPECT_EQ(logSince(before), QStringList{QStringLiteral("log: Neue Lieferantengruppe wurde angelegt: GROSSHANDE")});
  EXPECT_EQ(rowsOf(QStringLiteral(
                "SELECT Bezeichnung FROM KHKGruppen WHERE Mandant = 1 AND Typ = 12 AND Gruppe = 'GROSSHANDE'")),
            QStringList{text("Großhändler")});
}

// Unlike the codes that are cut to fit, DebTour is not shortened: the twelve characters of
// TOUR-12345-X make the creation fail.
TEST_F(AccountCreationTest, FailuresWriteNoAccount) {
  const struct {
    const char* what;
    const char* templateNumber;
    Elements order;
  } cases[] = {
      {"no template", "12345", {}},
      {"a value in full too long for its column", "99990", {{text("DebTour"), text("TOUR-12345-X")}}},
      {"a number that is none", "99990", {{text("DebSummaryAccount"), text("viele")}}},
  };
  for (const auto& c : cases) {
    // Set in each pass, so the template number of the first case does not carry over to the next
    // ones.
    cfg.OLTemplateDebNo = text(c.templateNumber);
    loadOrder(c.order);
    EXPECT_FALSE(gbCreateAccount(13, QStringLiteral("10050"), 0)) << c.what;
    // The cases share account 10050, so a row left by one would also show in the next. The extra
    // parentheses keep the comma of the template arguments from splitting the macro argument.
    EXPECT_EQ(account(QStringLiteral("10050")), (QMap<QString, QString>())) << c.what;
  }
  EXPECT_EQ(errorLines(), QStringList());
}

}  // namespace
}  // namespace zamo
