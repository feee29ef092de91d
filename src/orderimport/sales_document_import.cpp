// The sales document import: from the order to a document head (this file) and on to the stored
// document (sales_document_completion.cpp).
#include "orderimport/sales_document_import.h"

#include "erp/erp_state.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/document_addresses.h"
#include "orderimport/document_head_fields.h"
#include "orderimport/document_import_steps.h"
#include "orderimport/order_document.h"
#include "orderimport/order_elements.h"
#include "orderimport/orderimport_hooks.h"
#include "orderimport/payment_terms.h"
#include "orderimport/process_link.h"
#include "orderimport/sales_document_state.h"
#include "orderimport/sales_taxation.h"
#include "orderimport/shop_order_id.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Serves as the marker searched for in the incoming account and as the value the account has
// afterwards; setRecipient() compares for equality, so run() must have rewritten the account
// first.
const QString kProspect = QStringLiteral("Interessent");
constexpr int kMatchcodeWidth = 50;

void traceImportStep(const QString& line) { WriteLogExtended(gsLogFile, line); }

}  // namespace

SalesDocumentImport::SalesDocumentImport(QString& account, bool newCustomer, bool addressChanged, bool statusFeedback)
    : m_account(account),
      m_newCustomer(newCustomer),
      m_addressChanged(addressChanged),
      m_statusFeedback(statusFeedback) {}

bool SalesDocumentImport::run() {
  // The number after the semicolon is taken out before the account is overwritten:
  // "Interessent;4711" has its separator at index 11, so m_prospectAddress becomes 4711 and the
  // account "Interessent". Without a semicolon an empty text is converted instead.
  if (m_account.contains(kProspect)) {
    const qsizetype separator = m_account.indexOf(u';');
    m_prospectAddress = oConvertHelper.toLong(Variant(separator < 0 ? QString() : m_account.mid(separator + 1)));
    m_account = kProspect;
  }
  m_docType = orderValue(QStringLiteral("DocType"));
  // A DUMMY order leaves here, before the shop order id is checked and before a document is
  // created.
  if (m_docType == QStringLiteral("DUMMY")) return orderImportHooks().ImportDummyOrder(m_account, m_statusFeedback);
  if (!shopOrderIdFits(false)) return false;
  if (!buildHead()) return false;
  return complete();
}

// The steps build on each other, so their order matters. Initialisation, document type and
// recipient can end the import with false; the later steps have no result checked here, and an
// error they raise goes to the catch in CreateVKBelegFromOrder.
bool SalesDocumentImport::buildHead() {
  traceImportStep(QStringLiteral("Neuen Beleg erzeugen"));
  loggedInMandant();
  m_document = std::make_shared<ol::Document>();
  // Starts as a normal save; positionsFailed() switches it to parking.
  m_park = false;
  if (!m_document->initialize(oMandant, ol::kSalesDocument)) {
    logDocumentErrors(m_document->errors(), m_document->errors().errorCount());
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Beleginitialisierung"), true);
    return false;
  }
  ol::Mandant& mandant = m_document->mandant();

  traceImportStep(QStringLiteral("Belegart setzen"));
  m_type = orderDocumentType(mandant, ol::kSalesDocument, m_docType);
  if (!m_type) return false;

  traceImportStep(QStringLiteral("Belegdatum setzen"));
  SetBelegDate(*m_document);

  traceImportStep(QStringLiteral("Beleg initialisieren"));
  // Takes date and period year from the head, which is why SetBelegDate has to run before it.
  m_document->setDocumentType(m_type->code(), m_document->head().date, m_document->head().periodYear);

  traceImportStep(QStringLiteral("Kunde setzen"));
  if (!setRecipient()) return false;

  traceImportStep(QStringLiteral("Adressen setzen"));
  SetBelegAddresses(*m_document);
  SetVKBelegContacts(*m_document);
  traceImportStep(QStringLiteral("Besteuerung prüfen"));
  // The same taxation value is handed on to AddZuschlaege and, after the store, to
  // TaxationWarning.
  SetBelegTaxation(*m_document, m_deliveryAddressTaxation);

  // Shares the document instead of copying it, so the changes made below are visible through
  // oBeleg as well. An import that ends earlier, for example at the recipient, does not touch
  // oBeleg.
  oBeleg = m_document;
  showOrderDocument(m_document);

  setMatchcode();
  SetBelegProcessLink(*m_document, m_account, m_link);
  SetVKBelegProcessMatchcode(*m_document);
  traceImportStep(QStringLiteral("Autotexte setzen"));
  m_document->applyAutoTexts();
  SetBelegCurrency(*m_document, true);
  SetBelegPriceMode(*m_document);
  SetVKBelegInvoiceRecipient(*m_document);
  SetVKBelegShopOrderId(*m_document);
  traceImportStep(QStringLiteral("Belegkopfdaten eintragen"));
  SetVKBelegTexts(*m_document);
  traceImportStep(QStringLiteral("Versandart setzen"));
  SetBelegShipping(*m_document);
  SetVKBelegFormVariant(*m_document);
  traceImportStep(QStringLiteral("Vertreter prüfen"));
  SetVKBelegRepresentative(*m_document);
  traceImportStep(QStringLiteral("AuswertungsKZ, Kostenstelle, kostenträger, Buchungskreis setzen"));
  SetVKBelegBookingFields(*m_document);
  traceImportStep(QStringLiteral("ZKD setzen"));
  SetBelegPayCond(*m_document);
  SetBelegPaymentTerms(*m_document);
  SetBelegCreditCard(*m_document);
  m_document->recalculate();
  return true;
}

// The prospect path needs both an account of exactly "Interessent" and a DocType starting with
// "VP"; any other combination is passed to setAccount as an ordinary account. The test uses the
// DocType text of the order, not the code of the type found for it.
bool SalesDocumentImport::setRecipient() {
  if (m_account == kProspect && m_docType.left(2) == QStringLiteral("VP")) {
    traceImportStep(QStringLiteral("Beleganlage (Vorverkaufsbeleg als Interessent)"));
    m_document->setProspectMode(true);
    // takeOverAddress() has no parameters, so prospect mode and address number must be in the
    // document before it is called.
    m_document->head().addressNumber = m_prospectAddress;
    if (!m_document->takeOverAddress()) {
      logDocumentErrors(m_document->errors(), m_document->errors().errorCount());
      WriteLog(gsLogFile,
               QStringLiteral("FEHLER: Beleginitialisierung (Vorverkaufsbeleg als Interessent), Adresse/Interessent setzen"),
               true);
      return false;
    }
    m_document->setProspectAccount(oConvertHelper.toText(m_document->mandant().property(404)));
    // The address number takes the place of a customer account as text, so address 4711 gives the
    // recipient account "4711".
    m_document->head().recipientAccount = QString::number(m_document->head().addressNumber);
    return true;
  }
  if (!m_document->setAccount(m_account)) {
    logDocumentErrors(m_document->errors(), m_document->errors().errorCount());
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Beleginitialisierung, Kunde setzen"), true);
    return false;
  }
  return true;
}

// Without an OrderMatchcode the parts are joined and then cut, so the shop name at the end suffers
// first. Order 1001 from shop "Muster" with both marks gives "Bestell-Nr: 1001 !NEUKUNDE!
// !ADR-ÄNDERUNG! (Shop:Muster)", which is 56 characters long and is stored ending in "(Shop:M".
void SalesDocumentImport::setMatchcode() {
  // A reference into the head, so each assignment below changes the document directly.
  QString& matchcode = m_document->head().matchcode;
  const QString orderId = shopOrderNumber();
  matchcode = QStringLiteral("Bestell-Nr: ") + orderId;
  if (m_newCustomer) matchcode += QStringLiteral(" !NEUKUNDE!");
  if (m_addressChanged) matchcode += QStringLiteral(" !ADR-ÄNDERUNG!");
  const QString orderMatchcode = orderValue(QStringLiteral("OrderMatchcode"));
  if (oConvertHelper.isEmpty(Variant(orderMatchcode))) {
    matchcode = (matchcode + QStringLiteral(" (Shop:") + cfg.Shopname + u')').left(kMatchcodeWidth);
  } else {
    // Replaces the text built so far, including the two marks: "Web $1" with order 1001 becomes
    // "Web 1001", even for a new customer.
    matchcode = oConvertHelper.replace(orderMatchcode, QStringLiteral("$1"), orderId).left(kMatchcodeWidth);
  }
}

bool CreateVKBelegFromOrder(QString& account, bool newCustomer, bool addressChanged, bool statusFeedback) {
  // Declared outside the try block, so it outlives the import object and ends on every way out,
  // including after an error was logged.
  const OrderDocumentViewScope viewScope;
  try {
    SalesDocumentImport import(account, newCustomer, addressChanged, statusFeedback);
    return import.run();
  } catch (const Error& e) {
    // The description is masked because an error raised while order data is processed may quote
    // payment data.
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: Belegverarbeitung, %1-%2").arg(e.number()).arg(maskPaymentData(e.description())),
             true);
    return false;
  }
}

}  // namespace zamo
