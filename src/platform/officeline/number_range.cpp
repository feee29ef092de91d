/*
 * Draws document numbers from ranges kept per Mandant, document class, type and year. Where the
 * database can return written rows, one UPDATE computes, checks and stores the number; otherwise,
 * or when that UPDATE hits no row, the range is read or created, the number computed here and
 * written back. Both ways use the same formula and limits, so a change to one must be made in the
 * other.
 */
#include "platform/officeline/number_range.h"

#include <algorithm>
#include <limits>

#include "platform/db/connection.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {

std::int32_t drawDocumentNumber(db::Connection& connection, std::int16_t mandant, const DocumentTables& tables,
                                const QString& typeCode, std::int16_t year) {
  // The order of the values follows the question marks in the statements below. key finds the
  // range row; stored finds documents in the head table, whose conditions name no document class.
  const QList<Variant> key{Variant::fromInt16(mandant), Variant(tables.documentClass), Variant(typeCode),
                           Variant::fromInt16(year)};
  const QList<Variant> stored{Variant::fromInt16(mandant), Variant(typeCode), Variant::fromInt16(year)};
  if (connection.returnsWrittenRows()) {
    // The usual case in one statement: the range exists and has room for the next number. Else
    // the steps below find out why (a new year, an exhausted range) with the same result.
    const QString next = QStringLiteral(
        "(max(LastNumber, FirstNumber - 1, (SELECT IsNull(Max(Belegnummer), 0) FROM %1 "
        "WHERE Mandant = ? AND Belegkennzeichen = ? AND Belegjahr = ?)) + 1)").arg(tables.heads);
    // The expression for the next number stands three times in this statement and brings three
    // question marks each time. The values therefore run stored (SET), key (WHERE), stored,
    // stored: 3 + 4 + 3 + 3 = 13. All three see the row as it was before the update, so the number
    // tested is the number written.
    db::Recordset drawn = connection.openRecordset(
        QStringLiteral("UPDATE ZamoNumberRanges SET LastNumber = %1 WHERE Mandant = ? AND DocumentClass = ? AND "
                       "TypeCode = ? AND Year = ? AND (LimitNumber <= 0 OR %1 <= LimitNumber) AND %1 <= 2147483647 "
                       "RETURNING LastNumber").arg(next),
        stored + key + stored + stored);
    if (!drawn.isEOF()) return drawn.value(0).toInt32();
  }
  db::Recordset range = connection.openRecordset(
      QStringLiteral("SELECT FirstNumber, LastNumber, LimitNumber FROM ZamoNumberRanges "
                     "WHERE Mandant = ? AND DocumentClass = ? AND TypeCode = ? AND Year = ?"),
      key);
  // Defaults for a type without any range row: start at 1, nothing drawn yet, and a limit of 0,
  // which means no limit.
  std::int64_t first = 1;
  std::int64_t last = 0;
  std::int64_t limit = 0;
  if (range.isEOF()) {
    // The year in key serves here as an exclusive upper bound, so the newest earlier year is the
    // model.
    db::Recordset earlier = connection.openRecordset(
        QStringLiteral("SELECT TOP 1 FirstNumber, LimitNumber FROM ZamoNumberRanges "
                       "WHERE Mandant = ? AND DocumentClass = ? AND TypeCode = ? AND Year < ? ORDER BY Year DESC"),
        key);
    if (!earlier.isEOF()) {
      first = earlier.value(0).toInt64();
      limit = earlier.value(1).toInt64();
    }
    // LastNumber starts at 0 instead of being copied, so the new year begins again at FirstNumber
    // unless higher numbers are already stored for it.
    connection.execute(QStringLiteral("INSERT INTO ZamoNumberRanges (Mandant, DocumentClass, TypeCode, Year, "
                                      "FirstNumber, LastNumber, LimitNumber) VALUES (?, ?, ?, ?, ?, 0, ?)"),
                       key + QList<Variant>{Variant(static_cast<long long>(first)), Variant(static_cast<long long>(limit))});
  } else {
    first = range.value(0).toInt64();
    last = range.value(1).toInt64();
    limit = range.value(2).toInt64();
  }

  db::Recordset highestStored = connection.openRecordset(
      QStringLiteral("SELECT Max(Belegnummer) FROM %1 WHERE Mandant = ? AND Belegkennzeichen = ? AND Belegjahr = ?")
          .arg(tables.heads),
      stored);
  // Max over no documents still returns one row, holding NULL, so both cases have to be mapped to
  // 0.
  const std::int64_t highest = highestStored.isEOF() || highestStored.value(0).isNull() ? 0 : highestStored.value(0).toInt64();

  // With first 5000, last 5012 and highest 5020 the result is 5021; with first 5000 and nothing
  // drawn or stored it is 4999 + 1 = 5000. The 64-bit sum lets a number past the 32-bit range
  // reach the check below without overflowing.
  const std::int64_t next = std::max({last, first - 1, highest}) + 1;
  // The limit itself may still be drawn: with limit 5999, 5999 passes and 6000 raises.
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
