/*
 * Gives a new document its type, date and user, then checks and saves it. Refusals are logged here
 * and reported through the return value, while raised errors pass through, as nothing here catches
 * them. SetBelegDate has to run before storeOrderDocument, which hands the head's date and period
 * year to the stock functions.
 */
#include "orderimport/document_import_steps.h"

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/settings.h"
#include "orderimport/order_document.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/stock_functions.h"
#include "platform/values/date_text.h"

namespace zamo {
namespace {

void step(const QString& line) { WriteLogExtended(gsLogFile, line); }

// The document date: the day of OrderDate when that is a valid date, else today.
QDateTime documentDate() {
  const QString orderDate = orderValue(QStringLiteral("OrderDate"));
  if (!oConvertHelper.isEmpty(Variant(orderDate)) && oDateHelper.isDate(Variant(orderDate))) {
    return makeDateTime(oDateHelper.toDate(Variant(orderDate)).date());
  }
  return todayDate();
}

}  // namespace

void logDocumentErrors(const ol::OLErrorCollection& errors, int count) {
  // Entries count from 1. A count of 8 logs entries 1 to 5, a count of 0 logs nothing.
  for (int i = 1; i <= count && i <= kLoggedDocumentErrors; ++i) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + maskPaymentData(errors.item(i)), true);
  }
}

std::optional<ol::DocumentType> orderDocumentType(ol::Mandant& mandant, int documentClass, const QString& docType) {
  const QString kind = documentClass == ol::kPurchaseDocument ? QStringLiteral("EK-Belegart") : QStringLiteral("Belegart");
  const bool fromOrder = !docType.isEmpty();
  // Only an empty DocType falls back to the setting. An unknown one from the order fails instead
  // of being replaced by OLDocType.
  const QString code = fromOrder ? docType : cfg.OLDocType;
  std::optional<ol::DocumentType> type = ol::DocumentTypeCatalogue().find(mandant, documentClass, code);
  if (!type) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: unbekannte ") + kind +
                 (fromOrder ? QStringLiteral(" aus XML-Datei, ") : QStringLiteral(", ")) + code,
             true);
  }
  return type;
}

void SetBelegDate(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  const QDateTime date = documentDate();
  head.date = date;
  head.period = document.mandant().period(date);
  // The year comes from the period, not from the calendar date: period 202403 gives 2024. Where
  // the Mandant's period lies in another year than the date, both year fields follow the period.
  const std::int32_t periodYear = QString::number(head.period).left(4).toInt();
  head.periodYear = periodYear;
  head.deliveryDateKey = oDateHelper.deliveryDateKey(date);
  head.deliveryDate = date;
  head.documentYear = static_cast<std::int16_t>(periodYear);
  head.user = cfg.OLUser;
}

bool storeOrderDocument(ol::Document& document, bool park) {
  const bool purchase = document.isPurchase();
  // A purchase document logs the first entries of its list whatever their kind, a sales document
  // its errors (after a refused save its other entries when it has no error).
  const ol::OLErrorCollection& errors = document.errors();
  step(QStringLiteral("Beleg validieren"));
  if (!document.check()) {
    logDocumentErrors(errors, purchase ? errors.count() : errors.errorCount());
    WriteLog(gsLogFile,
             purchase ? QStringLiteral("FEHLER: Beleg prüfen fehlgeschlagen")
                      : QStringLiteral("FEHLER: Beleg prüfen/validieren fehlgeschlagen"),
             true);
    // Comes after the logging because errors refers to the document's list, which must not be read
    // once oBeleg may have released the document.
    oBeleg.reset();
    return false;
  }

  step(QStringLiteral("Lagerfunktionen initialisieren"));
  ol::StockFunctions stockFunctions;
  // Done only for a document that passed the check. The object stays alive until the function
  // returns, so it spans the save.
  stockFunctions.initialize(document.mandant(), document.head().date, document.head().periodYear);

  if (park) {
    step(QStringLiteral("Beleg parken"));
    document.park();
  } else {
    step(QStringLiteral("Beleg speichern"));
  }
  if (!document.save()) {
    // For a sales document with 2 errors and 3 other entries the count is 2; with no error and 3
    // others it is 3, so a refusal still leaves its reasons in the log.
    logDocumentErrors(errors, purchase || errors.errorCount() == 0 ? errors.count() : errors.errorCount());
    WriteLog(gsLogFile,
             park && !purchase ? QStringLiteral("FEHLER: Beleg parken fehlgeschlagen")
                               : QStringLiteral("FEHLER: Beleg speichern fehlgeschlagen"),
             true);
    oBeleg.reset();
    return false;
  }
  return true;
}

}  // namespace zamo
