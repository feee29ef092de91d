#pragma once

#include <QString>

namespace zamo {

class ExportValuePatterns;
namespace db {
class Field;
}  // namespace db

// The value of one field as the order-status files write it, CSV cell and XML element alike.
//
// A number column (ADO type 5 double, 6 currency, 14 decimal) is written with the number pattern
// NumberFormat of [OrderStatusExport] (formatNumberPattern: "0.00" gives "1234,50") and no replace
// patterns; NULL gives the empty text. Every other column is its text (Variant::toText: NULL gives the
// empty text) passed through the profile's replace patterns.
QString orderStatusCellText(const db::Field& field, const ExportValuePatterns& patterns);

// The first column that a built statement writes: the four fixed ids before it (_VorID, _BelID,
// _VorPosID, _BelPosID) only group the rows and name the documents.
inline constexpr int kFirstOrderStatusDataColumn = 4;

}  // namespace zamo
