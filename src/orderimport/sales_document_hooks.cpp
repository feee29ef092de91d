// The defaults of the sales document import's hooks: each one tells from the current order
// whether its piece would do any work, and refuses visibly where it would.
#include "orderimport/sales_document_hooks.h"

#include <QStringList>

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/dummy_orders.h"
#include "orderimport/order_elements.h"
#include "orderimport/orderimport_hooks.h"
#include "partners/partner_support.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

[[noreturn]] void notAvailable(const QString& piece) {
  throw Error(kPieceNotAvailable, piece + QStringLiteral(" nicht verfügbar"));
}

std::int16_t openProcessMode() {
  if (orderElementGiven(QStringLiteral("UseLastOpenVorID"))) {
    return oConvertHelper.toInt(Variant(orderValue(QStringLiteral("UseLastOpenVorID"))));
  }
  return cfg.UseLastOpenVorID;
}

}  // namespace

void setSalesDocumentHookDefaults(OrderImportHooks& hooks) {
  hooks.ImportDummyOrder = [](QString& account, bool statusFeedback) { return ImportDummyOrder(account, statusFeedback); };
  hooks.SetBelegProcessLink = [](ol::Document&, const QString&, ProcessLink& link) {
    link = ProcessLink{};
    link.openProcessMode = openProcessMode();
    if (orderElementGiven(QStringLiteral("RefTransactionID")) || link.openProcessMode == 1 ||
        link.openProcessMode == 2) {
      notAvailable(QStringLiteral("SetBelegProcessLink"));
    }
  };
  hooks.ResetReferencedProcess = [](const ProcessLink& link) {
    if (link.vorId >= 1 && orderElementGiven(QStringLiteral("RefTransactionID"))) {
      notAvailable(QStringLiteral("ResetReferencedProcess"));
    }
  };
  hooks.SetShopOrderStatus = [](const QString&, const QString&) {
    if (oConvertHelper.isEmpty(Variant(cfg.XMLHTTPStatusChange))) return true;
    WriteLog(gsLogFile, QStringLiteral("FEHLER: SetShopOrderStatus nicht verfügbar"), true);
    return false;
  };
}

}  // namespace zamo
