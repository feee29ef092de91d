/*
 * Turns text elements of the current order position into amounts, line texts and document
 * positions for the import steps. Values come in through posElement, and isGiven decides whether
 * an element counts or a fallback applies.
 */
#include "orderimport/position_support.h"

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "orderimport/document_import_steps.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "platform/values/number_text.h"
#include "transfer/order_fields.h"

namespace zamo::positions {

QString withCrLf(const QString& text) {
  return oConvertHelper.replace(text, QStringLiteral("\n"), QStringLiteral("\r\n"));
}

Currency orderAmount(const QString& text) {
  // The point is tested first because the German format uses it to group thousands. This way
  // "12.50" and "12,50" both give 12.5.
  if (text.contains(u'.')) return Currency::fromDouble(leadingNumber(text));
  return oConvertHelper.toCurrency(Variant(text));
}

void logDocumentErrors(ol::Document& document) {
  ::zamo::logDocumentErrors(document.errors(), document.errors().errorCount());
}

std::shared_ptr<ol::DocumentPosition> newOrderPosition(ol::Document& document) {
  auto position = std::make_shared<ol::DocumentPosition>();
  position->attach(document);
  position->initialize(1);
  const QString lineNo = posElement(QStringLiteral("LineNo"));
  position->fields().positionNumber =
      isGiven(lineNo) ? lineNo : document.positions().nextPositionNumber(ol::kArticlePosition);
  return position;
}

bool makeArticleTextPosition(ol::DocumentPosition& position) {
  QStringList lines;
  // Gaps close up: with only ArticleText1 and ArticleText3 given, the long text has two parts and
  // no blank line between them.
  for (int n = 1; n <= 4; ++n) {
    const QString text = posElement(QStringLiteral("ArticleText") + QString::number(n));
    if (isGiven(text)) lines << withCrLf(text);
  }
  if (lines.isEmpty()) return false;
  ol::PositionFields& fields = position.fields();
  fields.longText = lines.join(QStringLiteral("\r\n"));
  fields.kind = ol::kTextPosition;
  return true;
}

}  // namespace zamo::positions
