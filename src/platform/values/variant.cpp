#include "platform/values/variant.h"

#include <cmath>
#include <limits>

#include "platform/values/date_text.h"
#include "platform/values/error.h"
#include "platform/values/number_text.h"

namespace zamo {
namespace {

// The range is checked after rounding and before the cast, since casting a double that does not
// fit is undefined. For 16 bits 2.5 gives 2 and -32768.5 gives -32768, but 32767.5 rounds to 32768
// and raises the overflow.
template <typename T>
T roundToInteger(double v) {
  const double r = std::nearbyint(v);  // ties to even under the default rounding mode
  // The upper limit is written as -min, a power of two that a double holds exactly. The 64-bit max
  // would round up to 2^63 and let that value through. The isfinite test catches NaN, for which
  // both comparisons are false.
  if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r >= -static_cast<double>(std::numeric_limits<T>::min())) {
    errors::overflow();
  }
  return static_cast<T>(r);
}

template <typename T>
T currencyToInteger(Currency c) {
  // Once rounded to whole units, the raw value divides by kScale without a remainder, so the
  // amount never passes through a double.
  const std::int64_t whole = c.rounded(0).raw() / Currency::kScale;
  if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max()) errors::overflow();
  return static_cast<T>(whole);
}

template <typename T>
T checkedNarrow(std::int64_t v) {
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) errors::overflow();
  return static_cast<T>(v);
}

// The words are tried before the number rule, which would raise a type mismatch for them. Blanks
// alone give false here, although readNumber itself would raise for them.
bool textToBool(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("wahr"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("falsch"), Qt::CaseInsensitive) == 0) {
    return false;
  }
  return readNumber(t) != 0.0;
}

}  // namespace

Variant::Variant(const QDateTime& value) : m_value(toNaive(value)) {}

Variant Variant::null() { return Variant(NullTag{}); }

// Needed because a std::int16_t passed to a constructor is promoted to int and would be held as
// Long instead of Integer.
Variant Variant::fromInt16(std::int16_t value) {
  Variant v;
  v.m_value = value;
  return v;
}

// A text of spaces does not count as blank. The type test must stand before std::get, which throws
// for any other kind.
bool Variant::isBlank() const {
  return isEmpty() || isNull() || (type() == VarType::String && std::get<QString>(m_value).isEmpty());
}

// Goes by the kind held, not the content: the text "12", a Date and Empty are not numeric, while a
// Boolean is.
bool Variant::isNumeric() const {
  switch (type()) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Double:
    case VarType::Currency:
      return true;
    default:
      return false;
  }
}

double Variant::toDouble() const {
  switch (type()) {
    case VarType::Empty:
    case VarType::Null:
      return 0.0;
    case VarType::Boolean:
      return std::get<bool>(m_value) ? -1.0 : 0.0;
    case VarType::Integer:
      return std::get<std::int16_t>(m_value);
    case VarType::Long:
      return std::get<std::int32_t>(m_value);
    case VarType::LongLong:
      return static_cast<double>(std::get<std::int64_t>(m_value));
    case VarType::Double:
      return std::get<double>(m_value);
    case VarType::Currency:
      return std::get<Currency>(m_value).toDouble();
    case VarType::Date:
      return toOleDate(std::get<QDateTime>(m_value));
    case VarType::String:
      return readNumber(std::get<QString>(m_value));
  }
  return 0.0;
}

std::int64_t Variant::toInt64() const {
  switch (type()) {
    case VarType::Empty:
    case VarType::Null:
      return 0;
    case VarType::Boolean:
      return std::get<bool>(m_value) ? -1 : 0;
    case VarType::Integer:
      return std::get<std::int16_t>(m_value);
    case VarType::Long:
      return std::get<std::int32_t>(m_value);
    case VarType::LongLong:
      return std::get<std::int64_t>(m_value);
    case VarType::Currency:
      return currencyToInteger<std::int64_t>(std::get<Currency>(m_value));
    default:
      return roundToInteger<std::int64_t>(toDouble());
  }
}

// Double, Date and String round straight into the target range. The remaining kinds are whole
// numbers already, or Empty and Null as 0, and only need the range check.
std::int32_t Variant::toInt32() const {
  if (type() == VarType::Currency) return currencyToInteger<std::int32_t>(std::get<Currency>(m_value));
  if (type() == VarType::Double || type() == VarType::Date || type() == VarType::String) {
    return roundToInteger<std::int32_t>(toDouble());
  }
  return checkedNarrow<std::int32_t>(toInt64());
}

// Same routes as toInt32 with the narrower range: a Long of 40000 raises the overflow, and Boolean
// true gives -1.
std::int16_t Variant::toInt16() const {
  if (type() == VarType::Currency) return currencyToInteger<std::int16_t>(std::get<Currency>(m_value));
  if (type() == VarType::Double || type() == VarType::Date || type() == VarType::String) {
    return roundToInteger<std::int16_t>(toDouble());
  }
  return checkedNarrow<std::int16_t>(toInt64());
}

// Whole numbers enter through fromInt and so skip the double; Boolean true becomes -1 here too.
Currency Variant::toCurrency() const {
  switch (type()) {
    case VarType::Currency:
      return std::get<Currency>(m_value);
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Boolean:
      return Currency::fromInt(toInt64());
    default:
      return Currency::fromDouble(toDouble());
  }
}

bool Variant::toBool() const {
  switch (type()) {
    case VarType::Boolean:
      return std::get<bool>(m_value);
    case VarType::String:
      return textToBool(std::get<QString>(m_value));
    case VarType::Currency:
      return std::get<Currency>(m_value).raw() != 0;
    // Nothing is rounded first, so a Double of 0.4 is true although toInt32 gives 0 for it.
    default:
      return toDouble() != 0.0;
  }
}

QDateTime Variant::toDateTime() const {
  switch (type()) {
    case VarType::Null:
      // There is no break because this call raises; if it returned, control would run into the
      // Date case and std::get would throw.
      errors::invalidUseOfNull();
    case VarType::Date:
      return std::get<QDateTime>(m_value);
    case VarType::String: {
      const auto parsed = parseDateText(std::get<QString>(m_value));
      if (!parsed) errors::typeMismatch();
      return *parsed;
    }
    // Empty lands here as 0 and gives the date that stands for OLE date 0, whereas Null has raised
    // above.
    default:
      return fromOleDate(toDouble());
  }
}

QString Variant::toText() const {
  switch (type()) {
    case VarType::Empty:
    case VarType::Null:
      return QString();
    case VarType::Boolean:
      return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
      return QString::number(toInt64());
    case VarType::Double:
      // The decimal comma lets readNumber take the text back: 12.5 becomes "12,5", which holds no
      // "." and is read as a German number.
      return formatGermanDouble(std::get<double>(m_value));
    case VarType::Currency:
      return std::get<Currency>(m_value).toText();
    case VarType::Date:
      return formatDateText(std::get<QDateTime>(m_value));
    case VarType::String:
      return std::get<QString>(m_value);
  }
  return QString();
}

}  // namespace zamo
