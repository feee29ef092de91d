#pragma once

#include "erp/import_state.h"
#include "orderimport/purchase_document_import.h"
#include "orderimport/shop_order_id.h"
#include "sales_import_fixture.h"

namespace zamo::test {

// The demo company of SalesImportTest with a purchase order at hand: gbEKBeleg set, OLDocType EBE
// (the demo's purchase order type), supplier 70000.
class PurchaseImportTest : public SalesImportTest {
 protected:
  PurchaseImportTest() {
    gbEKBeleg = true;
    cfg.OLDocType = QStringLiteral("EBE");
  }

  // Loads a one-order file and selects the order; RefTransactionID and RefDocType of `head` go
  // into the transaction header, as the shop writes them.
  void loadPurchaseOrder(const QString& transactionId, const Elements& head, const QList<Elements>& positions = {}) {
    Elements orderHead;
    QString transaction;
    for (const auto& [name, value] : head) {
      if (name == QLatin1String("RefTransactionID") || name == QLatin1String("RefDocType")) {
        transaction += QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
      } else {
        orderHead << std::pair{name, value};
      }
    }
    QString xml = orderXml(transactionId, orderHead, positions);
    xml.replace(QStringLiteral("</TransactionID>"), QStringLiteral("</TransactionID>") + transaction);
    const QString file = path(QStringLiteral("purchase.xml"));
    writeBytes(file, text::toWin1252(xml));
    ASSERT_TRUE(XMLInit(file, QStringLiteral("purchase.xml")));
  }

  bool importPurchase(const QString& account = QStringLiteral("70000"), bool statusFeedback = true) {
    return CreateEKBelegFromOrder(account, statusFeedback);
  }

  // A column of the purchase document whose shop order id is ShopID + transactionId, or
  // "<no row>".
  QString purchaseColumn(const QString& transactionId, const QString& expression) {
    return valueOf(QStringLiteral("SELECT %1 FROM KHKEKBelege WHERE %2 = '%3'")
                       .arg(expression, shopOrderIdColumn(true).column, cfg.ShopID + transactionId));
  }
};

}  // namespace zamo::test
