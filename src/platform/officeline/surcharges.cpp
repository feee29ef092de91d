/*
 * Carries surcharge lines from their creation for one document to their rows in the database. A
 * line is first bound to a document, then filled by the caller, then checked and copied into that
 * document's list, which is finally written out row by row under the document's id.
 */
#include "platform/officeline/surcharges.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/stored_values.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {

bool Surcharge::initialize(const Document& document) {
  // On failure an earlier binding and its fields stay as they were; on success the fields are
  // reset, so one object can serve for several lines in turn.
  if (!document.isInitialized() || document.isStored()) return false;
  m_document = &document;
  m_fields = SurchargeFields();
  return true;
}

const SurchargeFields& DocumentSurcharges::item(int index) const {
  if (index < 1 || index > count()) {
    raise(errors::kInvalidArgument, QStringLiteral("Zuschlag %1 gibt es nicht").arg(index));
  }
  // Callers count from 1, the list from 0.
  return m_items.at(index - 1);
}

void DocumentSurcharges::add(const Surcharge& surcharge) {
  m_document.requireChangeable();
  const SurchargeFields& fields = surcharge.fields();
  enterFaultPoint(FaultPoint::AddSurcharge, QStringLiteral("AddSurcharge(%1)").arg(fields.typeId));
  // Compares addresses, so a line bound to another document object is refused, as is one never
  // initialised, whose pointer is null.
  if (surcharge.document() != &m_document) {
    raise(errors::kInvalidArgument, QStringLiteral("Der Zuschlag ist nicht für diesen Beleg initialisiert"));
  }
  Mandant& mandant = m_document.mandant();
  if (mandant.database().count(QStringLiteral("KHKZuschlagsarten"), QStringLiteral("Mandant = %1 AND ZuschlagID = %2")
                                                                         .arg(mandant.number())
                                                                         .arg(fields.typeId)) == 0) {
    raise(errors::kInvalidArgument, QStringLiteral("Zuschlagsart %1 ist unbekannt").arg(fields.typeId));
  }
  // Called only for the error it raises when the tax code has no rate; the result is not used. It
  // has to stay ahead of the append so that a refused line leaves the list unchanged.
  mandant.taxRate(fields.taxCode, m_document.currency().code());
  m_items.append(fields);
}

void Document::storeSurcharges(std::int32_t documentId) {
  if (m_surcharges.count() == 0) return;  // nothing to write: no statement
  db::Connection& connection = m_mandant->database().connection();
  // The condition matches no row, so the recordset opens empty and merely supplies the columns for
  // the new rows.
  db::Recordset row = connection.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 2").arg(tables().surcharges),
                                               {}, db::LockType::Optimistic);
  for (int i = 1; i <= m_surcharges.count(); ++i) {
    const SurchargeFields& line = m_surcharges.item(i);
    row.addNew();
    row[QStringLiteral("Mandant")] = Variant::fromInt16(m_mandant->number());
    // Takes the id passed in, not the line's documentKey, which can still be 0 from before the
    // save.
    row[QStringLiteral("BelID")] = Variant(documentId);
    row[QStringLiteral("Zeile")] = Variant(i);
    row[QStringLiteral("Lfdnr")] = Variant(line.sequence);
    row[QStringLiteral("ZuschlagID")] = Variant(line.typeId);
    row[QStringLiteral("Zuschlagsart")] = storedText(line.typeName);
    row[QStringLiteral("Nettobetrag")] = Variant(line.netAmount);
    row[QStringLiteral("Steuercode")] = Variant::fromInt16(line.taxCode);
    row[QStringLiteral("Steuerklasse")] = Variant::fromInt16(line.taxClass);
    row[QStringLiteral("Erloeskonto")] = storedText(line.revenueAccount);
    row[QStringLiteral("Erloescode")] = Variant::fromInt16(line.revenueCode);
    row[QStringLiteral("Steuerbetrag")] = Variant(line.taxAmount);
    row[QStringLiteral("Betrag")] = Variant(line.amount);
    row.update();
  }
}

}  // namespace zamo::ol
