#include "platform/officeline/delivery_note.h"

#include <QStringList>

#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

const QString kShopOrderIdField = QStringLiteral("USER_ZAMOWebCommerceID");
const QString kParcelField = QStringLiteral("USER_ParcelID");

bool salesFieldRegistered(Mandant& mandant, const QString& field) {
  return mandant.database().count(QStringLiteral("USysClassFields"),
                                  QStringLiteral("Class = 'VKBeleg' AND Field = '%1'").arg(field)) > 0;
}

[[noreturn]] void refuse(Document& document, const QString& what) {
  raise(errors::kInvalidArgument, what + QStringLiteral(": ") + document.errors().entries().join(QStringLiteral("; ")));
}

}  // namespace

std::int32_t saveDeliveryNote(const std::shared_ptr<Mandant>& mandant, std::int32_t sourceDocumentId,
                              const DeliveryNote& note) {
  const bool userField = salesFieldRegistered(*mandant, kShopOrderIdField);
  db::Recordset source = mandant->database().openRecordset(
      QStringLiteral("SELECT A0Empfaenger, Versand, %1 FROM KHKVKBelege WHERE Mandant = ? AND BelID = ?")
          .arg(userField ? kShopOrderIdField : QStringLiteral("WebCommerceID")),
      {Variant::fromInt16(mandant->number()), Variant(sourceDocumentId)}, kOpenStatic, kLockReadOnly);
  if (source.isEOF()) raise(errors::kInvalidArgument, QStringLiteral("Beleg %1 nicht gefunden").arg(sourceDocumentId));

  const QDateTime date = note.date.isValid() ? note.date : QDateTime(QDate::currentDate(), QTime(0, 0));
  Document document;
  document.initialize(mandant, 4000);
  if (!document.setDocumentType(note.typeCode, date, date.date().year())) {
    raise(errors::kInvalidArgument, QStringLiteral("Belegart '%1' ist unbekannt").arg(note.typeCode));
  }
  if (!document.documentType()->deliveringFlag()) {
    raise(errors::kInvalidArgument, QStringLiteral("Belegart '%1' liefert nicht").arg(note.typeCode));
  }
  document.head().period = mandant->period(date);
  if (!document.setAccount(source.value(0).toText())) refuse(document, QStringLiteral("Konto"));
  document.head().carrier = source.value(1).toText();
  // A new document has reported nothing yet: it carries the order's id without the source's flags.
  const QString shopOrderId = source.value(2).toText().section(u'|', 0, 0);
  if (!shopOrderId.isEmpty()) {
    if (userField) {
      document.setUserField(kShopOrderIdField, Variant(shopOrderId));
    } else {
      document.head().webCommerceId = shopOrderId;
    }
  }
  if (!note.parcelId.isEmpty()) document.setUserField(kParcelField, Variant(note.parcelId));

  if (!document.linkToProcess(sourceDocumentId, note.typeCode, date, date.date().year(), 0, true)) {
    refuse(document, QStringLiteral("Vorgang"));
  }
  for (auto it = note.quantities.cbegin(); it != note.quantities.cend(); ++it) {
    const auto position = document.positions().item(it.key());
    if (!position) raise(errors::kInvalidArgument, QStringLiteral("Position %1 nicht vorhanden").arg(it.key()));
    position->fields().quantity = it.value();
  }
  if (!document.save()) refuse(document, QStringLiteral("Speichern"));
  return document.documentId();
}

}  // namespace zamo::ol
