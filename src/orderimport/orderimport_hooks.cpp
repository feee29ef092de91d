#include "orderimport/orderimport_hooks.h"

#include "erp/import_state.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "orderimport/position_support.h"
#include "orderimport/sales_document_hooks.h"
#include "platform/officeline/document_position.h"
#include "platform/values/error.h"

namespace zamo {

namespace {

// --- Defaults of the sales positions' members.

bool stockAssignmentUnavailable(const QString& what, ol::DocumentPosition& position, QString& errorText) {
  errorText = what + QStringLiteral(" nicht verfügbar: ") + position.fields().positionNumber + u'/' +
              position.article().articleNumber;
  WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + errorText, true);
  return false;
}

// Evidence flag of articles kept in batches.
constexpr std::int16_t kBatchEvidence = 2;

void addSalesPositionDefaults(OrderImportHooks& hooks) {
  hooks.SetPositionStockLocation = [](ol::DocumentPosition&, const QString&) {
    const QString place = positions::posElement(QStringLiteral("StockLocation"));
    if (!positions::isGiven(place)) return;
    throw Error(kPieceNotAvailable, QStringLiteral("Lagerplatz setzen nicht verfügbar: ") + place);
  };
  hooks.AssignSerialNumbers = [](ol::DocumentPosition& position, bool stockFlag, QString& errorText) {
    if (!stockFlag || !position.article().requiresSerialNumbers()) return true;
    return stockAssignmentUnavailable(QStringLiteral("Seriennummern zuordnen"), position, errorText);
  };
  hooks.AssignBatch = [](ol::DocumentPosition& position, bool stockFlag, QString& errorText) {
    if (!stockFlag || (position.article().evidenceFlags & kBatchEvidence) == 0) return true;
    if (!gbEKBeleg && !positions::isGiven(positions::posElement(QStringLiteral("BatchNo")))) return true;
    return stockAssignmentUnavailable(QStringLiteral("Chargen zuordnen"), position, errorText);
  };
  hooks.AddAutomaticAccessories = [](ol::Document&, ol::DocumentPosition& position, bool suppress) {
    if (suppress || position.fields().kind != ol::kArticlePosition) return;
    throw Error(kPieceNotAvailable,
                QStringLiteral("Zubehör-Artikel anfügen nicht verfügbar: ") + position.article().articleNumber);
  };
}

OrderImportHooks defaults() {
  OrderImportHooks hooks;
  addSalesPositionDefaults(hooks);
  setSalesDocumentHookDefaults(hooks);
  return hooks;
}

}  // namespace

OrderImportHooks& orderImportHooks() {
  static OrderImportHooks hooks = defaults();
  return hooks;
}

void resetOrderImportHooks() { orderImportHooks() = defaults(); }

}  // namespace zamo
