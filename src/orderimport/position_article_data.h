#pragma once

#include <QString>

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// Fills an article position of the sales document from the current order position: tax code
// (TaxCode, when it differs from the article's), quantity (Quantity, 1 when not given; "2.5" and
// "2,5" both read two and a half), quantity formula, unit, price (Price with the price decimals of
// the account's price list, converted between net and gross where the document's price mode and
// PriceIsGross differ) or the ERP's price determination, purchase price, discount, delivery date,
// stock place, texts, cost centre, cost objective, G/L account, VAT code and the variant run mark.
// `articleNo` names the article in messages. With `hadTakenOver` a document that took positions
// over keeps the ERP's price of a position without Price, and an unmatched position gets a note
// in its long text. `lastArticleNo` carries the article of the previous article position from one
// call to the next. Cost centres, cost objectives and G/L accounts the ERP does not know are
// skipped with a warning; a value that cannot be read, and a value the ERP refuses, raise
// zamo::Error to the caller.
void SetPositionArticleData(ol::Document& document, ol::DocumentPosition& position, const QString& articleNo,
                            bool hadTakenOver, bool matched, QString& lastArticleNo);

}  // namespace zamo
