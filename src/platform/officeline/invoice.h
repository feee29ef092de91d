#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace zamo::ol {

class Mandant;

// An invoice in the stand-in ERP: the follow-up document (follow_up_document.h) that fulfils the
// process of a stored sales or purchase document, as the ERP's user makes the invoice of a
// delivered order. The tests and the demo use it to let documents reach the states the status
// feedback reports.
struct Invoice {
  // The document type; empty: VFR for a sales, ERE for a purchase document.
  QString typeCode;
  // Document date; invalid: today.
  QDateTime date;
  // Post the invoice to accounting (open_items.h), so that it has an open item to pay.
  bool post = true;
};

// Saves the invoice of the stored document `sourceDocumentId` of the class (4000 or 4100) with
// all the source's positions, marks the process fulfilled (GGErfuellt -1) and, with `post`, posts
// it to accounting in the same go. Returns the invoice's id (BelID). Raises zamo::Error
// (errors::kInvalidArgument) for an unknown class or type, a source that is not stored, and with
// the document's own entries when the ERP refuses the document; then nothing is stored.
std::int32_t saveInvoice(const std::shared_ptr<Mandant>& mandant, int documentClass, std::int32_t sourceDocumentId,
                         const Invoice& invoice = {});

}  // namespace zamo::ol
