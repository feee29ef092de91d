#pragma once

#include <QString>

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// Fills an article position of the purchase document, new or taken over, from the current order
// position, in this order: tax code (TaxCode, when it differs from the article's); quantity
// (Quantity, 1 when not given, also on a taken-over position); when Price is given, that price
// brought into the document's price mode (PriceIsGross), Discount when given, and the mark that
// the order set the price; without Price the ERP's price on a new document, while a taken-over
// position (`followUp`) keeps its price and Discount is not read; delivery date; stock place
// (SetPositionStockLocation); texts 1 and 2 (ArticleText1, ArticleText2, LF
// written as CR LF, first 50 characters), text 3 and the long text (ArticleText3, ArticleText4,
// uncut); cost centre, cost objective, G/L account and VAT code; the ERP's closing step.
// `articleNo` names the article in messages. Elements are read as their first occurrence. Unknown
// cost centres, cost objectives and G/L accounts are skipped with a warning; a value that cannot
// be read, and whatever the ERP or a hook raises, reach the caller as zamo::Error.
void SetEKPositionArticleData(ol::Document& document, ol::DocumentPosition& position, const QString& articleNo,
                              bool followUp);

}  // namespace zamo
