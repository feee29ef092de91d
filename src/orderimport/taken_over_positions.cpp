/*
 * Helpers for positions a document already holds: two clear their stock data, two find the
 * position an order position refers to. All count positions from 1 and work on the document's own
 * objects; the finders return the first hit or null.
 */
#include "orderimport/taken_over_positions.h"

#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"

namespace zamo {

void resetStockAllocations(ol::Document& document) {
  const auto& type = document.documentType();
  if (!type || !type->stockAllocationFlag()) return;
  for (int i = 1; i <= document.positions().count(); ++i) {
    const auto position = document.positions().item(i);
    if (position->article().stockManaged) position->resetStockAllocation();
  }
}

void removeStockLocationEntries(ol::Document& document) {
  for (int i = 1; i <= document.positions().count(); ++i) {
    ol::StockLocationEntries& entries = document.positions().item(i)->stockLocations();
    // Removing from the end keeps the numbers still to be visited valid; counting up, removing
    // entry 1 of three could move entry 2 to its place and skip it.
    for (int entry = entries.count(); entry >= 1; --entry) entries.remove(entry);
  }
}

std::shared_ptr<ol::DocumentPosition> positionOfKind(const ol::DocumentPositions& positions, std::int16_t kind,
                                                     const QString& positionNumber) {
  for (int i = 1; i <= positions.count(); ++i) {
    const auto position = positions.item(i);
    // An empty number is compared like any other, unlike in positionOfArticle, where an empty
    // lineNo accepts every number.
    if (position->fields().kind == kind && position->fields().positionNumber == positionNumber) return position;
  }
  return nullptr;
}

std::shared_ptr<ol::DocumentPosition> positionOfArticle(const ol::DocumentPositions& positions, const QString& articleNo,
                                                        std::int32_t variantId, const QString& lineNo) {
  for (int i = 1; i <= positions.count(); ++i) {
    const auto position = positions.item(i);
    const ol::PositionArticle& article = position->article();
    if (article.articleNumber.compare(articleNo, Qt::CaseInsensitive) == 0 && article.variantId == variantId &&
        (lineNo.isEmpty() || position->fields().positionNumber == lineNo)) {
      return position;
    }
  }
  return nullptr;
}

}  // namespace zamo
