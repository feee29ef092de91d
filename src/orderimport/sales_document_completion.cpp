// The second half of the sales document import: positions, totals, check, park or save, and the
// steps that follow a stored document, none of which can undo it.
#include "foundation/configuration.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/batch_print.h"
#include "orderimport/document_discounts.h"
#include "orderimport/document_import_steps.h"
#include "orderimport/document_surcharges.h"
#include "orderimport/last_order_id.h"
#include "orderimport/order_document.h"
#include "orderimport/process_link.h"
#include "orderimport/sales_document_state.h"
#include "orderimport/sales_positions.h"
#include "orderimport/sales_taxation.h"
#include "orderimport/user_fields_import.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"
#include "statusfeedback/order_confirmation.h"
#include "transfer/mail.h"

namespace zamo {
namespace {

void traceStep(const QString& line) { WriteLogExtended(gsLogFile, line); }

QString transactionId() { return orderValue(QStringLiteral("TransactionID")); }

}  // namespace

// Relies on buildHead() having succeeded: the document, its type, the process link and the
// taxation value come from there. Up to the store a false result ends the import; once
// storeOrderDocument has succeeded, the remaining steps have no result that is looked at.
bool SalesDocumentImport::complete() {
  ol::Document& document = *m_document;

  traceStep(QStringLiteral("Positionen anfügen"));
  bool stockFlag = m_type->stockFlag();
  QString errorText;
  // positionsFailed() is called only after a failure, and its result says whether the import goes
  // on. With ParkOnError it returns true, and the document continues through discounts and
  // surcharges with the positions it has.
  if (!AddVKBelegPositions(document, errorText, stockFlag) && !positionsFailed(errorText)) return false;

  traceStep(QStringLiteral("Beleg-Recalc"));
  // Brings the totals up to date with the new positions before the discounts are applied. The same
  // is repeated before the surcharges and before the store, so each stage starts from the result
  // of the one before.
  document.recalculate();
  traceStep(QStringLiteral("Rabatte prüfen"));
  traceStep(QStringLiteral("Rabatte"));
  SetBelegDiscounts(document);
  traceStep(QStringLiteral("User-Felder"));
  SetBelegUserFields(document, false);
  document.recalculate();
  traceStep(QStringLiteral("Zuschläge"));
  // m_link was passed to SetBelegProcessLink while the head was built; depending on it, the
  // surcharges are left out altogether.
  if (processLinkAllowsSurcharges(m_link)) AddZuschlaege(document, m_deliveryAddressTaxation);
  document.recalculate();

  if (!storeOrderDocument(document, m_park)) return false;
  afterStore();
  return true;
}

// Logs and mails the failure in both modes, then decides by ParkOnError whether the import
// continues. The error text is masked for the log because it can carry payment data from the
// order.
bool SalesDocumentImport::positionsFailed(const QString& errorText) {
  WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + maskPaymentData(errorText), true);
  if (IsEMailConfigured()) sendPositionsFailureMail(errorText);
  if (!cfg.ParkOnError) return false;
  WriteLog(gsLogFile,
           QStringLiteral("WARNUNG: Beleg-Positionen konnten nicht korrekt angefügt werden (") +
               maskPaymentData(errorText) + QStringLiteral("), Beleg wird geparkt"),
           true);
  // Read twice later: storeOrderDocument receives it, and afterStore() adds "(geparkt)" to the log
  // line.
  m_park = true;
  return true;
}

// The outcome of the mail is only logged and does not influence whether the import goes on. The
// recipient is read from the document, so the account must have been set before.
void SalesDocumentImport::sendPositionsFailureMail(const QString& errorText) {
  const QString id = transactionId();
  const QString subject =
      QStringLiteral("ZAMO-Fehler: Bestellimport fehlerhaft - Shop-Bestellnummer: ") + id;
  const QString body = QStringList{QStringLiteral("Belegimport konnte nicht ausgeführt werden:"),
                                   QStringLiteral("Shop-Bestellnummer: ") + id,
                                   QStringLiteral("Kunde: ") + m_document->recipientAccount() + QStringLiteral(" - ") +
                                       m_document->recipientName(),
                                   QStringLiteral("Fehler:") + errorText}
                           .join(QStringLiteral("\r\n"));
  clsEMail mail;
  QString status;
  QString error;
  // Subject and body are masked as whole strings, after the id, the recipient and the error text
  // were put in, so no inserted part bypasses the mask.
  const QString sent = mail.gbSendEMail(cfg.LOGEMailAddressSender, cfg.LOGEMailAddressReceiver,
                                        maskPaymentData(subject), maskPaymentData(body), cfg.LOGEMailSMTPServer,
                                        cfg.LOGEMailSMTPUser, cfg.LOGEMailSMTPPassword, status, error);
  // The result is a text, not a bool: anything other than exactly "True" counts as not sent, and
  // `status` and `error` then supply the details.
  if (sent == QStringLiteral("True")) {
    WriteLog(gsLogFile,
             QStringLiteral("EMail mit 'Bestellimport fehlerhaft' - Shop-Bestellnummer: ") + maskPaymentData(id) +
                 QStringLiteral(" wurde gesendet"),
             true);
  } else {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: EMail mit 'Bestellimport fehlerhaft' - Shop-Bestellnummer: ") + maskPaymentData(id) +
                 QStringLiteral(" konnte nicht gesendet werden, Status:") + status + QStringLiteral(", Fehler:") + error,
             true);
  }
}

void SalesDocumentImport::afterStore() {
  ol::Document& document = *m_document;
  // Joined once for the log lines below; year 2024 and number 17 give "2024-17".
  const QString number = QStringLiteral("%1-%2").arg(document.documentYear()).arg(document.documentNumber());

  afterStoreStep(QStringLiteral("Besteuerung"), [&] { TaxationWarning(document, m_deliveryAddressTaxation); });

  // The address number is the one that run() took from the account text, so the prospect wording
  // appears only if a number of at least 1 was given.
  QString lead = m_prospectAddress >= 1 ? QStringLiteral("Beleg (Vorverkaufsbeleg als Interessent) wurde angelegt/gespeichert")
                                        : QStringLiteral("Beleg wurde angelegt/gespeichert");
  if (m_park) lead += QStringLiteral(" (geparkt)");
  WriteLog(gsLogFile,
           lead + QStringLiteral(", Belegart: ") + m_type->name() + QStringLiteral(" (") + m_type->code() +
               QStringLiteral("), Belegnummer: ") + number,
           true);

  // Placed after the store, so a document that was refused never gets as far as resetting the
  // process it refers to.
  afterStoreStep(QStringLiteral("Vorgang"), [&] { ResetReferencedProcess(m_link); });

  // A false result leads to a warning only if OLPrintProcess is configured; with an empty setting
  // the document stays unprinted without a line.
  if (PrintBelegToBatch(document.documentId(), document.typeCode(), true)) {
    WriteLog(gsLogFile, QStringLiteral("Beleg wurde in den Stapel gedruckt, Belegnummer: ") + number, true);
  } else if (!cfg.OLPrintProcess.isEmpty()) {
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: Beleg wurde nicht gedruckt, Belegnummer: ") + number, true);
  }

  if (!m_statusFeedback) return;
  const QString id = transactionId();
  // The INI file is written only if the order moves the key. Neither an unchanged key nor a failed
  // write keeps the confirmation below from being sent.
  if (!storedOrderMovesLastOrderID()) {
    // Another intake's order: the shop's fetch asks for the orders after its own last one.
    traceStep(QStringLiteral("LastOrderID unverändert, Bestellung stammt nicht aus dem Bestellabruf des Shops, Bestell-Nr: ") +
              maskPaymentData(id));
  } else if (!gbWriteINI(gsINIFile, QStringLiteral("SellOrderImport"), QStringLiteral("LastOrderID"), id, false)) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: LastOrderID '%1' konnte nicht in die Konfigurationsdatei '%2' geschrieben werden")
                 .arg(maskPaymentData(id), gsINIFile),
             true);
  }
  afterStoreStep(QStringLiteral("Shop-Rückmeldung"), [&] { SetShopOrderStatus(id, document.recipientAccount()); });
}

}  // namespace zamo
