#pragma once

#include <QString>
#include <optional>

#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "platform/officeline/document_type.h"
#include "platform/values/error.h"

namespace zamo {

namespace ol {
class Document;
class Mandant;
class OLErrorCollection;
}  // namespace ol

// The steps that the sales and the purchase document import take alike on their document, from
// its type to the stored document. Each works on a document of either class (ol::kSalesDocument,
// ol::kPurchaseDocument) and says where the two classes' texts differ. All need a login and the
// current order; step lines go to the extended log only.

// At most this many entries of a document's error list reach the log.
inline constexpr int kLoggedDocumentErrors = 5;

// Writes the entries 1 to `count` of the list, at most kLoggedDocumentErrors, each as "FEHLER: "
// and its text (payment data masked).
void logDocumentErrors(const ol::OLErrorCollection& errors, int count);

// The document type the current order asks for in the class's catalogue: `docType` (the order's
// DocType), or OLDocType when the order has none. None, after the log line "FEHLER: unbekannte
// Belegart aus XML-Datei, " + DocType or "FEHLER: unbekannte Belegart, " + OLDocType (a purchase
// document: "EK-Belegart"), when the catalogue has no such type. Failures of the database raise
// zamo::Error.
std::optional<ol::DocumentType> orderDocumentType(ol::Mandant& mandant, int documentClass, const QString& docType);

// Date, period, years and user of a new document: the document date is the day of OrderDate
// when that is a valid date, else today; the period is the Mandant's for that date; the period
// year and the document year are the period's first four digits; the delivery date is the
// document date, with its delivery-date key; the user is OLUser.
void SetBelegDate(ol::Document& document);

// Checks the document, prepares the stock functions and saves it, parked (state 1) with `park`.
// True when it is stored. A refused check logs up to five errors of the document's list and
// "FEHLER: Beleg prüfen/validieren fehlgeschlagen" (purchase: "FEHLER: Beleg prüfen
// fehlgeschlagen"); a refused save logs up to five errors, or the other entries when the list
// holds no error, and "FEHLER: Beleg speichern fehlgeschlagen" (a sales document being parked:
// "FEHLER: Beleg parken fehlgeschlagen"). A purchase document logs the first five entries of its
// list after either refusal, errors and warnings alike. Either refusal sets oBeleg to null and
// stores nothing.
// Errors the document raises reach the caller.
bool storeOrderDocument(ol::Document& document, bool park);

// Runs one step that follows a stored document: a step that raises zamo::Error is logged as
// "FEHLER: Belegverarbeitung nach dem Speichern (<name>), <number>-<description>" and the steps
// after it still run, since nothing undoes the save.
template <class Step>
void afterStoreStep(const QString& name, Step&& run) {
  try {
    run();
  } catch (const Error& e) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: Belegverarbeitung nach dem Speichern (%1), %2-%3")
                 .arg(name)
                 .arg(e.number())
                 .arg(maskPaymentData(e.description())),
             true);
  }
}

}  // namespace zamo
