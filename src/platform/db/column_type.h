#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

#include "platform/values/variant.h"

namespace zamo::db {

// The ADO data type codes that record set fields report and that the system compares.
namespace ado {
inline constexpr int kSmallInt = 2;
inline constexpr int kInteger = 3;
inline constexpr int kSingle = 4;
inline constexpr int kDouble = 5;
inline constexpr int kCurrency = 6;
inline constexpr int kDate = 7;
inline constexpr int kBoolean = 11;
inline constexpr int kDecimal = 14;
inline constexpr int kUnsignedTinyInt = 17;
inline constexpr int kBigInt = 20;
inline constexpr int kGuid = 72;
inline constexpr int kBinary = 128;
inline constexpr int kChar = 129;
inline constexpr int kWChar = 130;
inline constexpr int kNumeric = 131;
inline constexpr int kDBTime = 134;
inline constexpr int kDBTimeStamp = 135;
inline constexpr int kVarChar = 200;
inline constexpr int kLongVarChar = 201;
inline constexpr int kVarWChar = 202;
inline constexpr int kLongVarWChar = 203;
inline constexpr int kVarBinary = 204;
inline constexpr int kLongVarBinary = 205;
}  // namespace ado

// How a column's values are held and converted. Unknown is an expression column whose kind
// follows from the values it returned.
enum class ValueKind : std::uint8_t {
  Unknown,
  Text,
  Int16,
  Byte,
  Int32,
  Int64,
  Single,
  Double,
  Currency,
  SmallCurrency,
  Decimal,
  Date,
  Boolean,
  Binary,
};

struct ColumnType {
  int adoType = ado::kVarChar;
  ValueKind kind = ValueKind::Unknown;
  // ADO's DefinedSize: characters for text, bytes for fixed-size numbers, digits for decimals.
  std::int64_t definedSize = 0;
  // Digits and decimals of decimal/numeric columns.
  int precision = 0;
  int scale = 0;
  // The most characters a text column takes; -1 when the type sets no bound.
  std::int64_t maxChars = -1;
};

inline constexpr std::int64_t kUnboundedSize = 2147483647;

// The type of a column from its declared type as the schema writes it ("varchar(50)",
// "nvarchar(max)", "decimal(18, 4)", "int IDENTITY(1,1)", "money"), in any letter case. Names
// outside SQL Server's types follow SQLite's affinity rules; an empty declaration (an
// expression column) gives kind Unknown.
ColumnType columnTypeFromDeclared(QStringView declared);

// The type of an expression column from the storage classes of the values it returned: text
// wins over real, real over integer; all-NULL columns count as text.
ColumnType columnTypeFromValues(bool anyText, bool anyReal, bool anyInteger, bool beyond32Bits, bool anyBlob);

// A value converted for assignment to a column of that type, as the field will hold it. Raises
// zamo::Error: kTruncated for a text longer than the column's width, 6 (overflow) for a number
// outside the column's range, 13 for a value of the wrong kind (a word for a number column), 94
// never (Empty and Null both give Null). Binary columns take the "0x..." text they are read as.
// The field name goes into the descriptions.
Variant coerceForColumn(const Variant& value, const ColumnType& type, const QString& fieldName);

}  // namespace zamo::db
