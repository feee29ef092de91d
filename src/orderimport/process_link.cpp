// The link of a new document to an existing process: the process of an earlier order named by its
// shop order number, or (sales documents) the customer's last open process.
#include "orderimport/process_link.h"

#include "erp/document_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/document_import_steps.h"
#include "orderimport/order_elements.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/process_object.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

void step(const QString& line) { WriteLogExtended(gsLogFile, line); }

void warn(const QString& line) { WriteLog(gsLogFile, QStringLiteral("WARNUNG: ") + line, true); }

// Pre-sales types have no process of their own to join.
bool isPreSalesType(const ol::Document& document) {
  const auto& type = document.documentType();
  return type && type->baseCode().startsWith(QStringLiteral("VP"));
}

// A link the ERP refused would leave the document half in the process: the import stops instead.
void requireAccepted(bool accepted, ol::Document& document) {
  if (accepted) return;
  logDocumentErrors(document.errors(), document.errors().errorCount());
  const QString entry = document.errors().count() > 0 ? document.errors().item(1) : QString();
  throw Error(ol::errors::kInvalidArgument, QStringLiteral("Vorgangszuordnung abgelehnt: ") + entry);
}

void joinProcess(ol::Document& document, std::int32_t vorId) {
  ol::DocumentHead& head = document.head();
  head.processId = vorId;
  head.processMatchcode = ol::processMatchcode(document.mandant(), document.documentClass(), vorId);
}

// The process of the document that the reference names, of the document's own class. A purchase
// document has no pre-sales types, and its lines say "EK-Vorgang".
void linkByReference(ol::Document& document, const QString& reference, ProcessLink& link) {
  const bool purchase = document.isPurchase();
  const QString process = purchase ? QStringLiteral("EK-Vorgang") : QStringLiteral("Vorgang");
  step(QStringLiteral("Beleg-Referenz verarbeiten"));
  link.belId = gnFindDocument(reference, orderValue(QStringLiteral("RefDocType")), link.vorId, purchase);
  if (link.belId < 1) {
    warn(QStringLiteral("kein ") + process + QStringLiteral(" zu angegebener Referenz-Bestellnummer gefunden: ") + reference);
    return;
  }
  if (!purchase && isPreSalesType(document)) {
    warn(QStringLiteral("Vorgangszuordnung nicht möglich, Belegart ist ohne Vorgang, RefTransactionID: ") + reference);
    return;
  }
  if (link.vorId < 1) return;
  WriteLog(gsLogFile,
           process + QStringLiteral(" gefunden zu angegebener Referenz-Bestellnummer: (") + cfg.ShopID + u')' +
               reference + QStringLiteral(", Vorgang: ") + QString::number(link.vorId),
           true);
  // A sales document passes its document year, a purchase document the year of its date: the two
  // differ where the fiscal year does not start in January.
  const QDateTime date = document.head().date;
  const std::int32_t year = purchase ? date.date().year() : document.documentYear();
  requireAccepted(document.linkToProcess(link.belId, document.typeCode(), date, year, 0, true), document);
  requireAccepted(document.connectToDocument(link.belId, 0), document);
  document.head().linkFlag = 0;
  joinProcess(document, link.vorId);
  document.head().referencedDocument = link.belId;
  link.linked = true;
}

void linkToLastOpenProcess(ol::Document& document, const QString& account, ProcessLink& link) {
  step(QStringLiteral("Offenen Vorgang prüfen"));
  if (isPreSalesType(document)) {
    warn(QStringLiteral("Vorgangszuordnung nicht möglich, Belegart ist ohne Vorgang"));
    return;
  }
  link.belId = gnLastBelID(account, true);
  link.vorId = gnLastVorID(account, true);
  if (link.belId < 1 || link.vorId < 1) return;
  WriteLog(gsLogFile,
           QStringLiteral("Beleg wird dem letzten offenen Vorgang zugeordnet, Vorgang: ") + QString::number(link.vorId),
           true);
  const QDateTime date = document.head().date;
  requireAccepted(document.linkToProcess(link.belId, document.typeCode(), date, date.date().year(), 0, false),
                  document);
  joinProcess(document, link.vorId);
  link.linked = true;
}

}  // namespace

std::int16_t openProcessMode() {
  if (orderElementGiven(QStringLiteral("UseLastOpenVorID"))) {
    return oConvertHelper.toInt(Variant(orderValue(QStringLiteral("UseLastOpenVorID"))));
  }
  return cfg.UseLastOpenVorID;
}

void SetBelegProcessLink(ol::Document& document, const QString& account, ProcessLink& link) {
  link = ProcessLink{};
  link.openProcessMode = openProcessMode();
  const QString reference = orderValue(QStringLiteral("RefTransactionID"));
  if (!oConvertHelper.isEmpty(Variant(reference))) {
    linkByReference(document, reference, link);
  } else if (link.openProcessMode == 1 || link.openProcessMode == 2) {
    linkToLastOpenProcess(document, account, link);
  }
}

void SetEKBelegProcessLink(ol::Document& document, ProcessLink& link) {
  link = ProcessLink{};
  const QString reference = orderValue(QStringLiteral("RefTransactionID"));
  if (!oConvertHelper.isEmpty(Variant(reference))) linkByReference(document, reference, link);
}

bool processLinkAllowsSurcharges(const ProcessLink& link) { return !link.linked || link.openProcessMode <= 1; }

void ResetReferencedProcess(const ProcessLink& link) {
  if (link.vorId < 1 || !orderElementGiven(QStringLiteral("RefTransactionID"))) return;
  if (!gbGetGGErfuellt(link.vorId)) return;
  if (gbSetGGErfuellt(link.vorId, false)) {
    WriteLog(gsLogFile,
             QStringLiteral("Beleg mit Referenz, Vorgang auf nicht Erfüllt zurückgesetzt, Vorgang: ") +
                 QString::number(link.vorId),
             true);
  }
}

}  // namespace zamo
