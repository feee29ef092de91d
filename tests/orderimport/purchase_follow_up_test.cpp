// A purchase follow-up (goods receipt) made from an earlier purchase order: before the order's
// positions update the lines it took over, what those lines reserve is released, when the
// follow-up's own document type reserves stock.
#include <gtest/gtest.h>

#include "platform/officeline/test_hooks.h"
#include "purchase_import_fixture.h"

namespace zamo::test {
namespace {

class PurchaseFollowUpTest : public PurchaseImportTest {
 protected:
  // Whether documents of the purchase type reserve stock.
  void setStockAllocation(const QString& type, bool reserves) {
    erp.execute(QStringLiteral("DELETE FROM ZamoDocumentTypeDetails WHERE Mandant = 1 AND DocumentClass = 4100 AND "
                               "TypeCode = '%1'")
                    .arg(type));
    erp.execute(QStringLiteral("INSERT INTO ZamoDocumentTypeDetails (Mandant, DocumentClass, TypeCode, StockAllocation) "
                               "VALUES (1, 4100, '%1', %2)")
                    .arg(type)
                    .arg(reserves ? -1 : 0));
  }

  // Stores the purchase order E-800: 10: 6 x 100001 (stock-managed), 20: 4 x FIG-SCHEIBE (kept
  // without stock), 30: a text.
  void storeSourceOrder() {
    loadPurchaseOrder(QStringLiteral("E-800"), {},
                      {{{QStringLiteral("LineNo"), QStringLiteral("10")},
                        {QStringLiteral("ArticleNo"), QStringLiteral("100001")},
                        {QStringLiteral("Quantity"), QStringLiteral("6")}},
                       {{QStringLiteral("LineNo"), QStringLiteral("20")},
                        {QStringLiteral("ArticleNo"), QStringLiteral("FIG-SCHEIBE")},
                        {QStringLiteral("Quantity"), QStringLiteral("4")}},
                       {{QStringLiteral("LineNo"), QStringLiteral("30")},
                        {QStringLiteral("ArticleText1"), QStringLiteral("Anlieferung an Tor 2")}}});
    ASSERT_TRUE(importPurchase());
  }

  // Loads the goods receipt E-801 of E-800: 5 of the 6 mugs, the washers as ordered.
  void loadReceipt() {
    loadPurchaseOrder(QStringLiteral("E-801"),
                      {{QStringLiteral("DocType"), QStringLiteral("EWE")},
                       {QStringLiteral("RefTransactionID"), QStringLiteral("SHOP1E-800")}},
                      {{{QStringLiteral("LineNo"), QStringLiteral("10")},
                        {QStringLiteral("ArticleNo"), QStringLiteral("100001")},
                        {QStringLiteral("Quantity"), QStringLiteral("5")}},
                       {{QStringLiteral("LineNo"), QStringLiteral("20")},
                        {QStringLiteral("ArticleNo"), QStringLiteral("FIG-SCHEIBE")},
                        {QStringLiteral("Quantity"), QStringLiteral("4")}}});
  }

  // The positions of the goods receipt as "position|article|quantity".
  QStringList receiptPositions() {
    return queryRows(QStringLiteral("SELECT p.Positionsnummer, IsNull(p.Artikelnummer, ''), p.Menge FROM KHKEKBelegePositionen p "
                                    "JOIN KHKEKBelege b ON b.BelID = p.BelID WHERE b.Belegkennzeichen = 'EWE' "
                                    "ORDER BY p.Position"));
  }

  static QStringList resets() { return ol::callJournal().filter(QStringLiteral("ResetStockAllocation")); }
};

// The follow-up's own type decides, once per taken-over line of a stock-managed article; a new
// document has nothing taken over to release.
TEST_F(PurchaseFollowUpTest, TheTakenOverReservationsAreReleasedWhenTheOwnTypeReserves) {
  const struct {
    const char* what;
    bool orderReserves;    // EBE, the type of the order taken over
    bool receiptReserves;  // EWE, the type of the follow-up
    QStringList resets;
  } cases[] = {
      {"the follow-up's type reserves", false, true, {QStringLiteral("ResetStockAllocation(10)")}},
      {"only the source's type reserves", true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("DELETE FROM KHKEKBelegePositionen"));
    erp.execute(QStringLiteral("DELETE FROM KHKEKBelegeVorgaenge"));
    erp.execute(QStringLiteral("DELETE FROM KHKEKBelege"));
    setStockAllocation(QStringLiteral("EBE"), c.orderReserves);
    setStockAllocation(QStringLiteral("EWE"), c.receiptReserves);
    ol::resetTestHooks();
    storeSourceOrder();
    EXPECT_EQ(resets(), QStringList());

    loadReceipt();
    ASSERT_TRUE(importPurchase());
    EXPECT_EQ(resets(), c.resets);
    // The receipt holds the order's lines with the quantities received.
    EXPECT_EQ(receiptPositions(), (QStringList{QStringLiteral("10|100001|5"), QStringLiteral("20|FIG-SCHEIBE|4"),
                                               QStringLiteral("30||0")}));
  }
}

TEST_F(PurchaseFollowUpTest, AReleaseTheErpRefusesEndsTheReceipt) {
  setStockAllocation(QStringLiteral("EWE"), true);
  storeSourceOrder();
  loadReceipt();
  ol::injectFault(ol::FaultPoint::ResetStockAllocation, ol::Fault::raising(4711, QStringLiteral("Reservierung gesperrt")));
  const qsizetype before = errorLines().size();
  EXPECT_FALSE(importPurchase());
  EXPECT_EQ(errorLines().mid(before),
            QStringList{QStringLiteral("log: FEHLER: EK-Artikelposition an Beleg anfügen ('100001') , 4711-Reservierung gesperrt")});
  EXPECT_EQ(receiptPositions(), QStringList());
}

}  // namespace
}  // namespace zamo::test
