// Documents stored by the document objects, as the ERP lookups of the order import find them.
#include <gtest/gtest.h>

#include "erp/document_lookups.h"
#include "erp/erp_state.h"
#include "erp/import_state.h"
#include "foundation/settings.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"
#include "support/erp_fixture.h"

namespace zamo {
namespace {

// Saves documents through ol::Document and then searches them with the import's own functions, so
// a save that writes the order id or the status elsewhere shows up as a failed lookup.
class StoredDocumentLookupTest : public test::ErpTest {
 protected:
  void SetUp() override {
    // The demo company brings its own Mandant properties.
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    // parked() gets the full id "SHOP1A-7" while the searches pass only "A-7". The two meet only
    // if this shop id is the missing front part.
    cfg.ShopID = QStringLiteral("SHOP1");
    // The import state outlives a single test, so it is reset here as well as in TearDown().
    resetImportState();
    login();
  }
  void TearDown() override { resetImportState(); }

  // A parked document of the demo company with the shop order id in its own column.
  std::shared_ptr<ol::Document> parked(int documentClass, const QString& type, const QString& account,
                                       const QString& shopOrderId) {
    auto doc = std::make_shared<ol::Document>();
    EXPECT_TRUE(doc->initialize(oMandant, documentClass));
    const QDateTime date(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(doc->setDocumentType(type, date, 2026));
    // The period is taken from the Mandant for the same date that the document type was set with.
    doc->head().period = oMandant->period(date);
    EXPECT_TRUE(doc->setAccount(account));
    (documentClass == ol::kSalesDocument ? doc->head().webCommerceId : doc->head().assignee) = shopOrderId;
    // Parking comes before the save, because the test reads the resulting status 1 back from the
    // stored row.
    doc->park();
    EXPECT_TRUE(doc->save()) << doc->errors().entries().join(u';').toStdString();
    return doc;
  }
};

TEST_F(StoredDocumentLookupTest, AParkedDocumentIsFoundByItsShopOrderId) {
  // Both documents carry the same shop order id, so only the last argument of gnFindDocument() can
  // tell them apart: false finds the sales document, true the purchase document.
  const auto sales = parked(ol::kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"), QStringLiteral("SHOP1A-7"));
  const auto purchase =
      parked(ol::kPurchaseDocument, QStringLiteral("EBE"), QStringLiteral("70000"), QStringLiteral("SHOP1A-7"));
  EXPECT_EQ(erp.company()
                .openRecordset(QStringLiteral("SELECT Belegstatus FROM KHKVKBelege WHERE BelID = ?"),
                               {Variant(sales->documentId())})
                .value(0)
                .toInt32(),
            1);

  // gnFindDocument() fills this by reference with the process of the document it found; each
  // further call overwrites it.
  std::int32_t process = 0;
  EXPECT_EQ(gnFindDocument(QStringLiteral("A-7"), QString(), process, false), sales->documentId());
  EXPECT_EQ(process, sales->head().processId);
  EXPECT_EQ(gnFindDocument(QStringLiteral("A-7"), QStringLiteral("VPW"), process, false), sales->documentId());
  EXPECT_EQ(gnFindDocument(QStringLiteral("A-7"), QString(), process, true), purchase->documentId());
  EXPECT_EQ(process, purchase->head().processId);
  EXPECT_EQ(gnLastBelID(QStringLiteral("10000"), true), sales->documentId());
  EXPECT_EQ(gnLastVorID(QStringLiteral("10000"), true), sales->head().processId);
  EXPECT_FALSE(gbGetGGErfuellt(sales->head().processId));
}

}  // namespace
}  // namespace zamo
