/*
 * Ties an order position to its stock place, serial numbers and batch, taking the values from the
 * current order and writing them into the position's first stock location entry. Serial numbers
 * and batches need that entry to exist, so SetPositionStockLocation belongs before them: for a
 * stock-managed article with a place that was found, it adds the entry when there is none. The
 * sales functions then test stock at the entry's place and hand a failure text back, while the
 * purchase functions skip that test and log the failure themselves. A place that cannot be set
 * leads to a warning and does not stop the position.
 */
#include "orderimport/position_stock_place.h"

#include "erp/import_state.h"
#include "erp/master_data_lookups.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "orderimport/position_stock_checks.h"
#include "orderimport/position_support.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/position_stock.h"

namespace zamo {
namespace {

using positions::isGiven;
using positions::posElement;

// A bit mask, not a value to compare with: evidence flags of 3 or 6 contain it, flags of 1 or 4 do
// not.
constexpr std::int16_t kBatchEvidence = 2;

void warnStockPlace(const QString& text) { WriteLog(gsLogFile, QStringLiteral("WARNUNG: ") + text, true); }

// "<position number>/<article number>", as the position reports them.
QString positionName(const ol::DocumentPosition& position) {
  return position.fields().positionNumber + u'/' + position.article().articleNumber;
}

// The empty case needs its own branch because splitting an empty string yields a list with one
// empty entry. That would count as one serial number and match a position quantity of 1.
QStringList orderSerialNumbers() {
  const QString joined = gsXMLSerialNumbers();
  return joined.isEmpty() ? QStringList() : joined.split(u'|');
}

bool keptInBatches(const ol::DocumentPosition& position) {
  return (position.article().evidenceFlags & kBatchEvidence) != 0;
}

QString countMismatch(const ol::DocumentPosition& position, const QStringList& numbers) {
  return QStringLiteral("Belegpositionen mit Seriennummer(n), Anzahl Seriennummern ungleich Positionsmenge: ") +
         positionName(position) + QStringLiteral(", Menge:") + position.fields().quantity.toText() +
         QStringLiteral(", SN:") + numbers.join(u'|');
}

// The count is raised to Currency rather than the quantity cut to a whole number, so a quantity of
// 2.5 matches no count. An empty list matches only a quantity of 0.
bool countMatches(const ol::DocumentPosition& position, const QStringList& numbers) {
  return Currency::fromInt(numbers.size()) == position.fields().quantity;
}

// The article number in the brackets is the order's own text, while callers put the ERP's number
// into the text through positionName, so the line can show both.
void logPurchaseFailure(const QString& text) {
  WriteLog(gsLogFile,
           QStringLiteral("FEHLER: EK-Artikelposition an Beleg anfügen ('") + posElement(QStringLiteral("ArticleNo")) +
               QStringLiteral("') , ") + text,
           true);
}

}  // namespace

void SetPositionStockLocation(ol::DocumentPosition& position, const QString& articleNo) {
  const QString location = posElement(QStringLiteral("StockLocation"));
  WriteLogExtended(gsLogFile, QStringLiteral("Lagerplatz: ") + location);
  if (!isGiven(location)) return;
  QString shortName;
  const std::int32_t placeId = gnStoragePlaceId(location, shortName);

  const ol::PositionArticle& article = position.article();
  if (article.stockManaged) {
    // Tested only for stock-managed articles. A part list goes on with the id as it is, because
    // its components may need no place at all and decide that for themselves.
    if (placeId < 1) {
      warnStockPlace(QStringLiteral("Pos. ") + position.fields().positionNumber + QStringLiteral(", Artikel '") +
                     articleNo + QStringLiteral(", angegebener Lagerplatz '") + location +
                     QStringLiteral("' nicht gefunden, Lagerplatz konnte nicht gesetzt werden"));
      return;
    }
    const QString placeText = ol::StockInformation::placeText(position.document().mandant(), placeId);
    // The new entry covers the whole position and becomes item 1, which the serial number and
    // batch steps read later. Without this test, a position that already has an entry would get a
    // second one over its full quantity.
    if (position.stockLocations().count() == 0) {
      const ol::PositionFields& fields = position.fields();
      position.stockLocations().add({fields.quantity, fields.baseQuantity, placeId, placeText, {}, {}});
    }
    position.setStockPlace(placeId, placeText);
    return;
  }
  // Purchases take part lists in as they are; only sales hand the place on to the components.
  if (gbEKBeleg || article.partListKind != ol::kPartListWithComponents) return;
  for (int i = 1; i <= position.partListComponentCount(); ++i) {
    ol::PartListComponent& component = position.partListComponent(i);
    // A component that fails does not end the loop, so the ones after it still get the place and
    // each failure has its own warning.
    if (!SetPartlistStockLocation(component, placeId)) {
      warnStockPlace(QStringLiteral("Lagerplatz für Stücklisten-Artikel '") + component.articleNumber +
                     QStringLiteral("' konnte nicht gesetzt werden"));
    }
  }
}

// With the numbers "A|B|C" and a quantity of 3, each number is looked up in stock and appended,
// then the counts are compared. An order without numbers leaves the entry alone and fails at the
// count unless the quantity is 0. After a false result the entry may already hold the numbers
// accepted so far.
bool AssignSerialNumbers(ol::DocumentPosition& position, bool stockFlag, QString& errorText) {
  if (!stockFlag || !position.article().requiresSerialNumbers()) return true;
  const QStringList numbers = orderSerialNumbers();
  if (!numbers.isEmpty()) {
    ol::StockLocationEntry& entry = position.stockLocations().item(1);
    entry.serialNumbers.clear();
    for (const QString& number : numbers) {
      if (!IsSerialNoInStock(number, entry.placeId)) {
        errorText = QStringLiteral("Belegpositionen mit Seriennummer(n), Seriennummer nicht auf Lager: ") +
                    positionName(position) + QStringLiteral(", Lagerplatz:") + entry.placeText +
                    QStringLiteral(", SN:") + number;
        return false;
      }
      entry.serialNumbers.append(number);
    }
  }
  if (countMatches(position, numbers)) return true;
  errorText = countMismatch(position, numbers);
  return false;
}

bool AssignBatch(ol::DocumentPosition& position, bool stockFlag, QString& errorText) {
  if (!stockFlag || !keptInBatches(position)) return true;
  const QString batch = posElement(QStringLiteral("BatchNo"));
  // A sales position may go without a batch number, unlike a purchase position in AssignEKBatch.
  if (!isGiven(batch)) return true;
  ol::StockLocationEntry& entry = position.stockLocations().item(1);
  const Currency quantity = position.fields().quantity;
  // One batch has to cover the whole position: with 4 in stock and a quantity of 5 the position is
  // refused and the entry keeps what it had.
  if (IsBatchInStock(batch, entry.placeId, quantity)) {
    entry.batches = {{batch, quantity}};
    return true;
  }
  errorText = QStringLiteral("Belegpositionen mit Charge, Charge nicht ausreichend auf Lager: ") + positionName(position) +
              QStringLiteral(", Lagerplatz:") + entry.placeText + QStringLiteral(", CH:") + batch;
  return false;
}

bool AssignEKSerialNumbers(ol::DocumentPosition& position, bool stockFlag) {
  if (!stockFlag || !position.article().requiresSerialNumbers()) return true;
  const QStringList numbers = orderSerialNumbers();
  // Replaces the entry's list in one step. Without numbers in the order the entry is not read, and
  // the count below compares the order's numbers, not those of the entry.
  if (!numbers.isEmpty()) position.stockLocations().item(1).serialNumbers = numbers;
  if (countMatches(position, numbers)) return true;
  logPurchaseFailure(countMismatch(position, numbers));
  return false;
}

bool AssignEKBatch(ol::DocumentPosition& position, bool stockFlag) {
  if (!stockFlag || !keptInBatches(position)) return true;
  ol::StockLocationEntry& entry = position.stockLocations().item(1);
  // Cleared before BatchNo is checked, so a position refused for a missing batch number keeps no
  // earlier batch.
  entry.batches.clear();
  const QString batch = posElement(QStringLiteral("BatchNo"));
  if (!isGiven(batch)) {
    logPurchaseFailure(QStringLiteral("Belegpositionen mit Chargen, Chargenangabe fehlt: ") + positionName(position) +
                       QStringLiteral(", Lagerplatz:") + entry.placeText);
    return false;
  }
  entry.batches.append({batch, position.fields().quantity});
  return true;
}

}  // namespace zamo
