#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

#include "platform/values/currency.h"

namespace zamo {

// The kinds of value a Variant holds, after the Windows variant type. Boolean true is held and
// converted as -1, false as 0.
enum class VarType { Empty, Null, Boolean, Integer, Long, LongLong, Double, Currency, Date, String };

// A value of one of the kinds above: record fields, settings and helper results pass as Variants.
// The conversions follow the rules the system relies on:
// - Empty and Null convert to 0, false and the empty text; Null to a date raises error 94.
// - Whole-number conversions round a tie to the even number and raise error 6 when the value
//   leaves the target's range.
// - Texts are read by the system's number rule (readNumber: a text with "." is read as the
//   number it starts with, any other with the German decimal comma); a text that is no number
//   raises error 13. Booleans also accept "True"/"False" and "Wahr"/"Falsch" in any letter case.
// - As text: Booleans give "True"/"False", numbers German digits ("12,5"), dates the German date
//   text (formatDateText).
class Variant {
 public:
  Variant() = default;
  Variant(bool value) : m_value(value) {}
  Variant(int value) : m_value(static_cast<std::int32_t>(value)) {}
  Variant(long value) : m_value(static_cast<std::int64_t>(value)) {}
  Variant(long long value) : m_value(static_cast<std::int64_t>(value)) {}
  Variant(double value) : m_value(value) {}
  Variant(Currency value) : m_value(value) {}
  Variant(const QDateTime& value);
  Variant(const QString& value) : m_value(value) {}
  Variant(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}

  static Variant null();
  static Variant fromInt16(std::int16_t value);

  VarType type() const { return static_cast<VarType>(m_value.index()); }
  bool isEmpty() const { return type() == VarType::Empty; }
  bool isNull() const { return type() == VarType::Null; }
  // Empty, Null or the empty text.
  bool isBlank() const;
  bool isNumeric() const;

  bool toBool() const;
  std::int16_t toInt16() const;
  std::int32_t toInt32() const;
  std::int64_t toInt64() const;
  double toDouble() const;
  Currency toCurrency() const;
  QDateTime toDateTime() const;
  QString toText() const;

  // Same kind and same value; for tests and change detection, not for SQL comparisons.
  bool operator==(const Variant& other) const = default;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  explicit Variant(NullTag tag) : m_value(tag) {}

  // Alternatives in the order of VarType.
  std::variant<std::monostate, NullTag, bool, std::int16_t, std::int32_t, std::int64_t, double, Currency, QDateTime,
               QString>
      m_value;
};

}  // namespace zamo
