#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace zamo::ol {

class Document;
class Mandant;

// A follow-up document in the stand-in ERP, made from a stored document as a user of the ERP
// makes a delivery note or an invoice from an order: it joins the source's process and takes its
// positions over. The tests and the demo use it to let documents reach the states the status
// feedback reports.
//
// Prepares `document` as a follow-up of the stored document `sourceDocumentId` of the class
// (4000 sales, 4100 purchase): the type (typeCode, with `date`, today when invalid), the source's
// account and carrier (Versand), its shop order id without status flags (the user field
// USER_ZAMOWebCommerceID where the class registers it, else WebCommerceID or Zessionar; a new
// document has reported nothing yet), and the link to the source's process with its positions.
// Nothing is stored; the caller may change the document further and saves it. Raises zamo::Error
// (errors::kInvalidArgument) for an unknown class or type and a source that is not stored, and
// with the document's own entries when the ERP refuses the account or the link.
void prepareFollowUpDocument(Document& document, const std::shared_ptr<Mandant>& mandant, int documentClass,
                             std::int32_t sourceDocumentId, const QString& typeCode, const QDateTime& date);

// Saves a prepared document; raises zamo::Error (errors::kInvalidArgument) with the document's
// entries when the ERP refuses it. Returns its id (BelID).
std::int32_t saveFollowUpDocument(Document& document);

}  // namespace zamo::ol
