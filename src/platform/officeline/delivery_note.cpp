/*
 * Builds a delivery note in memory as a follow-up of a stored document, applies the parcel number
 * and the differing quantities to the positions taken over, and saves it as the last step. A
 * refusal raised before that step leaves nothing stored.
 */
#include "platform/officeline/delivery_note.h"

#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/follow_up_document.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {

std::int32_t saveDeliveryNote(const std::shared_ptr<Mandant>& mandant, std::int32_t sourceDocumentId,
                              const DeliveryNote& note) {
  Document document;
  prepareFollowUpDocument(document, mandant, 4000, sourceDocumentId, note.typeCode, note.date);
  // The type is read through an optional, so this test relies on prepareFollowUpDocument() having
  // set it.
  if (!document.documentType()->deliveringFlag()) {
    raise(errors::kInvalidArgument, QStringLiteral("Belegart '%1' liefert nicht").arg(note.typeCode));
  }
  if (!note.parcelId.isEmpty()) document.setUserField(QStringLiteral("USER_ParcelID"), Variant(note.parcelId));
  for (auto it = note.quantities.cbegin(); it != note.quantities.cend(); ++it) {
    const auto position = document.positions().item(it.key());
    if (!position) raise(errors::kInvalidArgument, QStringLiteral("Position %1 nicht vorhanden").arg(it.key()));
    position->fields().quantity = it.value();
  }
  return saveFollowUpDocument(document);
}

}  // namespace zamo::ol
