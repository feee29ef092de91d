#include "platform/officeline/number_range.h"

#include <algorithm>
#include <limits>

#include "platform/db/connection.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {

std::int32_t drawDocumentNumber(db::Connection& connection, std::int16_t mandant, const DocumentTables& tables,
                                const QString& typeCode, std::int16_t year) {
  const QList<Variant> key{Variant::fromInt16(mandant), Variant(tables.documentClass), Variant(typeCode),
                           Variant::fromInt16(year)};
  db::Recordset range = connection.openRecordset(
      QStringLiteral("SELECT FirstNumber, LastNumber, LimitNumber FROM ZamoNumberRanges "
                     "WHERE Mandant = ? AND DocumentClass = ? AND TypeCode = ? AND Year = ?"),
      key);
  std::int64_t first = 1;
  std::int64_t last = 0;
  std::int64_t limit = 0;
  if (range.isEOF()) {
    db::Recordset earlier = connection.openRecordset(
        QStringLiteral("SELECT TOP 1 FirstNumber, LimitNumber FROM ZamoNumberRanges "
                       "WHERE Mandant = ? AND DocumentClass = ? AND TypeCode = ? AND Year < ? ORDER BY Year DESC"),
        key);
    if (!earlier.isEOF()) {
      first = earlier.value(0).toInt64();
      limit = earlier.value(1).toInt64();
    }
    connection.execute(QStringLiteral("INSERT INTO ZamoNumberRanges (Mandant, DocumentClass, TypeCode, Year, "
                                      "FirstNumber, LastNumber, LimitNumber) VALUES (?, ?, ?, ?, ?, 0, ?)"),
                       key + QList<Variant>{Variant(static_cast<long long>(first)), Variant(static_cast<long long>(limit))});
  } else {
    first = range.value(0).toInt64();
    last = range.value(1).toInt64();
    limit = range.value(2).toInt64();
  }

  db::Recordset stored = connection.openRecordset(
      QStringLiteral("SELECT Max(Belegnummer) FROM %1 WHERE Mandant = ? AND Belegkennzeichen = ? AND Belegjahr = ?")
          .arg(tables.heads),
      {Variant::fromInt16(mandant), Variant(typeCode), Variant::fromInt16(year)});
  const std::int64_t highest = stored.isEOF() || stored.value(0).isNull() ? 0 : stored.value(0).toInt64();

  const std::int64_t next = std::max({last, first - 1, highest}) + 1;
  if ((limit > 0 && next > limit) || next > std::numeric_limits<std::int32_t>::max()) {
    raise(errors::kNumberRangeExhausted, QStringLiteral("Nummernkreis der Belegart %1 für das Jahr %2 ist erschöpft")
                                             .arg(typeCode)
                                             .arg(year));
  }
  connection.execute(QStringLiteral("UPDATE ZamoNumberRanges SET LastNumber = ? "
                                    "WHERE Mandant = ? AND DocumentClass = ? AND TypeCode = ? AND Year = ?"),
                     QList<Variant>{Variant(static_cast<long long>(next))} + key);
  return static_cast<std::int32_t>(next);
}

}  // namespace zamo::ol
