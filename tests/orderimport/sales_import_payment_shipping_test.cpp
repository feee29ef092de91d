// Orders with head data, discounts, payment data and shipping costs through the sales document
// import into the stand-in ERP: what the stored documents hold, and what the log never shows.
#include <gtest/gtest.h>

#include "orderimport/sales_document_import.h"
#include "sales_import_fixture.h"
#include "transfer/order_fields.h"

namespace zamo::test {
namespace {

class SalesImportPaymentShippingTest : public SalesImportTest {
 protected:
  // Imports every order of the file for the account its DebNo names; one outcome per order.
  QStringList importFile(const QString& name) {
    loadOrderFile(name);
    QStringList outcomes;
    do {
      QString account = gsXMLData(QStringLiteral("DebNo"), true);
      outcomes << gsXMLData(QStringLiteral("TransactionID"), true) +
                      (CreateVKBelegFromOrder(account, false, false, true) ? QStringLiteral(" importiert")
                                                                           : QStringLiteral(" fehlgeschlagen"));
    } while (XMLNextOrder());
    return outcomes;
  }
};

TEST_F(SalesImportPaymentShippingTest, HeadDataPaymentAndChargesReachTheStoredDocuments) {
  addShopOrderIdField();
  EXPECT_EQ(importFile(QStringLiteral("payment_and_shipping.xml")),
            (QStringList{QStringLiteral("8101 importiert"), QStringLiteral("8102 importiert"),
                         QStringLiteral("8103 fehlgeschlagen")}));
  EXPECT_EQ(errorLines(), QStringList{QStringLiteral(
                              "log: FEHLER: Belegverarbeitung, -2147220503-Zahlungskonditionen-Eintrag 1: Nettotage "
                              "'1;14 Tage' ist keine gültige Tagesangabe")});
  EXPECT_EQ(journal().filter(QStringLiteral("WARNUNG")), QStringList());

  // 8101: 38.20 in positions less 10 % (25.20 at 19 % and 13.00 at 7 % become 22.68 and 11.70);
  // shipping 4.90 and 5.95 cash on delivery (5.00 net) at 19 % without discount.
  // 8102: 94.80 less 5.00, shipping 9.90, all at 19 %.
  EXPECT_EQ(queryRows(QStringLiteral(
                "SELECT USER_ZAMOWebCommerceID, Versand, Lieferbedingung, Kostenstelle, Zahlungskond, Referenztext, "
                "Kopftext, Rabatt1, RabattText1, RabattBetrag1, RabattBetrag2, RabattIstBetrag2, A0Ansprechpartner, "
                "A2Empfaenger, A2Name1, Nettobetrag, Steuerbetrag, Bruttobetrag FROM KHKVKBelege ORDER BY BelID")),
            (QStringList{
                QStringLiteral("SHOP18101|UPS|UNFREI|2000|KK|Ihre Bestellung 8101|Danke für Ihre Bestellung!\r\n"
                               "Vielen Dank für Ihre Bestellung in unserem Webshop.|10|Neukundenrabatt|3,82|0|0|0|||"
                               "44,28|7,01|51,29"),
                QStringLiteral("SHOP18102|UPS|FH|1000|RE30S||Vielen Dank für Ihre Bestellung in unserem Webshop.|0||0|5|-1|1|"
                               "10000|Anna Berger|99,7|18,94|118,64"),
            }));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT b.Belegnummer, z.Zeile, z.Aktiv, z.Zahlungskond, z.Nettotage, "
                                     "z.Skontotage, z.Skonto, z.Valuta, z.FaelligNetto, z.FaelligSkonto, "
                                     "z.KKGesellschaft, z.KKNummer, z.KKGueltigkeit, z.KKInhaber, z.KKGenehmigung "
                                     "FROM KHKVKBelegeZKD z JOIN KHKVKBelege b ON b.BelID = z.BelID "
                                     "ORDER BY b.BelID, z.Zeile")),
            (QStringList{
                QStringLiteral("10001|1|-1|KK|1;0|1;0|0|10.02.2026|10.02.2026||VISA|4111 1111 1111 1111|1227|"
                               "Anna Berger|123456"),
                QStringLiteral("10002|1|-1|RE30S|1;14|1;7|3|20.02.2026|06.03.2026|27.02.2026|||0||"),
            }));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT b.Belegnummer, z.Lfdnr, z.Zuschlagsart, z.Nettobetrag, z.Steuercode, "
                                     "z.Erloeskonto, z.Steuerbetrag, z.Betrag FROM KHKVKBelegeZuschlaege z "
                                     "JOIN KHKVKBelege b ON b.BelID = z.BelID ORDER BY b.BelID, z.Zeile")),
            (QStringList{QStringLiteral("10001|1|Versandkosten|4,9|1|8400|0,93|4,9"),
                         QStringLiteral("10001|2|Nachnahmegebühr|5|1|8400|0,95|5"),
                         QStringLiteral("10002|1|Expressversand|9,9|1|8400|1,88|9,9")}));

  // The card number is stored as the ERP keeps it, and shown nowhere.
  const QString log = journal().join(u'\n');
  EXPECT_FALSE(log.contains(QStringLiteral("4111"))) << log.toStdString();
}

}  // namespace
}  // namespace zamo::test
