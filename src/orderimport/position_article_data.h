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

// Steps of SetPositionArticleData that the purchase positions take as they are. Each reads the
// current order position; `articleNo` names the article in messages; errors reach the caller.

// TaxCode, when given: the article's own code only gives a trace line; another code becomes the
// position's tax code, with "Abweichender Steuercode <code> für Artikel <articleNo> eingesetzt".
void SetPositionTaxCode(ol::DocumentPosition& position, const QString& articleNo);

// The price the order set on the position, brought into the document's price mode where
// PriceIsGross says otherwise: multiplied (gross document, net price) or divided (net document,
// gross price) by 1 + the rate of the position's tax code / 100, to four decimals, a half to the
// even digit.
void ConvertPositionPriceMode(ol::Document& document, ol::DocumentPosition& position);

// The ERP's price determination; a price-list chain it could not follow leaves error entries,
// which are logged as "FEHLER:" lines.
void DeterminePositionPrice(ol::Document& document, ol::DocumentPosition& position);

// DeliveryDate: not given, the document's delivery date and key; a date, that date with its key;
// any other text changes nothing.
void SetPositionDeliveryDate(ol::Document& document, ol::DocumentPosition& position);

// CostCentre, CostObjective (both among the cost centres) and AccountNo when the ERP knows them,
// else "WARNUNG: Artikel '<articleNo>' Kostenstelle|Kostenträger|Sachkonto '<value>' nicht
// gefunden, Angabe wurde übersprungen"; VatCode as a whole number.
void SetPositionBookingData(ol::DocumentPosition& position, const QString& articleNo);

}  // namespace zamo
