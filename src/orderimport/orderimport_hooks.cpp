#include "orderimport/orderimport_hooks.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "orderimport/sales_document_hooks.h"
#include "platform/officeline/document_position.h"
#include "platform/values/error.h"

namespace zamo {

namespace {

OrderImportHooks defaults() {
  OrderImportHooks hooks;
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
