/*
 * Makes a new document from a stored one in two steps, between which the caller may change it.
 * prepareFollowUpDocument reads the source's head, fills the caller's Document and links it to the
 * source's process; saveFollowUpDocument stores it and returns the id. Document reports a refusal
 * by returning false, and both functions turn that into a raised error.
 */
#include "platform/officeline/follow_up_document.h"

#include <QStringList>

#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

const QString kShopOrderIdField = QStringLiteral("USER_ZAMOWebCommerceID");

// Never returns: it raises with the step's name and the document's entries joined by "; ", errors
// before warnings.
[[noreturn]] void refuse(Document& document, const QString& what) {
  raise(errors::kInvalidArgument, what + QStringLiteral(": ") + document.errors().entries().join(QStringLiteral("; ")));
}

}  // namespace

void prepareFollowUpDocument(Document& document, const std::shared_ptr<Mandant>& mandant, int documentClass,
                             std::int32_t sourceDocumentId, const QString& typeCode, const QDateTime& date) {
  const DocumentTables* tables = DocumentTables::forClass(documentClass);
  if (tables == nullptr) raise(errors::kInvalidArgument, QStringLiteral("Belegklasse %1 ist unbekannt").arg(documentClass));
  // Decides both which column the shop order id is read from and where it is written below; the
  // two places have to agree.
  const bool userField =
      mandant->database().count(QStringLiteral("USysClassFields"), QStringLiteral("Class = '%1' AND Field = '%2'")
                                                                       .arg(tables->userFieldClass, kShopOrderIdField)) > 0;
  db::Recordset source = mandant->database().openRecordset(
      QStringLiteral("SELECT A0Empfaenger, Versand, %1 FROM %2 WHERE Mandant = ? AND BelID = ?")
          .arg(userField ? kShopOrderIdField : tables->shopOrderIdColumn, tables->heads),
      {Variant::fromInt16(mandant->number()), Variant(sourceDocumentId)}, kOpenStatic, kLockReadOnly);
  // Checked before initialize, so an unknown source leaves the caller's document untouched.
  if (source.isEOF()) raise(errors::kInvalidArgument, QStringLiteral("Beleg %1 nicht gefunden").arg(sourceDocumentId));

  // This one day drives the type lookup, the period and the process link, so they cannot fall on
  // different dates.
  const QDateTime day = date.isValid() ? date : QDateTime(QDate::currentDate(), QTime(0, 0));
  document.initialize(mandant, documentClass);
  if (!document.setDocumentType(typeCode, day, day.date().year())) {
    raise(errors::kInvalidArgument, QStringLiteral("Belegart '%1' ist unbekannt").arg(typeCode));
  }
  // Year times 1000 plus month: a day in March 2024 gives 2024003.
  document.head().period = mandant->period(day);
  if (!document.setAccount(source.value(0).toText())) refuse(document, QStringLiteral("Konto"));
  document.head().carrier = source.value(1).toText();
  // Keeps what stands before the first "|" and so drops the status flags: "1001|A|B" becomes
  // "1001". Without a "|" the whole text stays.
  const QString shopOrderId = source.value(2).toText().section(u'|', 0, 0);
  if (!shopOrderId.isEmpty()) {
    if (userField) {
      document.setUserField(kShopOrderIdField, Variant(shopOrderId));
    } else if (documentClass == 4000) {
      document.head().webCommerceId = shopOrderId;
    } else {
      document.head().assignee = shopOrderId;
    }
  }
  if (!document.linkToProcess(sourceDocumentId, typeCode, day, day.date().year(), 0, true)) {
    refuse(document, QStringLiteral("Vorgang"));
  }
}

std::int32_t saveFollowUpDocument(Document& document) {
  if (!document.save()) refuse(document, QStringLiteral("Speichern"));
  return document.documentId();
}

}  // namespace zamo::ol
