/*
 * Builds a purchase document from the current order, stores it, then logs, prints and confirms it.
 * CreateEKBelegFromOrder runs one import object whose steps share the document, its type and the
 * park flag. Their order is fixed: buildHead creates the document and type that the later steps
 * use without checking, and totals follow the positions. A step that returns false ends the run,
 * and a raised Error is logged and becomes false. True means that the document was stored, though
 * it may be parked with incomplete positions.
 */
#include "orderimport/purchase_document_import.h"

#include <memory>
#include <optional>

#include "erp/erp_state.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/batch_print.h"
#include "orderimport/document_addresses.h"
#include "orderimport/document_discounts.h"
#include "orderimport/document_head_fields.h"
#include "orderimport/document_import_steps.h"
#include "orderimport/document_surcharges.h"
#include "orderimport/order_document.h"
#include "orderimport/payment_terms.h"
#include "orderimport/process_link.h"
#include "orderimport/purchase_positions.h"
#include "orderimport/shop_order_id.h"
#include "orderimport/user_fields_import.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"
#include "platform/values/error.h"
#include "statusfeedback/order_confirmation.h"

namespace zamo {
namespace {

constexpr int kSupplierMatchcodeWidth = 50;

void logLine(const QString& text) { WriteLog(gsLogFile, text, true); }

QString purchaseTransactionId() { return orderValue(QStringLiteral("TransactionID")); }

// One import; every method returns false when the import stops without a stored document, after
// logging why. Errors raised inside reach CreateEKBelegFromOrder's error tail.
class PurchaseDocumentImport {
 public:
  PurchaseDocumentImport(const QString& account, bool statusFeedback)
      : m_account(account), m_statusFeedback(statusFeedback) {}
  PurchaseDocumentImport(const PurchaseDocumentImport&) = delete;
  PurchaseDocumentImport& operator=(const PurchaseDocumentImport&) = delete;

  bool run() {
    // The checks short-circuit from left to right, so an order whose shop order id does not fit is
    // turned away before a document is created.
    if (!shopOrderIdFits(true) || !buildHead() || !addPositions()) return false;
    finishTotals();
    if (!storeOrderDocument(*m_document, m_park)) return false;
    afterStore();
    return true;
  }

 private:
  // The document up to its payment data, recalculated.
  bool buildHead() {
    m_document = std::make_shared<ol::Document>();
    loggedInMandant();
    // A refused initialisation or account is told by the step's one line, without the ERP's entries.
    if (!m_document->initialize(oMandant, ol::kPurchaseDocument)) {
      logLine(QStringLiteral("FEHLER: Beleginitialisierung (EK-Beleg)"));
      return false;
    }
    ol::Document& document = *m_document;
    m_type = orderDocumentType(document.mandant(), ol::kPurchaseDocument, orderValue(QStringLiteral("DocType")));
    if (!m_type) return false;
    SetBelegDate(document);
    // Needs the date step above, because the type is set together with the date and period year
    // from the head.
    document.setDocumentType(m_type->code(), document.head().date, document.head().periodYear);
    if (!document.setAccount(m_account)) {
      logLine(QStringLiteral("FEHLER: Beleginitialisierung, Kunde setzen"));
      return false;
    }
    // Shared only once the account is accepted, so a document refused earlier does not replace the
    // one held here. From this point the global is a further owner of the document.
    oBeleg = m_document;
    showOrderDocument(m_document);

    setMatchcode();
    // Reads the type and date set above. If the ERP refuses the link this raises, which skips the
    // remaining steps and ends the import in the catch of CreateEKBelegFromOrder.
    SetEKBelegProcessLink(document, m_link);
    document.applyAutoTexts();
    SetBelegCurrency(document, false);
    SetBelegPriceMode(document);
    SetBelegAddresses(document);
    SetEKBelegShopOrderId(document);
    SetEKBelegTexts(document);
    SetBelegShipping(document);
    SetBelegCostCentres(document);
    SetBelegPayCond(document);
    SetBelegPaymentTerms(document);
    SetBelegCreditCard(document);
    document.recalculate();
    return true;
  }

  // Without a matchcode in the order, number 4711 and shop "Demo" give "ID-Nr: 4711 (Shop:Demo)".
  // The width limit applies to both sources, so a text of 60 characters keeps its first 50.
  void setMatchcode() {
    const QString orderMatchcode = orderValue(QStringLiteral("OrderMatchcode"));
    const QString matchcode = oConvertHelper.isEmpty(Variant(orderMatchcode))
                                  ? QStringLiteral("ID-Nr: ") + shopOrderNumber() + QStringLiteral(" (Shop:") +
                                        cfg.Shopname + u')'
                                  : orderMatchcode;
    m_document->head().matchcode = matchcode.left(kSupplierMatchcodeWidth);
  }

  // False when the document is to be dropped.
  bool addPositions() {
    bool stockFlag = m_type->stockFlag();
    if (AddEKBelegPositions(*m_document, stockFlag)) return true;
    // With ParkOnError off, the document is dropped unsaved. With it on, the run continues through
    // totals and storing, and the flag set below tells storeOrderDocument to park.
    if (!cfg.ParkOnError) return false;
    logLine(QStringLiteral("WARNUNG: Beleg-Positionen konnten nicht korrekt angefügt werden, Beleg wird geparkt"));
    m_park = true;
    return true;
  }

  // Each recalculation prepares the next step: discounts meet totals that include the positions,
  // surcharges meet totals that include the discounts, and the stored totals include the
  // surcharges.
  void finishTotals() {
    ol::Document& document = *m_document;
    document.recalculate();
    SetBelegDiscounts(document);
    SetBelegUserFields(document, true);
    document.recalculate();
    AddZuschlaege(document, false);
    document.recalculate();
  }

  void afterStore() {
    ol::Document& document = *m_document;
    // Year 2024 and number 17 give "2024-17".
    const QString number = QStringLiteral("%1-%2").arg(document.documentYear()).arg(document.documentNumber());
    logLine(QStringLiteral("EK-Beleg wurde angelegt/gespeichert, Belegart: ") + m_type->name() + QStringLiteral(" (") +
            m_type->code() + QStringLiteral("), Belegnummer: ") + number);

    // A false result is worth a warning only when a print process is configured; with an empty
    // setting nothing is logged.
    if (PrintBelegToBatch(document.documentId(), document.typeCode(), false)) {
      logLine(QStringLiteral("EK-Beleg wurde in den Stapel gedruckt, Belegnummer: ") + number);
    } else if (!cfg.OLPrintProcess.isEmpty()) {
      logLine(QStringLiteral("WARNUNG: EK-Beleg wurde nicht gedruckt, Belegnummer: ") + number);
    }

    // The confirmation logs its own outcome and never raises; its result changes nothing here.
    if (m_statusFeedback) SetShopOrderStatusEK(purchaseTransactionId());
  }

  // A reference, so the caller's string must outlive the import. It does, as the import is a local
  // object of CreateEKBelegFromOrder.
  const QString& m_account;
  const bool m_statusFeedback;
  std::shared_ptr<ol::Document> m_document;
  // Empty until buildHead finds the type. The later steps dereference it unchecked, relying on run
  // to stop when buildHead fails.
  std::optional<ol::DocumentType> m_type;
  ProcessLink m_link;
  bool m_park = false;
};

}  // namespace

bool CreateEKBelegFromOrder(const QString& account, bool statusFeedback) {
  // Declared outside the try block, so it outlives the import object and is still in place while
  // an error is logged.
  const OrderDocumentViewScope viewScope;
  try {
    PurchaseDocumentImport import(account, statusFeedback);
    return import.run();
  } catch (const Error& e) {
    // The description is masked before it goes into the line, which keeps payment data in an error
    // text out of the log.
    logLine(QStringLiteral("FEHLER: Belegverarbeitung (EK-Beleg), %1-%2").arg(e.number()).arg(maskPaymentData(e.description())));
    return false;
  }
}

}  // namespace zamo
