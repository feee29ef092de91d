/*
 * Answers stock questions for the Mandant of the current login and sets the stock place of
 * part-list components. The two stock tests share one helper that reduces a query to whether a row
 * comes back. SetPartlistStockLocation and GetMandantOption411 turn a zamo::Error into false,
 * whereas the stock tests let it through to the caller.
 */
#include "orderimport/position_stock_checks.h"

#include "erp/lookup_support.h"
#include "erp/ol_login.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/officeline/position_stock.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

constexpr int kVariantMatrixOption = 411;

void warn(const QString& text) { WriteLog(gsLogFile, QStringLiteral("WARNUNG: ") + text, true); }

// Whether the query over the current Mandant's stock finds a row.
bool stockRowFound(const QString& sql, const QList<Variant>& parameters) {
  ol::Mandant& mandant = loggedInMandant();
  // The Mandant number is put in front, so the first placeholder of each query passed in must be
  // the one for Mandant.
  QList<Variant> all{Variant::fromInt16(mandant.number())};
  all += parameters;
  return !mandant.database().openRecordset(sql, all, ol::kOpenForwardOnly, ol::kLockReadOnly).isEOF();
}

}  // namespace

// The serial number row holds no place in this query; the place comes from the joined stock row
// with the same BestandsID.
bool IsSerialNoInStock(const QString& serialNo, std::int32_t placeId) {
  return stockRowFound(
      QStringLiteral("SELECT s.BestandsID FROM KHKLagerplatzbestaendeSerienNr s WITH(ReadUncommitted) "
                     "INNER JOIN KHKLagerplatzbestaende b WITH(ReadUncommitted) ON b.Mandant = s.Mandant AND "
                     "b.BestandsID = s.BestandsID WHERE s.Mandant = ? AND s.Seriennummer = ? AND b.PlatzID = ?"),
      {Variant(serialNo), Variant(placeId)});
}

// Adds up all rows of the batch at the place: 3 and 4 cover a quantity of 7 but not 8. A batch
// without rows forms no group, so the answer is false even for quantity 0. ReadUncommitted means
// that changes other transactions have not committed yet are counted.
bool IsBatchInStock(const QString& batch, std::int32_t placeId, Currency quantity) {
  return stockRowFound(
      QStringLiteral("SELECT c.Charge FROM KHKLagerplatzbestaendeChargen c WITH(ReadUncommitted) "
                     "INNER JOIN KHKLagerplatzbestaende b WITH(ReadUncommitted) ON b.Mandant = c.Mandant AND "
                     "b.BestandsID = c.BestandsID WHERE c.Mandant = ? AND c.Charge = ? AND b.PlatzID = ? "
                     "GROUP BY c.Charge HAVING SUM(c.Menge) >= ?"),
      {Variant(batch), Variant(placeId), Variant(quantity)});
}

// Walks nested part lists depth first and stops at the first component that fails; places set
// before that stay set. A nested failure is logged once more at each level above it.
bool SetPartlistStockLocation(ol::PartListComponent& component, std::int32_t placeId) {
  try {
    if (component.kind == ol::kPartListWithComponents) {
      for (int i = 1; i <= component.componentCount(); ++i) {
        ol::PartListComponent& inner = component.component(i);
        if (!SetPartlistStockLocation(inner, placeId)) {
          warn(QStringLiteral("Lagerplatz für Stücklisten-Artikel '") + inner.articleNumber +
               QStringLiteral("' konnte nicht gesetzt werden"));
          return false;
        }
      }
      return true;
    }
    // A component without stock management needs no place and counts as done, even when placeId is
    // not valid.
    if (!component.stockManaged) return true;
    if (placeId <= 0) {
      warn(QStringLiteral("Stücklisten-Pos. '") + component.articleNumber + QStringLiteral(", angegebener Lagerplatz '") +
           posElement(QStringLiteral("StockLocation")) +
           QStringLiteral("' nicht gefunden, Lagerplatz konnte nicht gesetzt werden"));
      return false;
    }
    ol::StockLocationEntry& entry = component.stockLocations.item(1);
    entry.placeId = placeId;
    entry.placeText = ol::StockInformation::placeText(loggedInMandant(), placeId);
    return true;
  } catch (const Error&) {
    // No warning is written here; for a nested component the calling level logs one when it sees
    // false.
    return false;
  }
}

bool GetMandantOption411() {
  try {
    return oConvertHelper.toBool(gsMandantProperty(kVariantMatrixOption));
  } catch (const Error&) {
    // A property that cannot be read counts as switched off, in which case SetPositionArticleData
    // does set the variant run marks.
    return false;
  }
}

}  // namespace zamo
