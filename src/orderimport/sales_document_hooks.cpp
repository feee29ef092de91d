// The defaults of the sales document import's hooks: each one tells from the current order
// whether its piece would do any work, and refuses visibly where it would.
#include "orderimport/sales_document_hooks.h"

#include <QStringList>

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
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

bool userFieldGiven(bool purchase) {
  db::Recordset fields = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Field FROM USysClassFields WHERE Class = ?"),
      {Variant(purchase ? QStringLiteral("EKBeleg") : QStringLiteral("VKBeleg"))}, ol::kOpenStatic, ol::kLockReadOnly);
  for (; !fields.isEOF(); fields.moveNext()) {
    if (orderElementGiven(fields.value(0).toText())) return true;
  }
  return false;
}

}  // namespace

void setSalesDocumentHookDefaults(OrderImportHooks& hooks) {
  hooks.ImportDummyOrder = [](QString&, bool) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: DUMMY-Beleg-Verarbeitung nicht verfügbar"), true);
    return false;
  };
  hooks.SetBelegUserFields = [](ol::Document&, bool purchase) {
    if (userFieldGiven(purchase)) notAvailable(QStringLiteral("SetBelegUserFields"));
  };
  hooks.SetShopOrderStatus = [](const QString&, const QString&) {
    if (oConvertHelper.isEmpty(Variant(cfg.XMLHTTPStatusChange))) return true;
    WriteLog(gsLogFile, QStringLiteral("FEHLER: SetShopOrderStatus nicht verfügbar"), true);
    return false;
  };
}

}  // namespace zamo
