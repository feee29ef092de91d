// Update orders of purchase documents (DocType "EKUPDATE"): the columns they name are written into
// the head of the purchase document the reference finds, never into a sales document.
#include <gtest/gtest.h>

#include "orderimport/document_update.h"
#include "purchase_import_fixture.h"

namespace zamo::test {
namespace {

class PurchaseDocumentUpdateTest : public PurchaseImportTest {
 protected:
  void SetUp() override {
    PurchaseImportTest::SetUp();
    // As after the start-up scripts: both document heads keep the shop order id in the user field.
    ASSERT_TRUE(gbAddWebCommerceIDField(false));
    ASSERT_TRUE(gbAddWebCommerceIDField(true));
    // The purchase order E-900, imported before; the type gives it a head text.
    loadPurchaseOrder(QStringLiteral("E-900"), {{QStringLiteral("OrderDate"), QStringLiteral("10.02.2026")}},
                      {{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("Quantity"), QStringLiteral("6")}}});
    ASSERT_TRUE(importPurchase());
    m_purchaseId = purchaseColumn(QStringLiteral("E-900"), QStringLiteral("BelID"));
    // A sales document of the same BelID that carries the same shop order id, and one that only a
    // sales reference names.
    erp.execute(QStringLiteral("INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, "
                               "A0Empfaenger, USER_ZAMOWebCommerceID, Referenztext, Kopftext, Memo) VALUES "
                               "(1, %1, 2026, 1, 'VPW', '10000', 'SHOP1E-900', 'Verkauf', 'Kopf VK', 'Memo VK'), "
                               "(1, %2, 2026, 2, 'VPW', '10000', 'SHOP1A-5', 'Verkauf', 'Kopf VK', 'Memo VK')")
                    .arg(m_purchaseId)
                    .arg(m_purchaseId.toInt() + 1));
    erp.execute(QStringLiteral("INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, %1, 50), (1, %2, 51)")
                    .arg(m_purchaseId)
                    .arg(m_purchaseId.toInt() + 1));
    m_salesBefore = salesHeads();
  }

  // Loads the update order U-1 (DocType EKUPDATE) naming `reference`, with these head elements.
  void loadUpdate(const QString& reference, Elements head) {
    head.prepend({QStringLiteral("DocType"), QStringLiteral("EKUPDATE")});
    head.append({QStringLiteral("RefTransactionID"), reference});
    loadPurchaseOrder(QStringLiteral("U-1"), head);
  }

  QStringList salesHeads() {
    return queryRows(QStringLiteral("SELECT BelID, Referenztext, Kopftext, Memo, IsNull(Liefertermin, 'NULL'), "
                                    "Belegstatus FROM KHKVKBelege ORDER BY BelID"));
  }

  QString m_purchaseId;
  QStringList m_salesBefore;
};

TEST_F(PurchaseDocumentUpdateTest, ColumnModeWritesThePurchaseHead) {
  ASSERT_EQ(purchaseColumn(QStringLiteral("E-900"), QStringLiteral("Kopftext")),
            QStringLiteral("Wir bestellen zu den vereinbarten Bedingungen:"));
  loadUpdate(QStringLiteral("SHOP1E-900"), {{QStringLiteral("UpdateField1"), QStringLiteral("Referenztext")},
                                            // Longer than a sales head's reference text may be.
                                            {QStringLiteral("UpdateValue1"), QStringLiteral("Auftragsbestätigung AB 2026-117")},
                                            {QStringLiteral("UpdateField2"), QStringLiteral("Liefertermin")},
                                            {QStringLiteral("UpdateValue2"), QStringLiteral("31.03.2026")},
                                            {QStringLiteral("UpdateField3"), QStringLiteral("Kopftext")},
                                            {QStringLiteral("UpdateValue3"), QStringLiteral("#EMPTY#")},
                                            {QStringLiteral("UpdateField4"), QStringLiteral("Belegstatus")},
                                            {QStringLiteral("UpdateValue4"), QStringLiteral("2")},
                                            {QStringLiteral("UpdateField5"), QStringLiteral("Zessionar")},
                                            {QStringLiteral("UpdateValue5"), QStringLiteral("SHOP2E-1")}});
  const qsizetype before = logLines().size();
  EXPECT_TRUE(UpdateBelegFromOrder(true));
  EXPECT_EQ(logLines().mid(before),
            (QStringList{
                QStringLiteral("Beleg Update/Aktualisierung OK, Feld Nr.1 'Referenztext' wurde mit dem Wert "
                               "'Auftragsbestätigung AB 2026-117' aktualisiert"),
                QStringLiteral("Beleg Update/Aktualisierung OK, Datums-Feld Nr.2 'Liefertermin' wurde mit dem Wert "
                               "'31.03.2026' aktualisiert"),
                QStringLiteral("Beleg Update/Aktualisierung OK, Feld Nr.3 'Kopftext' wurde mit dem Wert '' aktualisiert"),
                QStringLiteral("FEHLER: Beleg Update/Aktualisierung, Feld Nr.4 - nur Textfelder oder Datumsfelder können "
                               "aktualisiert werden"),
                QStringLiteral("FEHLER: Beleg Update/Aktualisierung, Feld Nr.5 'Zessionar' - Schlüssel-, Empfänger-, "
                               "Benutzer- und Shop-Bestellnummer-Felder können nicht aktualisiert werden")}));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Referenztext, Liefertermin, Kopftext, Belegstatus, IsNull(Zessionar, 'NULL'), "
                                     "USER_ZAMOWebCommerceID FROM KHKEKBelege WHERE BelID = %1")
                          .arg(m_purchaseId)),
            QStringList{QStringLiteral("Auftragsbestätigung AB 2026-117|31.03.2026||0|NULL|SHOP1E-900")});
  EXPECT_EQ(salesHeads(), m_salesBefore);
}

// A purchase update finds only purchase documents: a reference that names a sales document alone
// changes nothing.
TEST_F(PurchaseDocumentUpdateTest, ASalesReferenceIsNoPurchaseDocument) {
  const QString purchaseBefore = purchaseColumn(QStringLiteral("E-900"), QStringLiteral("Referenztext"));
  loadUpdate(QStringLiteral("SHOP1A-5"), {{QStringLiteral("UpdateField1"), QStringLiteral("Referenztext")},
                                          {QStringLiteral("UpdateValue1"), QStringLiteral("falsch")}});
  const qsizetype before = logLines().size();
  EXPECT_FALSE(UpdateBelegFromOrder(true));
  EXPECT_EQ(logLines().mid(before),
            QStringList{QStringLiteral("FEHLER: Beleg Update/Aktualisierung, BelegID konnte aus ReferenzID (SHOP1A-5) nicht "
                                       "ermittelt werden")});
  EXPECT_EQ(purchaseColumn(QStringLiteral("E-900"), QStringLiteral("Referenztext")), purchaseBefore);
  EXPECT_EQ(salesHeads(), m_salesBefore);
}

}  // namespace
}  // namespace zamo::test
