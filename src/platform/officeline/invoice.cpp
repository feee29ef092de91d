/*
 * Turns a stored document into its invoice: prepares and saves a follow-up document, marks the
 * processes it is linked to as fulfilled and, on request, posts it to accounting. The steps run in
 * this order because the later ones need the id that saving gives.
 */
#include "platform/officeline/invoice.h"

#include <optional>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/follow_up_document.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/open_items.h"
#include "platform/officeline/process_object.h"

namespace zamo::ol {

std::int32_t saveInvoice(const std::shared_ptr<Mandant>& mandant, int documentClass, std::int32_t sourceDocumentId,
                         const Invoice& invoice) {
  const QString type =
      invoice.typeCode.isEmpty() ? (documentClass == 4100 ? QStringLiteral("ERE") : QStringLiteral("VFR")) : invoice.typeCode;
  db::Connection& connection = mandant->database().connection();
  // The invoice, the fulfilled process and the posting stand or fall together.
  std::optional<db::TransactionGuard> transaction;
  // Inside a caller's transaction no guard is made, and committing stays the caller's job.
  // Otherwise an error raised before the commit below leaves through the guard, which takes the
  // saved invoice back.
  if (!connection.inTransaction()) transaction.emplace(connection);
  Document document;
  prepareFollowUpDocument(document, mandant, documentClass, sourceDocumentId, type, invoice.date);
  const std::int32_t id = saveFollowUpDocument(document);
  // The link rows are found under the new invoice's id, not the source's, so this has to follow
  // the save.
  db::Recordset process = mandant->database().openRecordset(
      QStringLiteral("SELECT VorID FROM %1 WHERE Mandant = ? AND BelID = ?")
          .arg(documentClass == 4100 ? QStringLiteral("KHKEKBelegeVorgaenge") : QStringLiteral("KHKVKBelegeVorgaenge")),
      {Variant::fromInt16(mandant->number()), Variant(id)}, kOpenStatic, kLockReadOnly);
  for (; !process.isEOF(); process.moveNext()) {
    ProcessObject().setFulfilled(*mandant, process.value(0).toInt32(), documentClass);
  }
  if (invoice.post) postToAccounting(*mandant, documentClass, id, invoice.date);
  if (transaction) transaction->commit();
  return id;
}

}  // namespace zamo::ol
