#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
class DocumentPositions;
}  // namespace ol

// The positions that a follow-up document took over from the document it was made from, and how
// an order position finds its counterpart among them. The sales and the purchase position import
// use them alike; each search starts anew at the first position and sees every position of the
// document, also those that earlier order positions updated or added.

// Releases what the taken-over lines reserve, since the order's positions book it anew: when the
// document's own type reserves stock, the stock-allocation reset of every position whose article
// is stock-managed. Errors of the positions reach the caller.
void resetStockAllocations(ol::Document& document);

// Empties the stock location entries of every position, each from its last entry to its first, so
// that a purchase follow-up records stock places, serial numbers and batches only as its order
// gives them, never the places and quantities of the document it was made from. Errors of the
// positions reach the caller.
void removeStockLocationEntries(ol::Document& document);

// The first position of the kind (ol::kTextPosition, ...) whose position number equals
// `positionNumber` exactly; null when there is none.
std::shared_ptr<ol::DocumentPosition> positionOfKind(const ol::DocumentPositions& positions, std::int16_t kind,
                                                     const QString& positionNumber);

// The first position whose article number equals `articleNo` without regard to letter case and
// whose variant id equals `variantId`, and, unless `lineNo` is empty, whose position number equals
// `lineNo` exactly; null when there is none.
std::shared_ptr<ol::DocumentPosition> positionOfArticle(const ol::DocumentPositions& positions, const QString& articleNo,
                                                        std::int32_t variantId, const QString& lineNo);

}  // namespace zamo
