#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "platform/db/dialect.h"
#include "platform/values/variant.h"

namespace zamo {

// The program-wide date helper. Date texts are read under German conventions
// (platform/values/date_text.h), among them the system's own "d.m.yyyy h:n[:s]".
class DateHelper {
 public:
  // True for a date value and for a text that names a valid date.
  bool isDate(const Variant& value) const;

  // The date a value names; a text that names no date raises zamo::Error 13, NULL error 94.
  QDateTime toDate(const Variant& value) const { return value.toDateTime(); }

  // The key documents keep beside a delivery date: the ISO calendar week with its year, as
  // year * 100 + week (30.12.2024 lies in week 1 of 2025 and gives 202501).
  std::int32_t deliveryDateKey(const QDateTime& date) const;

  // The date as a literal the database accepts in a statement.
  QString sqlDate(const QDateTime& date, db::Dialect dialect = db::Dialect::SqlServer) const {
    return db::sqlDateLiteral(date, dialect);
  }
};

inline constexpr DateHelper oDateHelper{};

}  // namespace zamo
