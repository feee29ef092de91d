/*
 * Checks which taxation, EU country and VAT id an order leaves in a sales document, and what the
 * log, the trace and a warning mail say about it. The rules themselves are tested on an unsaved
 * document built by taxed(); the warning about a differing taxation needs a complete import
 * through importLines(), because it is written after the save. Settings in cfg stay in force from
 * one order to the next, so the loops that vary a setting assign it before each order.
 */
#include "orderimport/sales_taxation.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "erp/erp_state.h"
#include "orderimport/document_addresses.h"
#include "orderimport/sales_document_import.h"
#include "platform/officeline/document.h"
#include "sales_import_fixture.h"
#include "support/smtp_peer.h"

namespace zamo::test {
namespace {

// The demo company: Mandant in DE; AT, BE, EL, ES, FR, IT, NL and PL have delivery thresholds.
// Customer 10000 is domestic (1), 10002 in AT with VAT id ATU12345678 (2); the template for other
// countries, 99992, has the taxation 5.

const Elements kOtherDelivery{{QStringLiteral("DAName1"), QStringLiteral("Paul Berger")},
                              {QStringLiteral("DAStreet"), QStringLiteral("Am Markt 2")},
                              {QStringLiteral("DAZIPCode"), QStringLiteral("53111")},
                              {QStringLiteral("DACity"), QStringLiteral("Bonn")}};

// kOtherDelivery and further elements.
Elements otherDelivery(const Elements& more) { return kOtherDelivery + more; }

class SalesTaxationTest : public SalesImportTest {
 protected:
  // Names the template for other countries; its taxation 5 is what the delivery to CH is expected
  // to get.
  SalesTaxationTest() { cfg.OLTemplateDebNoOther = QStringLiteral("99992"); }

  // A document of the account with its addresses and taxation set from the order.
  std::shared_ptr<ol::Document> taxed(const Elements& order, const QString& account, bool& deliveryAddressTaxation) {
    // An ASSERT that fails in there leaves only the loader, not this method, so a bad order shows
    // up as further failures below.
    loadSalesOrder(QStringLiteral("7001"), order);
    auto document = std::make_shared<ol::Document>();
    EXPECT_TRUE(document->initialize(oMandant, ol::kSalesDocument));
    // The account comes first because it supplies the values that stay where the order is silent,
    // such as the VAT id ATU12345678 of customer 10002. The addresses follow before the taxation,
    // which compares the delivery address with the main one in the document.
    EXPECT_TRUE(document->setAccount(account));
    SetBelegAddresses(*document);
    // Starting from true makes the cases that expect false meaningful: they pass only if the step
    // really writes the flag.
    deliveryAddressTaxation = true;  // the step clears it where the order names no taxation
    SetBelegTaxation(*document, deliveryAddressTaxation);
    return document;
  }

  // Imports the order (one saved position) for customer 10000 and returns the log lines it wrote.
  QStringList importLines(const Elements& order) {
    loadSalesOrder(QStringLiteral("7001"), order,
                   {{{QStringLiteral("ArticleNo"), QStringLiteral("100002")}, {QStringLiteral("Quantity"), QStringLiteral("1")}}});
    // Taken after loading, so only lines of the import itself are returned.
    const qsizetype before = logLines().size();
    QString account = QStringLiteral("10000");
    // The import must succeed in each test that uses this, also where the taxation differs or the
    // warning mail is refused.
    EXPECT_TRUE(CreateVKBelegFromOrder(account, false, false, false));
    return logLines().mid(before);
  }

  // Called once the peer has been started, since the server setting is the peer's own address.
  void configureMail(const SmtpPeer& peer) {
    cfg.LOGEMailAddressSender = QStringLiteral("zamo@shop.test");
    cfg.LOGEMailAddressReceiver = QStringLiteral("admin@shop.test");
    cfg.LOGEMailSMTPServer = peer.address();
  }
};

TEST_F(SalesTaxationTest, TheOrderTheDeliveryAddressOrTheShopDecideTheTaxation) {
  const QString manual = QStringLiteral("WARNUNG: manuelle Besteuerung für Beleg angegeben: ");
  // The order's own Taxation goes before the delivery address: with the setting on and Taxation 1,
  // only the manual line is logged. The EUCountryExternal and EUUstIDExternal elements override
  // the EU fields even then, each with a warning.
  const struct {
    QString name;
    Elements order;
    QString account;
    bool taxFromDeliveryAddress;
    // As the log lines name them, 1 is domestic, 2 EU with VAT id, 3 EU without VAT id and 5 a
    // third country. Customer 10000 with delivery to GR and no DAEUUstID gets 3. For customer
    // 10002 a delivery to AT without DAEUUstID also gives 3, although the account's VAT id stays
    // in the document.
    int taxation;
    // A delivery address in GR is stored as EL, the code under which the delivery thresholds list
    // Greece; a manual taxation keeps GR as the order wrote it.
    QString euCountry;
    QString euVatId;
    // What the step reports back, not the setting above. It is true for a manual taxation too, and
    // false where the account's taxation stays, even if the VAT id changes from ATU12345678 to
    // ATU777.
    bool fromDeliveryAddress;
    // Compared as a whole, so an empty list means that nothing may be logged.
    QStringList lines;
  } cases[] = {
      {"manual EU taxation outside the EU",
       {{"Taxation", "2"}, {"Country", "CH"}, {"EUUstID", "CHE-123"}}, "10000", false, 2, "", "", true,
       {manual + "2",
        "WARNUNG: EU-Besteuerung angegeben: 2, jedoch ist das Land CH kein EU-Land (Eintrag Lieferschwellen nicht "
        "vorhanden), EU-Land in Beleg wurde leer gesetzt",
        "WARNUNG: EUUstID angegeben: CHE-123, jedoch ist das Land CH kein EU-Land (Eintrag Lieferschwellen nicht "
        "vorhanden), EUUstID in Beleg wurde leer gesetzt"}},
      {"manual 3 in the EU empties the VAT id",
       {{"Taxation", "3"}, {"Country", "AT"}, {"EUUstID", "ATU999"}}, "10000", false, 3, "AT", "", true, {manual + "3"}},
      {"manual 2 in the EU, GR as the order spells it",
       {{"Taxation", "2"}, {"Country", "GR"}, {"EUUstID", "EL123"}}, "10000", false, 2, "GR", "EL123", true, {manual + "2"}},
      {"manual 2 without VAT id keeps the account's",
       {{"Taxation", "2"}, {"Country", "AT"}}, "10002", false, 2, "AT", "ATU12345678", true, {manual + "2"}},
      {"manual domestic taxation with an EU country",
       {{"Taxation", "1"}, {"Country", "AT"}}, "10002", true, 1, "AT", "ATU12345678", true, {manual + "1"}},
      {"delivery to Greece",
       otherDelivery({{"DACountry", "GR"}}), "10000", true, 3, "EL", "", true,
       {"Besteuerung nach Lieferanschrift gesetzt (EU ohne USt-IdNr.)"}},
      {"delivery to Greece, TaxFromDeliveryAddress off",
       otherDelivery({{"DACountry", "GR"}}), "10000", false, 1, "", "", false, {}},
      {"forced check with equal addresses",
       {{"ForceDATaxationCheck", "1"}, {"DACountry", "AT"}, {"DAEUUstID", "ATU777"}}, "10000", true, 2, "AT", "ATU777",
       true, {"Besteuerung nach Lieferanschrift gesetzt (EU mit USt-IdNr.)"}},
      {"a flag that is no Boolean forces nothing, the addresses still differ",
       otherDelivery({{"ForceDATaxationCheck", "ja"}, {"DACountry", "FR"}}), "10000", true, 3, "FR", "", true,
       {"Besteuerung nach Lieferanschrift gesetzt (EU ohne USt-IdNr.)"}},
      {"delivery outside the EU",
       otherDelivery({{"DACountry", "CH"}}), "10002", true, 5, "", "", true,
       {"Besteuerung nach Lieferanschrift gesetzt (Drittland)"}},
      {"delivery to the Mandant's country",
       otherDelivery({{"DACountry", "DE"}}), "10002", true, 1, "", "", true,
       {"Besteuerung nach Lieferanschrift gesetzt (Inland)"}},
      {"the same taxation is not set again, the EU fields follow",
       otherDelivery({{"DACountry", "AT"}, {"DAEUUstID", "ATU777"}}), "10002", true, 2, "AT", "ATU777", false, {}},
      {"without DAEUUstID the account's VAT id stays",
       otherDelivery({{"DACountry", "AT"}}), "10002", true, 3, "AT", "ATU12345678", true,
       {"Besteuerung nach Lieferanschrift gesetzt (EU ohne USt-IdNr.)"}},
      {"the shop's EU fields win",
       {{"Taxation", "1"}, {"Country", "DE"}, {"EUCountryExternal", "IT"}, {"EUUstIDExternal", "IT999"}}, "10000", false,
       1, "IT", "IT999", true,
       {manual + "1", "WARNUNG: EULand explizit gesetzt/übersteuert durch <EUCountryExternal> : IT",
        "WARNUNG: EUUstID explizit gesetzt/übersteuert durch <EUUstIDExternal> : IT999"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    cfg.TaxFromDeliveryAddress = c.taxFromDeliveryAddress;
    // Taken before the order is loaded, so loading, account and addresses must not log anything
    // either.
    const qsizetype before = logLines().size();
    bool fromDeliveryAddress = false;
    const auto document = taxed(c.order, c.account, fromDeliveryAddress);
    EXPECT_EQ(document->head().taxation, c.taxation);
    EXPECT_EQ(document->head().euCountry, c.euCountry);
    EXPECT_EQ(document->head().euVatId, c.euVatId);
    EXPECT_EQ(fromDeliveryAddress, c.fromDeliveryAddress);
    EXPECT_EQ(logLines().mid(before), c.lines);
  }
  // Covers all cases at once: an EU country or VAT id that does not fit is a warning and never an
  // error line.
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(SalesTaxationTest, TheDeliveryAddressBranchTracesItsDecision) {
  bool fromDeliveryAddress = false;
  qsizetype before = journal().size();
  // An order without delivery elements leaves the delivery address equal to the main one, so the
  // check ends with the customer's taxation kept.
  taxed({}, QStringLiteral("10000"), fromDeliveryAddress);
  EXPECT_EQ(journal().mid(before).filter(QRegularExpression(QStringLiteral("^trace: Lieferadresse"))),
            (QStringList{QStringLiteral("trace: Lieferadresse abweichend prüfen"),
                         QStringLiteral("trace: Lieferadresse ist nicht abweichend, Besteuerung bleibt erhalten aus "
                                        "Kundenstamm")}));
  // A new mark, so the lines of the first order are not found again.
  before = journal().size();
  // Differs in name, street and town but names no DACountry; the trace shows that this is enough
  // to go on to the check by delivery address.
  taxed(kOtherDelivery, QStringLiteral("10000"), fromDeliveryAddress);
  EXPECT_EQ(journal().mid(before).filter(QRegularExpression(QStringLiteral("^trace: Lieferadresse"))),
            (QStringList{QStringLiteral("trace: Lieferadresse abweichend prüfen"),
                         QStringLiteral("trace: Lieferadresse ist abweichend, Besteuerung nach Lieferanschrift prüfen")}));
}

TEST_F(SalesTaxationTest, AnyOfSevenAddressFieldsMakesTheDeliveryAddressDifferent) {
  loadSalesOrder(QStringLiteral("7001"), {});
  ol::Document document;
  ASSERT_TRUE(document.initialize(oMandant, ol::kSalesDocument));
  ASSERT_TRUE(document.setAccount(QStringLiteral("10000")));
  // The starting point for the table: with no delivery element in the order the addresses count as
  // equal.
  EXPECT_FALSE(IsDeliveryAddressDifferent(document));
  // Members are named by pointer so that one loop can change a different field each time. The
  // title is the counter-example: a change there alone does not make the address different.
  const struct {
    QString ol::DocumentAddress::*field;
    bool different;
  } fields[] = {
      {&ol::DocumentAddress::title, false},  {&ol::DocumentAddress::name1, true},
      {&ol::DocumentAddress::name2, true},   {&ol::DocumentAddress::name3, true},
      {&ol::DocumentAddress::street, true},  {&ol::DocumentAddress::zipCode, true},
      {&ol::DocumentAddress::city, true},    {&ol::DocumentAddress::country, true},
  };
  for (const auto& f : fields) {
    ol::DocumentAddress& delivery = document.head().deliveryAddress;
    // Copied afresh in each round, so that only the field under test differs and no earlier change
    // is carried along.
    delivery = document.head().mainAddress;
    // Appending also changes a field that is empty, so the test does not depend on which address
    // lines the customer has filled.
    delivery.*f.field += QStringLiteral("x");
    EXPECT_EQ(IsDeliveryAddressDifferent(document), f.different) << (delivery.*f.field).toStdString();
  }
  // Letter case counts.
  document.head().deliveryAddress = document.head().mainAddress;
  // The other fields have just been copied back, so the city alone decides the result.
  document.head().deliveryAddress.city = QStringLiteral("KÖLN");
  EXPECT_TRUE(IsDeliveryAddressDifferent(document));
}

TEST_F(SalesTaxationTest, ADifferentTaxationOfTheOrderIsWarnedAndMailed) {
  addShopOrderIdField();
  SmtpPeer peer;
  // The last argument lists the recipient the peer turns down; the second import uses it to get a
  // failed mail from a server that is otherwise working.
  ASSERT_TRUE(peer.start({SmtpPeer::Tls::None, QString(), QString(), {QStringLiteral("refused@shop.test")}}))
      << peer.error().toStdString();
  configureMail(peer);
  // A customer name that holds an IBAN never leaves in readable form.
  erp.execute(QStringLiteral("UPDATE KHKAdressen SET Name1 = 'Berger DE89370400440532013000' WHERE Adresse = 7"));
  // Customer 10000 is domestic, while Country AT without a VAT id would give EU without VAT id.
  // The same text stands in the log warning and at the end of the mail.
  const QString comparison =
      QStringLiteral("Besteuerung Kundenstamm/Beleg: Inland , Besteuerung Shop-Beleg-Daten: EU ohne USt-IdNr.");
  const QString warning = QStringLiteral("WARNUNG: Besteuerung abweichend (") + comparison + u')';

  // With 2 the difference is both logged and mailed.
  cfg.TaxationWarning = 2;
  QStringList lines = importLines({{QStringLiteral("Country"), QStringLiteral("AT")}});
  // After the save, before the document's own line.
  EXPECT_EQ(lines.mid(0, 3), (QStringList{warning, QStringLiteral("EMail mit Warnung 'Besteuerung abweichend' wurde gesendet"),
                                          QStringLiteral("Beleg wurde angelegt/gespeichert, Belegart: "
                                                         "Web-Shop Bestellung (VPW), Belegnummer: 2026-10001")}));
  // Stops here if no mail came, because the next line reads the first one.
  ASSERT_EQ(peer.mails().size(), 1);
  const ReceivedMail mail = peer.mails().at(0);
  EXPECT_EQ(mail.subject, QStringLiteral("ZAMO Warnung: Besteuerung abweichend"));
  ASSERT_FALSE(mail.parts.isEmpty());
  // The account number inside the customer's name is starred except for its last four characters,
  // while the name before it stays readable. trimmed() drops the line end after the last line.
  EXPECT_EQ(QString::fromLatin1(mail.parts.at(0).payload).trimmed(),
            QStringLiteral("Shop-Bestellnummer: 7001\r\nBelegnummer: 2026-10001\r\n"
                           "Kunde: 10000 - Berger ******************3000\r\n") +
                comparison);

  // A refused mail is an error line of its own.
  cfg.LOGEMailAddressReceiver = QStringLiteral("refused@shop.test");
  lines = importLines({{QStringLiteral("Country"), QStringLiteral("AT")}});
  // Still only the mail of the first import, so the refused one was not delivered.
  EXPECT_EQ(peer.mails().size(), 1);
  // Matches only up to "Status:", as the text after it depends on the mail server's answer.
  EXPECT_EQ(lines.filter(QStringLiteral("FEHLER: EMail mit Warnung 'Besteuerung abweichend' konnte nicht gesendet werden, "
                                        "Status:"))
                .size(),
            1);

  // 1 warns without mail; 0 and other values do not check.
  const struct {
    int setting;
    QStringList warnings;
  } settings[] = {{1, {warning}}, {0, {}}, {3, {}}};
  for (const auto& s : settings) {
    SCOPED_TRACE(s.setting);
    cfg.TaxationWarning = static_cast<std::int16_t>(s.setting);
    // Goes back to a recipient the peer accepts; otherwise a missing mail could come from the
    // refusal instead of the setting.
    cfg.LOGEMailAddressReceiver = QStringLiteral("admin@shop.test");
    lines = importLines({{QStringLiteral("Country"), QStringLiteral("AT")}});
    // The lines about the mail contain the same words, so exactly one match for setting 1 also
    // shows that no mail was reported.
    EXPECT_EQ(lines.filter(QStringLiteral("Besteuerung abweichend")), s.warnings);
    EXPECT_EQ(peer.mails().size(), 1);
  }
}

TEST_F(SalesTaxationTest, NoWarningWhereTheTaxationsAgreeOrTheDeliveryAddressDecided) {
  addShopOrderIdField();
  // The value 1 is enough to get a warning if there were one, and needs no mail server.
  cfg.TaxationWarning = 1;
  cfg.TaxFromDeliveryAddress = true;
  // No Country at all, a Country that agrees with the domestic customer, and a delivery address
  // that decides the taxation itself.
  const Elements cases[] = {
      {},
      {{QStringLiteral("Country"), QStringLiteral("DE")}},
      // The delivery address sets 3 where the order's Country would give 1.
      otherDelivery({{QStringLiteral("DACountry"), QStringLiteral("AT")}}),
  };
  for (const Elements& order : cases) {
    const QStringList lines = importLines(order);
    EXPECT_EQ(lines.filter(QStringLiteral("Besteuerung abweichend")), QStringList());
  }
  // Sorted by descending id, so this reads the document of the last case. It has 3 and AT, which
  // proves that the delivery address took effect and that the warning was not absent merely
  // because everything stayed domestic.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Besteuerung || '/' || EULand FROM KHKVKBelege ORDER BY BelID DESC")),
            QStringLiteral("3/AT"));
}

}  // namespace
}  // namespace zamo::test
