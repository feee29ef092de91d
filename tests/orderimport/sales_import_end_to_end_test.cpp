// Order files through the already-imported check and the sales document import into the stand-in
// ERP, as the import run takes them: documents with their positions, numbers and log lines.
#include <gtest/gtest.h>

#include "articleimport/product_configurator.h"
#include "orderimport/sales_document_import.h"
#include "orderimport/shop_order_id.h"
#include "platform/officeline/test_hooks.h"
#include "sales_import_fixture.h"
#include "support/outside_modules.h"
#include "transfer/order_fields.h"

namespace zamo::test {
namespace {

class SalesImportEndToEndTest : public SalesImportTest {
 protected:
  SalesImportEndToEndTest() { cfg.OLPrintProcess = QStringLiteral("AUTO"); }

  // The import run's road through the selected order file: each order whose shop order id is
  // stored already is skipped, every other one imported for the account its DebNo names. One
  // outcome per order.
  QStringList importOrders() {
    // The body runs before XMLNextOrder() is asked for the first time, so an order must be loaded
    // and current when this method is called. A failed order only adds its outcome, and the loop
    // goes on with the next one.
    QStringList outcomes;
    do {
      // The stored id is the shop's prefix followed by the transaction number: SHOP1 and 8001 give
      // SHOP18001. The prefix is part of the id that is looked up and of every outcome text.
      const QString orderId = cfg.ShopID + gsXMLData(QStringLiteral("TransactionID"), true);
      switch (gbBelegIDVorhanden(orderId)) {
        case AlreadyImported::Yes:
          outcomes << orderId + QStringLiteral(" bereits importiert");
          break;
        // A lookup that failed is neither a yes nor a no. The order is not imported then, because
        // its document might exist already.
        case AlreadyImported::CheckFailed:
          outcomes << orderId + QStringLiteral(" nicht geprüft");
          break;
        case AlreadyImported::No: {
          // Read anew for each order and kept in a variable of its own, because
          // CreateVKBelegFromOrder() may change the account it is given; the prospect test shows
          // this.
          QString account = gsXMLData(QStringLiteral("DebNo"), true);
          outcomes << orderId + (CreateVKBelegFromOrder(account, false, false, true) ? QStringLiteral(" importiert")
                                                                                       : QStringLiteral(" fehlgeschlagen"));
        }
      }
    } while (XMLNextOrder());
    return outcomes;
  }

  QStringList importFile(const QString& name) {
    loadOrderFile(name);
    return importOrders();
  }

  // One line per document in the order of BelID, with the columns joined by "|". It reads
  // USER_ZAMOWebCommerceID, so call addShopOrderIdField() first; without that field the shop order
  // id is found in WebCommerceID instead.
  QStringList documents() {
    return queryRows(QStringLiteral("SELECT Belegjahr, Belegnummer, Belegkennzeichen, Belegstatus, A0Empfaenger, "
                                "Belegdatum, Matchcode, USER_ZAMOWebCommerceID, Nettobetrag, Steuerbetrag, Bruttobetrag "
                                "FROM KHKVKBelege ORDER BY BelID"));
  }
};

TEST_F(SalesImportEndToEndTest, OrdersOfKnownCustomersBecomeSavedDocumentsWithTheirPositions) {
  addShopOrderIdField();
  EXPECT_EQ(importFile(QStringLiteral("shop_orders.xml")),
            (QStringList{QStringLiteral("SHOP18001 importiert"), QStringLiteral("SHOP18002 importiert")}));
  EXPECT_EQ(errorLines(), QStringList());

  const QStringList lines = logLines();
  EXPECT_TRUE(lines.contains(
      QStringLiteral("Beleg wurde angelegt/gespeichert, Belegart: Web-Shop Bestellung (VPW), Belegnummer: 2026-10001")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Beleg wurde in den Stapel gedruckt, Belegnummer: 2026-10001")));
  EXPECT_TRUE(lines.contains(
      QStringLiteral("Beleg wurde angelegt/gespeichert, Belegart: Web-Shop Bestellung (VPW), Belegnummer: 2026-10002")));
  // The amounts follow from the positions checked below. Order 8001: 3 x 8,4 + 2 x 6,5 = 38,2 net;
  // 19 % on 25,2 and 7 % on 13 make 5,698, rounded to 5,7, so 43,9 gross. Order 8002: 12 x 7,9 =
  // 94,8 net, with 18,012 tax rounded to 18,01.
  EXPECT_EQ(documents(),
            (QStringList{
                QStringLiteral("2026|10001|VPW|0|10000|10.02.2026|Bestell-Nr: SHOP18001 (Shop:Webshop)|SHOP18001|"
                               "38,2|5,7|43,9"),
                QStringLiteral("2026|10002|VPW|0|10001|11.02.2026|Bestell-Nr: SHOP18002 (Shop:Webshop)|SHOP18002|"
                               "94,8|18,01|112,81"),
            }));
  // 12 mugs take the price from 10 pieces on.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT b.Belegnummer, p.Artikelnummer, p.Menge, p.Einzelpreis, p.Steuercode "
                                 "FROM KHKVKBelegePositionen p JOIN KHKVKBelege b ON b.BelID = p.BelID "
                                 "ORDER BY b.BelID, p.Position")),
            (QStringList{QStringLiteral("10001|100001|3|8,4|1"), QStringLiteral("10001|100002|2|6,5|2"),
                         QStringLiteral("10002|100001|12|7,9|1")}));
  EXPECT_EQ(rows(QStringLiteral("KHKVKVorgaenge")), 2);
  // The last order id is kept as the bare transaction number, without the SHOP1 prefix that the
  // documents carry.
  EXPECT_EQ(lastOrderId(), QStringLiteral("8002"));
}

TEST_F(SalesImportEndToEndTest, OrdersWithCompleteAddressesCarryThemIntoTheirDocuments) {
  addShopOrderIdField();
  cfg.SaveDeliveryAddress = true;
  cfg.TaxFromDeliveryAddress = true;
  cfg.TaxationWarning = 2;
  EXPECT_EQ(importFile(QStringLiteral("addressed_orders.xml")),
            (QStringList{QStringLiteral("SHOP18301 importiert"), QStringLiteral("SHOP18302 importiert"),
                         QStringLiteral("SHOP18303 importiert")}));
  EXPECT_EQ(errorLines(), QStringList());
  EXPECT_EQ(logLines().filter(QStringLiteral("WARNUNG")), QStringList());

  // One column list for both addresses: %1 becomes the prefix A0 or A1, so that %1Ort turns into
  // A0Ort and A1Ort. Each result row therefore holds the order id, eight invoice fields, eight
  // delivery fields and then the address number and the three taxation columns. Empty fields still
  // take their place between the separators.
  const QString address = QStringLiteral("%1Anrede, %1Name1, %1Name2, %1Zusatz, %1Strasse, %1PLZ, %1Ort, %1Land");
  EXPECT_EQ(queryRows(QStringLiteral("SELECT USER_ZAMOWebCommerceID, %1, %2, A1AdressNr, Besteuerung, EULand, EUUStID "
                                     "FROM KHKVKBelege ORDER BY BelID")
                          .arg(address.arg(QStringLiteral("A0")), address.arg(QStringLiteral("A1")))),
            (QStringList{
                // The stored address, and the new delivery address kept with the customer.
                QStringLiteral("SHOP18301|Frau|Anna Berger|||Lindenweg 4|50667|Köln|DE|"
                               "Herr|Jan Schneider|||Lindenweg 6|50667|Köln|DE|15|1||"),
                // The invoice address, and the stored delivery address the reference names.
                QStringLiteral("SHOP18302||Müller & Co. KG|Buchhaltung||Postfach 1200|80001|München|DE|"
                               "Firma|Müller & Co. KG|Warenannahme|Tor 3|Am Lager 1|85748|Garching|DE|12|1||"),
                // Delivered to Germany: domestic taxation, no EU fields.
                QStringLiteral("SHOP18303|Firma|Gasthof Alpenblick|Familie Huber||Dorfplatz 3|6020|Innsbruck|AT|"
                               "|Alpenblick Einkauf|||Grenzweg 1|83022|Rosenheim|DE|16|1||"),
            }));
  // Each customer has one delivery link, numbered from 0001 behind the account. The addresses are
  // the same numbers as A1AdressNr above: 15 and 16 for the first and third order, and 12 for the
  // second, which reuses a stored address.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Verweis, Adresse FROM KHKAdressenVerweise WHERE Kategorie = 41 ORDER BY Verweis")),
            (QStringList{QStringLiteral("10000.0001|15"), QStringLiteral("10001.0001|12"), QStringLiteral("10002.0001|16")}));
  EXPECT_TRUE(logLines().contains(QStringLiteral("Besteuerung nach Lieferanschrift gesetzt (Inland)")));

  // The customers order again to the same addresses: nothing is stored twice.
  erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
  EXPECT_EQ(importFile(QStringLiteral("addressed_orders.xml")).filter(QStringLiteral("importiert")).size(), 3);
  EXPECT_EQ(rows(QStringLiteral("KHKAdressen")), 16);
  // The same numbers as in the first run. An address stored a second time would show up here under
  // a new number and raise the address count above.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT A1AdressNr FROM KHKVKBelege ORDER BY BelID")),
            (QStringList{QStringLiteral("15"), QStringLiteral("12"), QStringLiteral("16")}));
}

TEST_F(SalesImportEndToEndTest, ANewYearStartsItsNumbersAgain) {
  // Uses up 10001 and 10002 in 2026. Only then does 10001 in 2027 prove that the numbers are
  // counted per year; a continuous count would give 10003.
  importFile(QStringLiteral("shop_orders.xml"));
  EXPECT_EQ(importFile(QStringLiteral("new_year_order.xml")), QStringList{QStringLiteral("SHOP18101 importiert")});
  // The log still holds the lines of the 2026 documents, so only those with a 2027 number are
  // compared.
  EXPECT_EQ(logLines().filter(QStringLiteral("Belegnummer: 2027")),
            (QStringList{
                QStringLiteral("Beleg wurde angelegt/gespeichert, Belegart: Web-Shop Bestellung (VPW), Belegnummer: 2027-10001"),
                QStringLiteral("Beleg wurde in den Stapel gedruckt, Belegnummer: 2027-10001")}));
}

TEST_F(SalesImportEndToEndTest, TheSameFileImportedTwiceGivesOneDocumentPerOrder) {
  // Covers both places where the shop order id can be stored: WebCommerceID without the user
  // field, USER_ZAMOWebCommerceID with it. The pass without the field must come first, because
  // nothing here takes the field away again once it is added.
  for (const bool userField : {false, true}) {
    SCOPED_TRACE(userField);
    // Removes the documents of the first pass, so that the second one also starts with no known
    // orders and ends with exactly two documents.
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
    if (userField) addShopOrderIdField();
    EXPECT_EQ(importFile(QStringLiteral("shop_orders.xml")),
              (QStringList{QStringLiteral("SHOP18001 importiert"), QStringLiteral("SHOP18002 importiert")}));
    EXPECT_EQ(importFile(QStringLiteral("shop_orders.xml")),
              (QStringList{QStringLiteral("SHOP18001 bereits importiert"), QStringLiteral("SHOP18002 bereits importiert")}));
    EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 2);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelege WHERE %1 = 'SHOP18001'")
                          .arg(userField ? QStringLiteral("USER_ZAMOWebCommerceID") : QStringLiteral("WebCommerceID"))),
              QStringLiteral("1"));
  }
}

TEST_F(SalesImportEndToEndTest, IdsWithWildcardsOrQuotesMatchOnlyThemselves) {
  const Elements head{{QStringLiteral("DebNo"), QStringLiteral("10000")}};
  const QList<Elements> positions{{{QStringLiteral("ArticleNo"), QStringLiteral("100002")},
                                   {QStringLiteral("Quantity"), QStringLiteral("1")}}};
  // The sequence matters, as each id is compared with those stored before it. ORD'1 is the
  // beginning of ORD'17, so a match on part of the id would wrongly find it. A% comes last
  // because, read as a pattern, it would match both A_1 and AB1. The repeated ORD'17 shows that an
  // id with a quote is also found again.
  const struct {
    QString transactionId;
    QString outcome;
  } orders[] = {
      {"A_1", "SHOP1A_1 importiert"},
      {"AB1", "SHOP1AB1 importiert"},
      {"ORD'17", "SHOP1ORD'17 importiert"},
      {"ORD'1", "SHOP1ORD'1 importiert"},
      {"ORD'17", "SHOP1ORD'17 bereits importiert"},
      {"A%", "SHOP1A% importiert"},
  };
  for (const auto& order : orders) {
    loadSalesOrder(order.transactionId, head, positions);
    EXPECT_EQ(importOrders(), QStringList{order.outcome});
  }
  // Six orders were offered and one was a repeat, which leaves five documents.
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 5);
}

TEST_F(SalesImportEndToEndTest, AProspectOrderBecomesAPreSalesDocumentOfTheAddress) {
  loadOrderFile(QStringLiteral("prospect_order.xml"));
  // The part behind the semicolon is the address number, expected below as A0Empfaenger 14. The
  // test calls CreateVKBelegFromOrder() itself, because importOrders() would take the account from
  // DebNo.
  QString account = QStringLiteral("Interessent;14");
  EXPECT_TRUE(CreateVKBelegFromOrder(account, false, false, true));
  // The account is passed by reference and comes back without the address number.
  EXPECT_EQ(account, QStringLiteral("Interessent"));
  EXPECT_TRUE(logLines().contains(QStringLiteral(
      "Beleg (Vorverkaufsbeleg als Interessent) wurde angelegt/gespeichert, Belegart: Angebot (VPA), Belegnummer: 2026-1")));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT b.A0Empfaenger, b.IstInteressent, b.A0Name1, p.Artikelnummer, p.AuspraegungID, "
                                 "p.Menge FROM KHKVKBelege b JOIN KHKVKBelegePositionen p ON p.BelID = b.BelID")),
            QStringList{QStringLiteral("14|-1|Jonas Schmidt|100010|2|5")});
}

// A representative the ERP knows goes into the document as it is; a new one is created with its
// address and link first.
TEST_F(SalesImportEndToEndTest, TheDocumentCarriesTheOrdersRepresentative) {
  addShopOrderIdField();
  cfg.OLTemplateDebNo = QStringLiteral("99990");  // the new address's gaps come from its template
  const QList<Elements> positions{{{QStringLiteral("ArticleNo"), QStringLiteral("100001")},
                                   {QStringLiteral("Quantity"), QStringLiteral("1")}}};
  // Only the matchcode is given, so the representative has to be found by it alone. The second
  // order's matchcode is unknown to the ERP and therefore brings name and address along.
  const Elements known{{QStringLiteral("DebNo"), QStringLiteral("10000")},
                       {QStringLiteral("RepMatchcode"), QStringLiteral("Wagner, München")}};
  const Elements newOne{{QStringLiteral("DebNo"), QStringLiteral("10000")},
                        {QStringLiteral("RepMatchcode"), QStringLiteral("Schmidt")},
                        {QStringLiteral("RepName1"), QStringLiteral("Jan Schmidt")},
                        {QStringLiteral("RepStreet"), QStringLiteral("Domstraße 3")},
                        {QStringLiteral("RepZIPCode"), QStringLiteral("50667")},
                        {QStringLiteral("RepCity"), QStringLiteral("Köln")}};
  loadSalesOrder(QStringLiteral("9001"), known, positions);
  EXPECT_EQ(importOrders(), QStringList{QStringLiteral("SHOP19001 importiert")});
  loadSalesOrder(QStringLiteral("9002"), newOne, positions);
  EXPECT_EQ(importOrders(), QStringList{QStringLiteral("SHOP19002 importiert")});

  EXPECT_EQ(queryRows(QStringLiteral("SELECT USER_ZAMOWebCommerceID, Vertreter FROM KHKVKBelege ORDER BY BelID")),
            (QStringList{QStringLiteral("SHOP19001|V00001"), QStringLiteral("SHOP19002|V00002")}));
  // Inner joins over representative, link and address: if the link or the address of the new
  // representative were not stored, V00002 would be absent from the result.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT v.Vertreternummer, v.Matchcode, a.Name1, a.LieferOrt FROM KHKVertreter v "
                                     "JOIN KHKAdressenVerweise l ON l.Verweis = v.Vertreternummer AND l.Kategorie = 42 "
                                     "JOIN KHKAdressen a ON a.Adresse = l.Adresse ORDER BY v.Vertreternummer")),
            (QStringList{QStringLiteral("V00001|Wagner, München|Thomas Wagner|München"),
                         QStringLiteral("V00002|Schmidt|Jan Schmidt|Köln")}));
  const QStringList lines = logLines();
  EXPECT_TRUE(lines.contains(QStringLiteral("Neuer Vertreter angelegt: V00002")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Neue Vertreter-Adresse angelegt für: Schmidt")));
  EXPECT_EQ(errorLines(), QStringList());
  EXPECT_EQ(lines.filter(QStringLiteral("WARNUNG")), QStringList());
}

TEST_F(SalesImportEndToEndTest, ARefusedSaveStoresNoPartOfTheDocument) {
  loadOrderFile(QStringLiteral("shop_orders.xml"));
  // Has to be set before the import starts. It refuses one save only: the first order runs into
  // it, while the second is stored normally.
  ol::injectFault(ol::FaultPoint::SaveDocument, ol::Fault::refusing({QStringLiteral("Sperre durch Benutzer Meier")}));
  EXPECT_EQ(importOrders(), (QStringList{QStringLiteral("SHOP18001 fehlgeschlagen"), QStringLiteral("SHOP18002 importiert")}));
  EXPECT_TRUE(errorLines().contains(QStringLiteral("log: FEHLER: Sperre durch Benutzer Meier")));
  EXPECT_TRUE(errorLines().contains(QStringLiteral("log: FEHLER: Beleg speichern fehlgeschlagen")));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT WebCommerceID FROM KHKVKBelege")), QStringList{QStringLiteral("SHOP18002")});
  // Order 8001 has two positions and 8002 has one, so a single row means that nothing of the
  // refused document was left behind. The count of KHKVKVorgaenge below shows the same for its
  // transaction record.
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelegePositionen")), 1);
  EXPECT_EQ(rows(QStringLiteral("KHKVKVorgaenge")), 1);
}

// A configurable position goes through the configurator module: the article it configures and
// the position it appends itself are stored with the document; a refusal fails the order, and
// nothing of it is stored.
TEST_F(SalesImportEndToEndTest, ConfiguratorPositionsAreStoredOrFailTheOrder) {
  addShopOrderIdField();
  // The settings pass the order's ArticleNo to the module as the parameter Artikelnummer. The
  // first order names no PKFunction and is expected to append its position, in line with the
  // default Anfuegen; the second asks for Ablehnen itself.
  installFakeConfigurator(QStringLiteral("[Default]\r\nBaustein=Anfuegen\r\n[Parameters]\r\n"
                                         "PKParXMLNodeName1=ArticleNo\r\nPKParName1=Artikelnummer\r\n"));
  const Elements head{{QStringLiteral("DebNo"), QStringLiteral("10000")}};
  loadSalesOrder(QStringLiteral("9001"), head,
                 {{{QStringLiteral("ArticleNo"), QStringLiteral("SCHRANK-1")}, {QStringLiteral("Quantity"), QStringLiteral("2")},
                   {QStringLiteral("PKExecute"), QStringLiteral("1")}},
                  {{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("Quantity"), QStringLiteral("1")}}});
  EXPECT_EQ(importOrders(), QStringList{QStringLiteral("SHOP19001 importiert")});
  EXPECT_TRUE(logLines().contains(QStringLiteral("PK: Artikel-Position wurde durch PK an Beleg angefügt")));
  // SCHRANK-1 appears once although the module appended it itself, so the import must not add the
  // position again. The ordinary article keeps its place behind it.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT p.Artikelnummer, p.Menge FROM KHKVKBelegePositionen p ORDER BY p.Position")),
            (QStringList{QStringLiteral("SCHRANK-1|2"), QStringLiteral("100001|1")}));
  resetProductConfigurator();

  loadSalesOrder(QStringLiteral("9002"), head,
                 {{{QStringLiteral("ArticleNo"), QStringLiteral("SCHRANK-2")}, {QStringLiteral("Quantity"), QStringLiteral("1")},
                   {QStringLiteral("PKExecute"), QStringLiteral("1")}, {QStringLiteral("PKFunction"), QStringLiteral("Ablehnen")}}});
  EXPECT_EQ(importOrders(), QStringList{QStringLiteral("SHOP19002 fehlgeschlagen")});
  EXPECT_TRUE(logLines().contains(QStringLiteral("FEHLER: PK: Konfiguration abgelehnt: SCHRANK-2")));
  EXPECT_TRUE(logLines().contains(
      QStringLiteral("FEHLER: Artikelanlage über Produktkonfigurator, Artikelanlage fehlgeschlagen: SCHRANK-2")));
  // The one document is that of the first order, so the refused order left none.
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 1);
  // The text given to rows() may carry a condition after the table name, which here narrows the
  // count to the refused article.
  EXPECT_EQ(rows(QStringLiteral("KHKArtikel WHERE Artikelnummer = 'SCHRANK-2'")), 0);
}

}  // namespace
}  // namespace zamo::test
