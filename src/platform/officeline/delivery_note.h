#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/values/currency.h"

namespace zamo::ol {

class Mandant;

// A delivery in the stand-in ERP: a follow-up document of a delivering type (GGGeliefertWirkung 1)
// that joins the process of a stored sales document and takes its positions over, as a user of the
// ERP makes a delivery note from an order. The tests and the demo use it to let documents reach the
// states the status feedback reports.
struct DeliveryNote {
  // The sales document type of the new document; it must deliver.
  QString typeCode = QStringLiteral("VLL");
  // Document date; invalid: today.
  QDateTime date;
  // The parcel number, written into the user field USER_ParcelID; empty writes nothing. A parcel
  // number on a Mandant without that registered field is refused.
  QString parcelId;
  // Quantities by position (1-based, in the source's document order); a position not named
  // delivers its whole quantity, one named with 0 delivers nothing.
  QMap<int, Currency> quantities;
};

// Saves the delivery note of the stored sales document `sourceDocumentId`: the source's account,
// its carrier (Versand) and its shop order id without status flags (the user field
// USER_ZAMOWebCommerceID where "VKBeleg" registers it, else WebCommerceID), and the source's
// positions, whose process lines the delivery raises by the delivered quantities. Returns the new
// document's id (BelID). Raises zamo::Error (errors::kInvalidArgument) for a type that does not
// deliver or is unknown, a source that is not stored, and with the document's own entries when the
// ERP refuses the document; then nothing is stored.
std::int32_t saveDeliveryNote(const std::shared_ptr<Mandant>& mandant, std::int32_t sourceDocumentId,
                              const DeliveryNote& note);

}  // namespace zamo::ol
