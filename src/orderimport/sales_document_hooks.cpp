// The defaults of the document imports' hooks: each one tells from the current order
// whether its piece would do any work, and refuses visibly where it would.
#include "orderimport/sales_document_hooks.h"

#include "orderimport/dummy_orders.h"
#include "orderimport/orderimport_hooks.h"

namespace zamo {

void setSalesDocumentHookDefaults(OrderImportHooks& hooks) {
  hooks.ImportDummyOrder = [](QString& account, bool statusFeedback) { return ImportDummyOrder(account, statusFeedback); };
}

}  // namespace zamo
