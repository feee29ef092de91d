#pragma once

#include <QRegularExpression>
#include <memory>

#include "articleimport/product_configurator.h"
#include "erp/erp_state.h"
#include "foundation/settings.h"
#include "orderimport/orderimport_hooks.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/document_type.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/test_hooks.h"
#include "support/order_lookup_test.h"

namespace zamo::test {

inline QString u8(const char* text) { return QString::fromUtf8(text); }

// A logged-in ERP with the demo company and the position fixture (tests/fixtures/orderimport/
// positions.sql), the order import hooks reset around each test, ProductSearchOption at its
// default 15 and every other setting at its program-start value.
class PositionsTest : public OrderLookupTest {
 protected:
  PositionsTest() {
    resetOrderImportHooks();
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.loadSqlFile(sourceDir() + QStringLiteral("/demo/erp/company-demo.sql"));
    erp.loadSqlFile(fixturePath(QStringLiteral("orderimport/positions.sql")));
    cfg.ProductSearchOption = 15;
  }
  ~PositionsTest() override {
    resetOrderImportHooks();
    resetProductConfigurator();
  }

  // Loads an order whose positions hold the elements given (an empty list: OrderPositions
  // without Pos). The first position is not made current.
  void loadPositions(const QList<Elements>& positions) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<OLWebOrder><Version1.0/>"
        "<TransactionHeader><TransactionID>5001</TransactionID></TransactionHeader><OrderHeader/>"
        "<OrderPositions>");
    for (const Elements& position : positions) {
      xml += QStringLiteral("<Pos>");
      for (const auto& [name, value] : position) xml += QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
      xml += QStringLiteral("</Pos>");
    }
    xml += QStringLiteral("</OrderPositions></OLWebOrder>\n");
    const QString file = path(QStringLiteral("positions.xml"));
    writeBytes(file, text::toWin1252(xml));
    ASSERT_TRUE(XMLInit(file, QStringLiteral("positions.xml")));
  }

  // Loads an order file of tests/fixtures/orderimport/.
  void loadOrderFile(const QString& name) {
    ASSERT_TRUE(XMLInit(fixturePath(QStringLiteral("orderimport/") + name), name));
  }

  // Loads a one-position order and makes its position current.
  void loadPosition(const Elements& position) {
    loadPositions({position});
    ASSERT_TRUE(XMLFirstPos());
  }

  // A sales document of the demo's web-shop type for customer 10000, dated 03.02.2026.
  std::unique_ptr<ol::Document> newDocument(const QString& type = QStringLiteral("VPW"),
                                            const QString& account = QStringLiteral("10000")) {
    auto document = std::make_unique<ol::Document>();
    const QDateTime date(QDate(2026, 2, 3), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(document->initialize(oMandant, ol::kSalesDocument));
    EXPECT_TRUE(document->setDocumentType(type, date, 2026));
    document->head().period = oMandant->period(date);
    document->head().user = QStringLiteral("tester");
    EXPECT_TRUE(document->setAccount(account));
    return document;
  }

  // A new position of the document (not appended).
  static std::shared_ptr<ol::DocumentPosition> newPosition(ol::Document& document) {
    auto position = std::make_shared<ol::DocumentPosition>();
    EXPECT_TRUE(position->attach(document));
    return position;
  }

  // The positions of a document as "number|kind|article|variant|quantity|price|long text".
  static QStringList rows(const ol::Document& document) {
    QStringList out;
    for (int i = 1; i <= document.positions().count(); ++i) {
      const auto position = document.positions().item(i);
      const ol::PositionFields& f = position->fields();
      out << QStringList{f.positionNumber,
                         QString::number(f.kind),
                         position->article().articleNumber,
                         QString::number(position->article().variantId),
                         f.quantity.toInvariantText(),
                         f.price.toInvariantText(),
                         f.longText}
                 .join(u'|');
    }
    return out;
  }

  // The log lines (not trace lines) of the journal, without the "log: " in front.
  QStringList logLines() const {
    QStringList out;
    for (const QString& line : journal()) {
      if (line.startsWith(QStringLiteral("log: "))) out << line.mid(5);
    }
    return out;
  }
  QStringList traceLines() const {
    QStringList out;
    for (const QString& line : journal()) {
      if (line.startsWith(QStringLiteral("trace: "))) out << line.mid(7);
    }
    return out;
  }
};

}  // namespace zamo::test
