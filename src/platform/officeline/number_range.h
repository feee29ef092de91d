#pragma once

#include <QString>
#include <cstdint>

namespace zamo::db {
class Connection;
}

namespace zamo::ol {

struct DocumentTables;

// Hands out the next document number of a document type and year (ZamoNumberRanges): one above
// the highest of the range's last number, its first number - 1 and the highest number stored in
// the head table for that Mandant, type and year, and records it as the range's last number. A
// year without a range row gets one, copied from the type's newest earlier year (first number
// and limit), else starting at 1 without limit. A number beyond the range's limit raises
// errors::kNumberRangeExhausted. Must run inside the caller's write transaction, which the number
// belongs to; failures of the database raise zamo::Error.
std::int32_t drawDocumentNumber(db::Connection& connection, std::int16_t mandant, const DocumentTables& tables,
                                const QString& typeCode, std::int16_t year);

}  // namespace zamo::ol
