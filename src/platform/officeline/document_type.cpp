/*
 * Looks a document type up in the database and hands it out as a value that no longer depends on
 * the recordsets. The class selects the table through DocumentTables::forClass, the type's row
 * gives the basic data, and a second row, kept per Mandant, adds stock allocation and texts. A
 * missing type row ends the search, a missing details row only leaves defaults.
 */
#include "platform/officeline/document_type.h"

#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"

namespace zamo::ol {

DocumentType::DocumentType(int documentClass, QString code, QString name, QString baseCode, std::int16_t kind,
                           bool stockFlag, bool deliveringFlag, bool stockAllocationFlag, QString headText,
                           QString footText)
    : m_documentClass(documentClass),
      m_code(std::move(code)),
      m_name(std::move(name)),
      m_baseCode(std::move(baseCode)),
      m_kind(kind),
      m_stockFlag(stockFlag),
      m_deliveringFlag(deliveringFlag),
      m_stockAllocationFlag(stockAllocationFlag),
      m_headText(std::move(headText)),
      m_footText(std::move(footText)) {}

std::optional<DocumentType> DocumentTypeCatalogue::find(Mandant& mandant, int documentClass,
                                                        const QString& code) const {
  const DocumentTables* tables = DocumentTables::forClass(documentClass);
  // The trimming serves this test only; the queries below get the code as it was passed.
  if (!tables || code.trimmed().isEmpty()) return std::nullopt;
  db::Connection& connection = mandant.database().connection();
  // Only the table name, taken from the fixed set, goes into the SQL text; the code is bound as a
  // parameter. The values are read by index below, so the column order matters.
  db::Recordset type = connection.openRecordset(
      QStringLiteral("SELECT Kennzeichen, Bezeichnung, Basiskennzeichen, Art, Lagerbuchung, GGGeliefertWirkung FROM %1 "
                     "WHERE Kennzeichen = ?")
          .arg(tables->types),
      {Variant(code)});
  if (type.isEOF()) return std::nullopt;
  db::Recordset details = connection.openRecordset(
      QStringLiteral("SELECT StockAllocation, HeadText, FootText FROM ZamoDocumentTypeDetails "
                     "WHERE Mandant = ? AND DocumentClass = ? AND TypeCode = ?"),
      {Variant::fromInt16(mandant.number()), Variant(documentClass), Variant(code)});
  // Guards each read of the details, so that no value is taken from an empty recordset.
  const bool hasDetails = !details.isEOF();
  // The code comes from the row, not from the argument, which keeps the catalogue's spelling.
  // GGGeliefertWirkung counts as delivering only when it is exactly 1; 0, 2 or -1 give false.
  return DocumentType(documentClass, type.value(0).toText(), type.value(1).toText(), type.value(2).toText(),
                      type.value(3).toInt16(), type.value(4).toBool(), type.value(5).toInt32() == 1,
                      hasDetails && details.value(0).toBool(),
                      hasDetails ? details.value(1).toText() : QString(),
                      hasDetails ? details.value(2).toText() : QString());
}

}  // namespace zamo::ol
