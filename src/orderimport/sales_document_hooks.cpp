// The defaults of the sales document import's hooks: each one tells from the current order
// whether its piece would do any work, and refuses visibly where it would.
#include "orderimport/sales_document_hooks.h"

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/dummy_orders.h"
#include "orderimport/orderimport_hooks.h"

namespace zamo {

void setSalesDocumentHookDefaults(OrderImportHooks& hooks) {
  hooks.ImportDummyOrder = [](QString& account, bool statusFeedback) { return ImportDummyOrder(account, statusFeedback); };
  hooks.SetShopOrderStatus = [](const QString&, const QString&) {
    if (oConvertHelper.isEmpty(Variant(cfg.XMLHTTPStatusChange))) return true;
    WriteLog(gsLogFile, QStringLiteral("FEHLER: SetShopOrderStatus nicht verfügbar"), true);
    return false;
  };
}

}  // namespace zamo
