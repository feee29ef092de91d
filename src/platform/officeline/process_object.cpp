/*
 * Marks a process as fulfilled and reads its matchcode, each with one statement keyed by Mandant
 * and process id. The document class selects the table through a shared helper, which raises for
 * an unknown class before any statement runs.
 */
#include "platform/officeline/process_object.h"

#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

const DocumentTables& tablesOf(int documentClass) {
  const DocumentTables* tables = DocumentTables::forClass(documentClass);
  if (!tables) raise(errors::kInvalidArgument, QStringLiteral("Unbekannte Belegklasse %1").arg(documentClass));
  return *tables;
}

}  // namespace

bool ProcessObject::setFulfilled(Mandant& mandant, std::int32_t processId, int documentClass) {
  // The table name comes from the fixed class lookup and goes into the text, since SQL parameters
  // can only stand for values. The affected row count tells whether the process was found.
  return mandant.database().execute(QStringLiteral("UPDATE %1 SET GGErfuellt = -1 WHERE Mandant = ? AND VorID = ?")
                                        .arg(tablesOf(documentClass).processes),
                                    {Variant::fromInt16(mandant.number()), Variant(processId)}) > 0;
}

QString processMatchcode(Mandant& mandant, int documentClass, std::int32_t processId) {
  db::Recordset rs = mandant.database().connection().openRecordset(
      QStringLiteral("SELECT Matchcode FROM %1 WHERE Mandant = ? AND VorID = ?").arg(tablesOf(documentClass).processes),
      {Variant::fromInt16(mandant.number()), Variant(processId)});
  return rs.isEOF() ? QString() : rs.value(0).toText();
}

}  // namespace zamo::ol
