#pragma once

#include <memory>

#include "erp/erp_state.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "sales_import_fixture.h"

namespace zamo::test {

// The sales import's fixture with a document at hand: the steps that fill a new document from the
// head of the current order are called on it directly.
class DocumentFieldsTest : public SalesImportTest {
 protected:
  // Loads a one-order file (TransactionID 7001) with the head elements.
  void loadHead(const Elements& head) { loadSalesOrder(QStringLiteral("7001"), head); }

  // A new document of the demo's web-shop type (purchase: its order type EBE) for the account,
  // dated 03.02.2026, with the type's automatic texts.
  std::unique_ptr<ol::Document> newDocument(const QString& account = QStringLiteral("10000"),
                                            int documentClass = ol::kSalesDocument) {
    auto document = std::make_unique<ol::Document>();
    const QDateTime date(QDate(2026, 2, 3), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(document->initialize(oMandant, documentClass));
    EXPECT_TRUE(document->setDocumentType(
        documentClass == ol::kSalesDocument ? QStringLiteral("VPW") : QStringLiteral("EBE"), date, 2026));
    document->head().date = date;
    document->head().period = oMandant->period(date);
    document->head().user = QStringLiteral("tester");
    EXPECT_TRUE(document->setAccount(account)) << document->errors().entries().join(u';').toStdString();
    document->applyAutoTexts();
    return document;
  }

  // Appends a position of the article with the quantity (a text) and recalculates the document.
  static void addArticle(ol::Document& document, const QString& article, const char* quantity) {
    auto position = std::make_shared<ol::DocumentPosition>();
    ASSERT_TRUE(position->attach(document));
    position->fields().positionNumber = document.positions().nextPositionNumber(ol::kArticlePosition);
    position->fields().quantity = Variant(quantity).toCurrency();
    ASSERT_TRUE(position->bSetArtikel(article, 0));
    ASSERT_TRUE(document.positions().append(position));
    ASSERT_TRUE(document.recalculate());
  }

  // The log lines (not the trace lines) written from the index `from` of logLines() on.
  QStringList logLinesFrom(qsizetype from) const { return logLines().mid(from); }
  // The trace lines since the test began, without "trace: ".
  QStringList traceLines() const {
    QStringList lines;
    for (const QString& line : journal()) {
      if (line.startsWith(QLatin1String("trace: "))) lines << line.mid(7);
    }
    return lines;
  }
};

}  // namespace zamo::test
