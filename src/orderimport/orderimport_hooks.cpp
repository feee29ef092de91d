#include "orderimport/orderimport_hooks.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "orderimport/sales_document_hooks.h"
#include "platform/officeline/document_position.h"
#include "platform/values/error.h"

namespace zamo {

namespace {

// --- Defaults of the sales positions' members.

void addSalesPositionDefaults(OrderImportHooks& hooks) {
  hooks.PKConfigureArticle = [](ol::Document&, ol::DocumentPosition&) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Produktkonfigurator nicht verfügbar"), true);
    return false;
  };
  hooks.PKPositionAppended = [] { return false; };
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
