/*
 * Tests gbUpdateAccount, which writes the elements of the loaded order into an account that
 * already exists. The tests load an order, pass an account number and a kind, 0 for the Deb
 * elements or 1 for the Kred elements, and then check the row and the journal. Columns for which
 * the order has no element keep their values. A successful update adds a closing journal line even
 * if no column changed; a failed one returns false and leaves row and log as they were.
 */
#include "partners/account_update.h"

#include <gtest/gtest.h>

#include "partner_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;

// The first fifty characters of both strings are equal, so the pair shows that a Matchcode is cut
// at fifty.
constexpr const char* kSixtyCharacters = "Matchcode-1234567890123456789012345678901234567890-123456789";
constexpr const char* kFiftyCharacters = "Matchcode-1234567890123456789012345678901234567890";

class AccountUpdateTest : public test::PartnerTest {
 protected:
  // Gives the whole row as one string, columns joined by |, so two calls can show that nothing
  // changed. The number is put into the SQL text itself and must not hold an apostrophe.
  QString row(const QString& number) {
    const QStringList rows =
        rowsOf(QStringLiteral("SELECT * FROM KHKKontokorrent WHERE Mandant = 1 AND Kto = '%1'").arg(number));
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first();
  }
  QString column(const QString& number, const char* name) {
    return rowsOf(QStringLiteral("SELECT %1 FROM KHKKontokorrent WHERE Mandant = 1 AND Kto = '%2'")
                      .arg(QLatin1String(name), number))
        .value(0, QStringLiteral("<no row>"));
  }
};

TEST_F(AccountUpdateTest, UpdatesAKnownCustomerFromTheOrder) {
  loadOrder({{text("Matchcode"), text("Müller & Co. KG, München-Nord")},
             {text("DebTour"), text("T5")},
             {text("DebPricelist"), text("VK2")},
             {text("DebReminder"), text("2")},
             {text("DebCostCentre"), text("2000")},
             {text("DebCreditLimit"), text("750.25")},
             {text("DebAnalysisFlag"), text("MESSE")},
             {text("DebGroup"), text("WEB")},
             {text("Representative"), text("V03")},
             {text("EUUstID"), text("FR123")},
             {text("Country"), text("FR")},
             {text("DebAktiv"), text("0")}});
  const qsizetype before = journal().size();
  ASSERT_TRUE(gbUpdateAccount(QStringLiteral("10001"), 0));
  // KtoArt, KtoTyp, Adresse, Zahlungskond and Versand have no element in the order and are
  // selected to show that they stay. VK2 is stored as the list number 2, and 750.25 is read back
  // as 750,25.
  EXPECT_EQ(rowsOf(QStringLiteral(
                "SELECT Kto, KtoArt, KtoTyp, Adresse, Matchcode, Tour, Preisliste, Mahnwesen, Kostenstelle, "
                "Kreditlimit, Auswertungskennzeichen, Gruppe, Vertreter, EUUStID, EULand, Aktiv, "
                "Zahlungskond, Versand FROM KHKKontokorrent WHERE Mandant = 1 AND Kto = '10001'")),
            QStringList{text(
                "10001|D|0|10|Müller & Co. KG, München-Nord|T5|2|2|2000|750,25|MESSE|WEB|V03|FR123|FR|0|RE14|DHL")});
  EXPECT_EQ(logSince(before),
            QStringList{QStringLiteral("log: Adressenupdate XML, Kontokorrentdaten wurden aktualisiert: 10001")});
  // Mandant 2's account of the same number stays.
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Tour FROM KHKKontokorrent WHERE Mandant = 2 AND Kto = '10001'")),
            QStringList{QStringLiteral("NULL")});
}

// Name1 and DebUnbekannt change no account column; both are passed over, and the call still counts
// as a success with its journal line.
TEST_F(AccountUpdateTest, AnOrderWithoutElementsLeavesTheRow) {
  const QString before = row(QStringLiteral("10001"));
  loadOrder({{text("Name1"), text("Müller & Co. KG")}, {text("DebUnbekannt"), text("x")}});
  EXPECT_TRUE(gbUpdateAccount(QStringLiteral("10001"), 0));
  EXPECT_EQ(row(QStringLiteral("10001")), before);
  EXPECT_EQ(linesWith(QStringLiteral("Kontokorrentdaten wurden aktualisiert: 10001")).size(), 1);
}

// The rules differ from those of gbCreateAccount. DebAktiv switches an account on with 1 or -1,
// while true, ja and 2 leave it at 0. An unknown cost centre keeps the stored value instead of
// ending as NULL: 9999 leaves 1000. #EMPTY# has no special meaning, so Tour takes it as plain text
// and the price list lookup warns about it. A VAT id outside the EU is stored with no warning, and
// CH leaves EULand at AT.
TEST_F(AccountUpdateTest, ElementRules) {
  const struct {
    const char* what;
    // Gives the checked column a known start, since the cases share account 10001 and an earlier
    // case may have changed it. With Vertreter set to V01, for example, V01 after the update means
    // that the unknown V77 was passed over.
    const char* before;  // SET clause applied to account 10001 first
    Elements order;
    const char* column;
    const char* expected;
    QStringList log;
  } cases[] = {
      {"active 0", "Aktiv = -1", {{text("DebAktiv"), text("0")}}, "Aktiv", "0", {}},
      {"active 1", "Aktiv = 0", {{text("DebAktiv"), text("1")}}, "Aktiv", "-1", {}},
      {"active -1", "Aktiv = 0", {{text("DebAktiv"), text("-1")}}, "Aktiv", "-1", {}},
      {"active true", "Aktiv = 0", {{text("DebAktiv"), text("true")}}, "Aktiv", "0", {}},
      {"active ja", "Aktiv = 0", {{text("DebAktiv"), text("ja")}}, "Aktiv", "0", {}},
      {"active 2", "Aktiv = 0", {{text("DebAktiv"), text("2")}}, "Aktiv", "0", {}},
      {"clear marker is text", "Tour = 'T9'", {{text("DebTour"), text("#EMPTY#")}}, "Tour", "#EMPTY#", {}},
      {"clear marker as price list",
       "Preisliste = 1",
       {{text("DebPricelist"), text("#EMPTY#")}},
       "Preisliste",
       "1",
       {"log: WARNUNG: Preisliste '#EMPTY#' nicht gefunden, Angabe wurde übersprungen"}},
      {"reminder 5", "Mahnwesen = 1", {{text("DebReminder"), text("5")}}, "Mahnwesen", "1", {}},
      {"missing cost centre",
       "Kostenstelle = '1000'",
       {{text("DebCostCentre"), text("9999")}},
       "Kostenstelle",
       "1000",
       {"log: WARNUNG: Kostenstelle '9999' nicht gefunden, Angabe wurde übersprungen"}},
      {"unknown invoice debtor",
       "Rechnungsempfaenger = NULL",
       {{text("DebInvoiceDebNo"), text("99999")}},
       "Rechnungsempfaenger",
       "NULL",
       {"log: WARNUNG: Abw. Rechnungsempfänger '99999' nicht gefunden, Angabe wurde übersprungen"}},
      {"invoice debtor",
       "Rechnungsempfaenger = NULL",
       {{text("DebInvoiceDebNo"), text("10002")}},
       "Rechnungsempfaenger",
       "10002",
       {}},
      {"unknown payment condition",
       "Zahlungskond = 'RE14'",
       {{text("DebOLPayCond"), text("XX")}},
       "Zahlungskond",
       "RE14",
       {}},
      {"unknown representative", "Vertreter = 'V01'", {{text("Representative"), text("V77")}}, "Vertreter", "V01", {}},
      {"representative not created",
       "Vertreter = 'V01'",
       {{text("RepMatchcode"), text("Neu")}},
       "Vertreter",
       "V01",
       // The fixture's Mandant has no number format for representatives.
       {"log: WARNUNG: Vertreter-Neuanlage nicht möglich, Formatierung für Verterternummer nicht ermittelbar",
        "log: WARNUNG: Vertreter-Neuanlage 'Neu' fehlgeschlagen, Angabe wurde übersprungen"}},
      {"GR", "EULand = 'AT'", {{text("Country"), text("GR")}}, "EULand", "EL", {}},
      {"other country", "EULand = 'AT'", {{text("Country"), text("CH")}}, "EULand", "AT", {}},
      {"VAT id outside the EU",
       "EUUStID = NULL",
       {{text("Country"), text("CH")}, {text("EUUstID"), text("CHE-123")}},
       "EUUStID",
       "CHE-123",
       {}},
      {"long matchcode",
       "Matchcode = 'alt'",
       {{text("Matchcode"), text(kSixtyCharacters)}},
       "Matchcode",
       kFiftyCharacters,
       {}},
      {"new customer group",
       "Gruppe = 'B2B'",
       {{text("DebGroup"), text("NEUGRUPPE-12")}, {text("DebGroupDescription"), text("Neu")}},
       "Gruppe",
       "NEUGRUPPE-",
       {"log: Neue Deb-gruppe wurde angelegt: NEUGRUPPE-"}},
  };
  for (const auto& c : cases) {
    erp.execute(
        QStringLiteral("UPDATE KHKKontokorrent SET %1 WHERE Mandant = 1 AND Kto = '10001'").arg(text(c.before)));
    loadOrder(c.order);
    const qsizetype before = journal().size();
    ASSERT_TRUE(gbUpdateAccount(QStringLiteral("10001"), 0)) << c.what;
    EXPECT_EQ(column(QStringLiteral("10001"), c.column), text(c.expected)) << c.what;
    // The closing line of a successful update comes after the warnings and notices of the case.
    QStringList expectedLog = c.log;
    expectedLog << QStringLiteral("log: Adressenupdate XML, Kontokorrentdaten wurden aktualisiert: 10001");
    EXPECT_EQ(logSince(before), expectedLog) << c.what;
  }
}

// A creditor reads the Kred elements and an invoice debtor, not the representative. The account
// is found by its number alone, so a debtor account can be updated from the Kred elements.
TEST_F(AccountUpdateTest, CreditorElements) {
  // KredTour and DebTour are both present, so K1 in the row shows which set was read.
  // Representative is given too, and Vertreter has to stay NULL.
  loadOrder({{text("KredInvoiceDebNo"), text("10002")},
             {text("Representative"), text("V03")},
             {text("KredGroup"), text("GROSSHANDEL")},
             {text("KredGroupDescription"), text("Großhandel")},
             {text("KredTour"), text("K1")},
             {text("DebTour"), text("D1")}});
  const qsizetype before = journal().size();
  ASSERT_TRUE(gbUpdateAccount(QStringLiteral("70001"), 1));
  // KredInvoiceDebNo reaches the row here, unlike in gbCreateAccount, where a creditor's column
  // stays NULL.
  EXPECT_EQ(rowsOf(QStringLiteral(
                "SELECT Rechnungsempfaenger, Vertreter, Gruppe, Tour FROM KHKKontokorrent WHERE Kto = '70001'")),
            QStringList{QStringLiteral("10002|NULL|GROSSHANDE|K1")});
  EXPECT_EQ(logSince(before),
            (QStringList{QStringLiteral("log: Neue Kred-gruppe wurde angelegt: GROSSHANDE"),
                         QStringLiteral("log: Adressenupdate XML, Kontokorrentdaten wurden aktualisiert: 70001")}));

  // The same order is applied to a debtor account. The kind chooses the elements to read and does
  // not alter KtoArt, which stays D.
  ASSERT_TRUE(gbUpdateAccount(QStringLiteral("10001"), 1));
  EXPECT_EQ(column(QStringLiteral("10001"), "Tour"), QStringLiteral("K1"));
  EXPECT_EQ(column(QStringLiteral("10001"), "KtoArt"), QStringLiteral("D"));
}

TEST_F(AccountUpdateTest, NoAccountOrAFailureChangesNothing) {
  loadOrder({{text("DebTour"), text("T5")}});
  const qsizetype before = journal().size();
  EXPECT_FALSE(gbUpdateAccount(QStringLiteral("55555"), 0));
  EXPECT_EQ(logSince(before), QStringList());

  // A value in full too long for its column.
  const QString stored = row(QStringLiteral("10001"));
  // R-1 would fit, but TOUR-12345-X is twelve characters long and too wide for Tour. The update
  // has to be refused as a whole, so comparing the full row shows that R-1 was not written alone.
  loadOrder({{text("DebTour"), text("TOUR-12345-X")}, {text("DebRefNo"), text("R-1")}});
  EXPECT_FALSE(gbUpdateAccount(QStringLiteral("10001"), 0));
  EXPECT_EQ(row(QStringLiteral("10001")), stored);
  EXPECT_EQ(logSince(before), QStringList());
}

}  // namespace
}  // namespace zamo
