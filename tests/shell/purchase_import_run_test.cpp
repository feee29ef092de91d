// Purchase orders through the import run on the demo company: the supplier found or created, the
// purchase document stored with its prices and discounts, the same files again skipped, a goods
// receipt taking over the positions of its purchase order, and an order with an unknown article.
#include <gtest/gtest.h>

#include "import_run_fixture.h"
#include "shell/import_run.h"
#include "support/scripted_shop.h"

namespace zamo {
namespace {

using test::Elements;
using test::TestOrder;

QString u8(const char* text) { return QString::fromUtf8(text); }

// A list as one text, one entry a line, so that a failure shows it readably.
std::string text(const QStringList& list) { return list.join(u'\n').toStdString(); }

class PurchaseImportRunTest : public test::ImportRunTest {
 protected:
  void SetUp() override {
    test::ImportRunTest::SetUp();
    configure({u8("SellOrderImport|OLPrintProcess=AUTO")});
    // The purchase confirmations go to the scripted shop, which takes each.
    ASSERT_TRUE(shop.start({test::ShopStep{}})) << shop.error().toStdString();
    cfg.XMLHTTPStatusChange = shop.url(u8("/ek?o=$ORDERNR$"));
  }

  // What the shop was sent, in order.
  QStringList confirmations() const {
    QStringList paths;
    for (const test::ShopRequest& request : shop.requests()) paths << request.path;
    return paths;
  }

  QStringList documents() {
    return queryRows(u8("SELECT Belegkennzeichen, Belegnummer, Belegstatus, A0Empfaenger, A0Name1, USER_ZAMOWebCommerceID, "
                        "Nettobetrag, Steuerbetrag, Bruttobetrag FROM KHKEKBelege ORDER BY BelID"));
  }

  QStringList queryRows(const QString& sql) {
    QStringList out;
    db::Recordset rs = erp.company().openRecordset(sql);
    for (; !rs.isEOF(); rs.moveNext()) {
      QStringList columns;
      for (int i = 0; i < rs.fields().count(); ++i) columns << (rs.value(i).isNull() ? QString() : rs.value(i).toText());
      out << columns.join(u'|');
    }
    return out;
  }

  QStringList runLines(const QStringList& fragments) const {
    QStringList picked;
    for (const QString& line : logLines()) {
      for (const QString& fragment : fragments) {
        if (line.contains(fragment)) {
          picked << line;
          break;
        }
      }
    }
    return picked;
  }

  test::ScriptedShop shop;
};

// A purchase order of the known supplier (with a net price, a gross price, an article found by the
// supplier's order number and two document discounts), one of a new supplier, and the goods
// receipt of the first, which takes its positions over; all of them skipped the second time.
TEST_F(PurchaseImportRunTest, PurchaseOrdersAndTheirGoodsReceiptAreImportedOnce) {
  const TestOrder known{u8("E-1"),
                        {{u8("DocType"), u8("EBE")},
                         {u8("KredNo"), u8("70000")},
                         {u8("OrderDate"), u8("03.02.2026")},
                         {u8("Discount1"), u8("2.5")},
                         {u8("DiscountAbsolut2"), u8("5.00")},
                         {u8("DiscountText2"), u8("Aktion")}},
                        {{{u8("LineNo"), u8("1")}, {u8("ArticleNo"), u8("100001")}, {u8("Quantity"), u8("100")},
                          {u8("Price"), u8("2.00")}},
                         {{u8("LineNo"), u8("2")}, {u8("ArticleNo"), u8("PW-TEE-250")}, {u8("Supplier"), u8("70000")},
                          {u8("SupplierArticleNo"), u8("PW-TEE-250")}, {u8("Quantity"), u8("20")},
                          {u8("Price"), u8("3.57")}, {u8("PriceIsGross"), u8("1")}}}};
  const TestOrder newSupplier{u8("E-2"),
                              {{u8("DocType"), u8("EBE")},
                               {u8("OrderDate"), u8("04.02.2026")},
                               {u8("Name1"), u8("Glaswerk Süd GmbH")},
                               {u8("Street"), u8("Hüttenweg 5")},
                               {u8("ZIPCode"), u8("94227")},
                               {u8("City"), u8("Zwiesel")},
                               {u8("Country"), u8("DE")}},
                              {{{u8("ArticleNo"), u8("100001")}, {u8("Quantity"), u8("10")}, {u8("Price"), u8("2.05")}}}};
  const TestOrder receipt{u8("E-3"),
                          {{u8("DocType"), u8("EWE")},
                           {u8("KredNo"), u8("70000")},
                           {u8("OrderDate"), u8("10.02.2026")},
                           {u8("RefTransactionID"), u8("SHOP1E-1")}},
                          {{{u8("LineNo"), u8("1")}, {u8("ArticleNo"), u8("100001")}, {u8("Quantity"), u8("60")}},
                           {{u8("LineNo"), u8("2")}, {u8("ArticleNo"), u8("100002")}, {u8("Quantity"), u8("20")}}}};
  auto writeFiles = [&] {
    writeOrderFile(u8("01_orders.xml"), {known, newSupplier});
    writeOrderFile(u8("02_receipt.xml"), {receipt});
  };

  writeFiles();
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(journal().filter(u8("FEHLER")), QStringList());
  EXPECT_EQ(text(runLines({u8("EK-Beleg wurde"), u8("EK-Vorgang"), u8("Artikelnummer '"), u8("verarbeitet OK")})),
            text(QStringList{
                u8("Artikelnummer '100002' über EAN-Nummer/Hersteller-Nr/Lieferanten-Nr/Produktnummer gefunden "
                   "(Orginal-Angabe in XML-Datei war: 'PW-TEE-250'"),
                u8("EK-Beleg wurde angelegt/gespeichert, Belegart: Bestellung (EBE), Belegnummer: 2026-70001"),
                u8("EK-Beleg wurde in den Stapel gedruckt, Belegnummer: 2026-70001"),
                u8("XML-Beleg (EK-Beleg) verarbeitet OK, Bestell-Nr: SHOP1E-1"),
                u8("EK-Beleg wurde angelegt/gespeichert, Belegart: Bestellung (EBE), Belegnummer: 2026-70002"),
                u8("EK-Beleg wurde in den Stapel gedruckt, Belegnummer: 2026-70002"),
                u8("XML-Beleg (EK-Beleg) verarbeitet OK, Bestell-Nr: SHOP1E-2"),
                u8("EK-Vorgang gefunden zu angegebener Referenz-Bestellnummer: (SHOP1)SHOP1E-1, Vorgang: 1"),
                u8("EK-Beleg wurde angelegt/gespeichert, Belegart: Wareneingang (EWE), Belegnummer: 2026-80001"),
                // The demo company prints no goods receipts.
                u8("WARNUNG: EK-Beleg wurde nicht gedruckt, Belegnummer: 2026-80001"),
                u8("XML-Beleg (EK-Beleg) verarbeitet OK, Bestell-Nr: SHOP1E-3"),
            }));
  const QString newAccount = queryRows(u8("SELECT Kto FROM KHKKontokorrent WHERE KtoArt = 'K' AND Kto NOT IN "
                                          "('70000', '89990')"))
                                 .join(u' ');
  EXPECT_EQ(newAccount, u8("70001"));
  // 100 mugs at 2.00 (19 %) and 20 packs of tea at 3.57 gross, 3.3364 net (7 %): 266.73; 2.5 % off
  // (6.67), then 5.00 off, shared among the tax codes: 191.25 and 63.81 taxed 36.34 and 4.47.
  EXPECT_EQ(text(documents()), text(QStringList{u8("EBE|70001|0|70000|Papier Werke GmbH|SHOP1E-1|255,06|40,81|295,87"),
                                                u8("EBE|70002|0|70001|Glaswerk Süd GmbH|SHOP1E-2|20,5|3,9|24,4"),
                                                u8("EWE|80001|0|70000|Papier Werke GmbH|SHOP1E-3|186,73|27,47|214,2")}));
  EXPECT_EQ(text(queryRows(u8("SELECT Rabatt1, RabattBetrag1, RabattIstBetrag1, Rabatt2, RabattBetrag2, RabattIstBetrag2, "
                         "RabattText2 FROM KHKEKBelege WHERE BelID = 1"))),
            u8("2,5|6,67|0|0|5|-1|Aktion").toStdString());
  // The goods receipt holds the order's positions with their prices and the quantities received.
  EXPECT_EQ(text(queryRows(u8("SELECT b.Belegkennzeichen, p.Position, p.Artikelnummer, p.Menge, p.Einzelpreis, p.VorPosID "
                         "FROM KHKEKBelegePositionen p JOIN KHKEKBelege b ON b.BelID = p.BelID ORDER BY p.BelID, p.Position"))),
            text(QStringList{u8("EBE|1|100001|100|2|1"), u8("EBE|2|100002|20|3,3364|2"), u8("EBE|1|100001|10|2,05|3"),
                         u8("EWE|1|100001|60|2|1"), u8("EWE|2|100002|20|3,3364|2")}));
  EXPECT_EQ(text(queryRows(u8("SELECT VorID, Artikelnummer, Bestellt, Geliefert FROM KHKEKVorgaengePositionen ORDER BY VorPosID"))),
            text(QStringList{u8("1|100001|100|60"), u8("1|100002|20|20"), u8("2|100001|10|0")}));
  const QStringList confirmed{u8("/ek?o=E%2D1"), u8("/ek?o=E%2D2"), u8("/ek?o=E%2D3")};
  EXPECT_EQ(confirmations(), confirmed);

  writeFiles();
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(runLines({u8("übersprungen")}).mid(0, 3),
            (QStringList{u8("XML-Beleg (EK-Beleg) übersprungen, wurde bereits verarbeitet, ID-Nr: SHOP1E-1"),
                         u8("XML-Beleg (EK-Beleg) übersprungen, wurde bereits verarbeitet, ID-Nr: SHOP1E-2"),
                         u8("XML-Beleg (EK-Beleg) übersprungen, wurde bereits verarbeitet, ID-Nr: SHOP1E-3")}));
  EXPECT_EQ(documents().size(), 3);
  // Orders imported before are confirmed again.
  EXPECT_EQ(confirmations(), confirmed + confirmed);
  EXPECT_EQ(filesIn(u8("archive/ERRORS")), QStringList());
}

// An article the ERP does not know: without ParkOnError the order fails and its file goes to
// "ERRORS"; with it the document is parked with a text naming the article, and the order counts.
TEST_F(PurchaseImportRunTest, AnUnknownArticleFailsTheOrderOrParksIt) {
  for (const bool park : {false, true}) {
    SCOPED_TRACE(park ? "ParkOnError" : "no ParkOnError");
    configure({u8("SellOrderImport|ParkOnError=") + (park ? u'1' : u'0')});
    const QString id = park ? u8("E-11") : u8("E-10");
    const QString file = id + u8(".xml");
    writeOrderFile(file, {{id,
                           {{u8("DocType"), u8("EBE")}, {u8("KredNo"), u8("70000")}},
                           {{{u8("ArticleNo"), u8("100001")}, {u8("Quantity"), u8("5")}},
                            {{u8("ArticleNo"), u8("NO-SUCH")}, {u8("Quantity"), u8("2")}, {u8("Price"), u8("9.90")}}}}});
    const qsizetype before = logLines().size();
    EXPECT_TRUE(gbImport());
    const QStringList lines = logLines().mid(before);
    if (park) {
      EXPECT_TRUE(lines.contains(u8("WARNUNG: Beleg-Positionen konnten nicht korrekt angefügt werden, Beleg wird geparkt")));
      EXPECT_TRUE(lines.contains(u8("XML-Beleg (EK-Beleg) verarbeitet OK, Bestell-Nr: SHOP1E-11")));
      EXPECT_TRUE(filesIn(u8("archive")).contains(file));
      EXPECT_EQ(text(queryRows(u8("SELECT b.Belegstatus, p.Positionsart, p.Langtext FROM KHKEKBelege b JOIN "
                                  "KHKEKBelegePositionen p ON p.BelID = b.BelID WHERE b.USER_ZAMOWebCommerceID = 'SHOP1E-11' "
                                  "ORDER BY p.Position"))),
                text(QStringList{u8("1|1|Spülmaschinenfester Becher aus Steingut."),
                             u8("1|3|Fehlerhafte oder fehlende Artikelnummer: NO-SUCH\r\nMenge:2\r\nPreis:9.90")}));
    } else {
      EXPECT_TRUE(lines.contains(u8("FEHLER: EK-Belegpositionen Artikel setzen, evtl. Artikelnummer nicht vorhanden: NO-SUCH")));
      EXPECT_TRUE(lines.contains(u8("FEHLER: Beleganlage Fehlgeschlagen, Bestell-Nr: SHOP1E-10")));
      EXPECT_TRUE(filesIn(u8("archive/ERRORS")).contains(file));
      EXPECT_EQ(documents(), QStringList());
    }
  }
}

}  // namespace
}  // namespace zamo
