#pragma once

#include <QString>

namespace zamo {

namespace ol {
class DocumentPosition;
}  // namespace ol

// How an order position is tied to stock: its stock place, its serial numbers and its batch.

// Puts the stock place that StockLocation names (by short name, else by warehouse) on an article
// position of a sales or purchase document: a stock-managed article without a stock location entry
// gets one there with the position's quantities, then the position's stock place moves to it; a
// place that is not found is warned about and the position keeps its place. On a sales document
// (gbEKBeleg off) a part list whose components keep their own stock passes the place (0 when not
// found) to each component, warning about each one that does not take it. Nothing without
// StockLocation. Errors of the ERP reach the caller.
void SetPositionStockLocation(ol::DocumentPosition& position, const QString& articleNo);

// Sales positions, with the stock flag of the document type set. The order's serial numbers of an
// article that requires them go onto the position's first stock location entry, each only when it
// lies in stock at that entry's place, and their count must equal the position's quantity. The
// batch (BatchNo, when given) of an article kept in batches goes there when the place holds the
// position's quantity of it. False with `errorText` naming the position, the place and the number
// when one cannot be attached; neither writes a log line (the caller reports the text once). A
// position without stock location entry raises when its first entry is read.
bool AssignSerialNumbers(ol::DocumentPosition& position, bool stockFlag, QString& errorText);
bool AssignBatch(ol::DocumentPosition& position, bool stockFlag, QString& errorText);

// Purchase positions, with the stock flag set: the same without stock tests (the goods are yet to
// come); the serial-number count must equal the quantity and a batch article needs BatchNo. False
// after their own one "FEHLER: EK-Artikelposition an Beleg anfügen ('<ArticleNo>') , ..." line.
bool AssignEKSerialNumbers(ol::DocumentPosition& position, bool stockFlag);
bool AssignEKBatch(ol::DocumentPosition& position, bool stockFlag);

}  // namespace zamo
