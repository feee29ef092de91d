#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace zamo::db {

// The target type of a CONVERT or CAST, as far as the embedded database converts to it.
struct ConvertType {
  enum class Kind { Text, Integer, Decimal, Float, Bit, DateTime, SmallDateTime, Date, Time };
  Kind kind = Kind::Text;
  QString name;            // lower case, as written ("nvarchar")
  std::int64_t width = 0;  // Text: characters, -1 without limit; Integer: bytes
  bool padded = false;     // char and nchar fill up to their width with blanks
  int precision = 0;       // Decimal
  int scale = 0;           // Decimal
};

// Reads "name", "name(n)", "name(max)" or "name(p,s)" (blanks allowed, any letter case). Widths
// default as SQL Server's CONVERT and CAST take them (varchar 30, decimal 18,0). nullopt for a type
// the embedded database cannot convert to (binary types, xml, uniqueidentifier, sql_variant, ...)
// or a malformed width.
std::optional<ConvertType> convertTypeNamed(QStringView text);

}  // namespace zamo::db
