// The defaults of the sales document import's hooks: each one tells from the current order
// whether its piece would do any work, and refuses visibly where it would.
#include "orderimport/sales_document_hooks.h"

#include <QStringList>

#include "erp/lookup_support.h"
#include "erp/master_data_lookups.h"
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

void refuseWhenGiven(const QString& piece, const QStringList& elements) {
  if (anyOrderElementGiven(elements)) notAvailable(piece);
}

// The elements numbered 1 to `last` behind each base name: Discount1, Discount2, ...
QStringList numbered(const QStringList& baseNames, int last) {
  QStringList names;
  for (int n = 1; n <= last; ++n) {
    for (const QString& base : baseNames) names << base + QString::number(n);
  }
  return names;
}

// The head elements of each step of the import that the head-field piece handles.
QStringList headFieldElements(int step) {
  switch (step) {
    case 9:
      return {QStringLiteral("AspID"), QStringLiteral("DAAspID"), QStringLiteral("ReAspID")};
    case 13:
      return {QStringLiteral("ProcessMatchcode")};
    case 15:
      return {QStringLiteral("Currency"), QStringLiteral("ExchangeRate"), QStringLiteral("BelPriceIsGross"),
              QStringLiteral("InvoiceDebNo")};
    case 16:
      return {QStringLiteral("RefText"), QStringLiteral("RefNo"), QStringLiteral("HeaderText"),
              QStringLiteral("FooterText"), QStringLiteral("OrderMemo")};
    case 17:
      return {QStringLiteral("CarrierCode"), QStringLiteral("DeliveryCode"), QStringLiteral("DeliveryDate"),
              QStringLiteral("Language"), QStringLiteral("FormVariant")};
    case 18:
      return {QStringLiteral("Representative"), QStringLiteral("RepMatchcode")};
    case 19:
      return {QStringLiteral("AnalysisFlag"), QStringLiteral("CostCentre"), QStringLiteral("CostObjective"),
              QStringLiteral("Journal"), QStringLiteral("IntraBusinessType"), QStringLiteral("IntraTrafficType")};
    case 20:
      return {QStringLiteral("BelOLPayCond")};
    default:
      return {};
  }
}

// The currency of a document that the head-field piece would set a rate for.
bool foreignCurrency(ol::Document& document) {
  const QString own = document.mandant().currency(document.head().period).code();
  return document.head().currencyCode.compare(own, Qt::CaseInsensitive) != 0;
}

std::int16_t openProcessMode() {
  if (orderElementGiven(QStringLiteral("UseLastOpenVorID"))) {
    return oConvertHelper.toInt(Variant(orderValue(QStringLiteral("UseLastOpenVorID"))));
  }
  return cfg.UseLastOpenVorID;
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
  hooks.SetBelegDiscounts = [](ol::Document&) {
    refuseWhenGiven(QStringLiteral("SetBelegDiscounts"),
                    numbered({QStringLiteral("Discount"), QStringLiteral("DiscountAbsolut"),
                              QStringLiteral("DiscountAbsolutGross"), QStringLiteral("DiscountAbsolutNet")},
                             3));
  };
  hooks.SetBelegHeadFields = [](ol::Document& document, int step) {
    const QString piece = QStringLiteral("SetBelegHeadFields(%1)").arg(step);
    refuseWhenGiven(piece, headFieldElements(step));
    if (step == 15 && foreignCurrency(document)) notAvailable(piece);
  };
  hooks.SetBelegPaymentTerms = [](ol::Document&) {
    refuseWhenGiven(QStringLiteral("SetBelegPaymentTerms"), {QStringLiteral("NetDays"), QStringLiteral("ValDate")});
  };
  hooks.SetBelegCreditCard = [](ol::Document& document) {
    if (gbPayCondIsCreditCard(Variant(document.head().paymentCondition))) {
      notAvailable(QStringLiteral("SetBelegCreditCard"));
    }
  };
  hooks.AddZuschlaege = [](ol::Document&, bool) {
    bool charged = orderElementGiven(QStringLiteral("DeliveryPrice"));
    for (int n = 1; n <= 10 && !charged; ++n) {
      charged = orderElementGiven(QStringLiteral("Surcharge%1").arg(n)) &&
                orderElementGiven(QStringLiteral("SurchargePrice%1").arg(n));
    }
    if (charged) notAvailable(QStringLiteral("AddZuschlaege"));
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
