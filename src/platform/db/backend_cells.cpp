/*
 * Turns the raw values that a backend reads into typed cells of a RowBuffer. The store functions
 * choose the cell form from the column's kind and fall back to a wider or plainer form when the
 * value does not fit, so a value is not rejected. Date texts go through parseSqlDateTime, which
 * works on the bytes directly and builds on the small calendar helpers. Once all rows are stored,
 * resolveExpressionColumns derives the type of columns with unknown kind from the cell forms
 * chosen before.
 */
#include <cmath>
#include <limits>

#include "platform/db/backend.h"

namespace zamo::db {
namespace {

// Reads exactly `count` digits. The result -1 stands for a text that is too short or holds another
// character; callers rely on it failing their range checks, so they need no separate error test.
int digits(const char* s, std::size_t from, std::size_t count, std::size_t length) {
  if (from + count > length) return -1;
  int v = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

constexpr std::int64_t kMsPerDay = 86400000;

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool validDate(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays, and a -1 from digits fails here as well.
  // February gets its 29th day by addition: 2000 is a leap year, 1900 is not.
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= kDays[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, computed directly: a set
// of 100,000 rows holds as many dates, and QDate's calendar lookups showed in reading it.
std::int64_t daysSince1970(int y, int m, int d) {
  // Years are counted from March, so the leap day falls at the end of a year and January and
  // February belong to the year before. An era is 400 years or 146097 days. For 1970-01-01: y
  // 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

}  // namespace

bool parseSqlDateTime(const char* s, std::size_t n, std::int64_t& msecs) {
  int y = digits(s, 0, 4, n);
  int mo;
  int d;
  std::size_t i;
  // The length is tested first because the separators are read directly. A text without both
  // dashes is read as yyyyMMdd, where the time starts at index 8 instead of 10.
  if (n >= 10 && s[4] == '-' && s[7] == '-') {
    mo = digits(s, 5, 2, n);
    d = digits(s, 8, 2, n);
    i = 10;
  } else {
    mo = digits(s, 4, 2, n);
    d = digits(s, 6, 2, n);
    i = 8;
  }
  if (!validDate(y, mo, d)) return false;
  int h = 0;
  int mi = 0;
  int sec = 0;
  int ms = 0;
  if (i < n) {
    if (s[i] != ' ' && s[i] != 'T') return false;
    h = digits(s, i + 1, 2, n);
    // Hours need their minutes: a text that ends after the hour is no date. The length test also
    // guards the read of the colon.
    if (i + 3 >= n || s[i + 3] != ':') return false;
    mi = digits(s, i + 4, 2, n);
    i += 6;
    if (i < n && s[i] == ':') {
      sec = digits(s, i + 1, 2, n);
      i += 3;
      if (i < n && s[i] == '.') {
        std::size_t k = i + 1;
        int scale = 100;
        // The digits weigh 100, 10 and 1, and after that 0, so further ones are skipped without
        // rounding: ".5" gives 500 and ".1234567" gives 123.
        while (k < n && s[k] >= '0' && s[k] <= '9') {
          ms += (s[k] - '0') * scale;
          scale /= 10;
          ++k;
        }
        i = k;
      }
    }
    // i must have reached the end exactly, so trailing text such as a time zone makes the whole
    // value fail. The tests below zero catch the -1 of digits. msecs is untouched on failure.
    if (i != n || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return false;
  }
  const std::int64_t days = daysSince1970(y, mo, d);
  msecs = days * kMsPerDay + ((h * 60 + mi) * 60 + sec) * 1000LL + ms;
  return true;
}

void storeTextCell(RowBuffer& rows, std::uint32_t row, int column, ValueKind kind, const char* utf8,
                   std::size_t bytes) {
  // A text in a date column that does not parse is kept as text, so the original content is not
  // lost.
  if (kind == ValueKind::Date) {
    std::int64_t msecs;
    if (parseSqlDateTime(utf8, bytes, msecs)) {
      rows.setDate(row, column, msecs);
      return;
    }
  }
  rows.setText(row, column, utf8, bytes);
}

void storeIntegerCell(RowBuffer& rows, std::uint32_t row, int column, ValueKind kind, std::int64_t v) {
  switch (kind) {
    case ValueKind::Boolean:
      rows.setBoolean(row, column, v != 0);
      return;
    case ValueKind::Int16:
    case ValueKind::Byte:
      // A value too large for 16 bits leaves the switch and is stored by its size at the end:
      // 40000 becomes an Int32 cell. Byte columns use the Int16 form too.
      if (v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max()) {
        rows.setInteger(row, column, CellTag::Int16, v);
        return;
      }
      break;
    case ValueKind::Int32:
    case ValueKind::Unknown:
      break;
    case ValueKind::Int64:
      rows.setInteger(row, column, CellTag::Int64, v);
      return;
    case ValueKind::Single:
    case ValueKind::Double:
    case ValueKind::Decimal:
      rows.setDouble(row, column, static_cast<double>(v));
      return;
    case ValueKind::Currency:
    case ValueKind::SmallCurrency:
      // Tested by division before the multiplication, since a signed overflow is undefined in C++.
      // Amounts beyond the limit are kept as doubles.
      if (v > std::numeric_limits<std::int64_t>::max() / Currency::kScale ||
          v < std::numeric_limits<std::int64_t>::min() / Currency::kScale) {
        rows.setDouble(row, column, static_cast<double>(v));
      } else {
        rows.setCurrency(row, column, v * Currency::kScale);
      }
      return;
    case ValueKind::Text:
    case ValueKind::Date:
    case ValueKind::Binary: {
      const QByteArray text = QByteArray::number(static_cast<qlonglong>(v));
      rows.setText(row, column, text.constData(), static_cast<std::size_t>(text.size()));
      return;
    }
  }
  const bool fits32 = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
  rows.setInteger(row, column, fits32 ? CellTag::Int32 : CellTag::Int64, v);
}

void storeRealCell(RowBuffer& rows, std::uint32_t row, int column, ValueKind kind, double v) {
  switch (kind) {
    case ValueKind::Currency:
    case ValueKind::SmallCurrency:
      // Infinities, NaN and amounts of 9.2e14 or more are kept out of the currency conversion and
      // stored as doubles.
      if (std::isfinite(v) && std::fabs(v) < 9.2e14) {
        rows.setCurrency(row, column, Currency::fromDouble(v).raw());
        return;
      }
      break;
    case ValueKind::Boolean:
      rows.setBoolean(row, column, v != 0.0);
      return;
    case ValueKind::Text:
    case ValueKind::Date:
    case ValueKind::Binary: {
      // Seventeen significant digits are enough to read the same double back from the text.
      const QByteArray text = QByteArray::number(v, 'g', 17);
      rows.setText(row, column, text.constData(), static_cast<std::size_t>(text.size()));
      return;
    }
    default:
      break;
  }
  rows.setDouble(row, column, v);
}

void resolveExpressionColumns(ResultSet& result) {
  for (std::size_t c = 0; c < result.columns.size(); ++c) {
    // Columns whose kind is already known are left alone. Null cells give no hint, so a column of
    // nulls reaches columnTypeFromValues with every flag false.
    if (result.columns[c].type.kind != ValueKind::Unknown) continue;
    bool text = false;
    bool real = false;
    bool integer = false;
    bool wide = false;
    const int column = static_cast<int>(c);
    for (int p = 0; p < result.rows.size(); ++p) {
      const std::uint32_t row = result.rows.rowId(p);
      switch (result.rows.tag(row, column)) {
        case CellTag::Text:
          text = true;
          break;
        case CellTag::Double:
          real = true;
          break;
        // A single 64-bit cell marks the column as wide, even if its other integers fit into 32
        // bits.
        case CellTag::Int64:
          wide = true;
          integer = true;
          break;
        case CellTag::Null:
          break;
        default:
          integer = true;
          break;
      }
    }
    result.columns[c].type = columnTypeFromValues(text, real, integer, wide, false);
  }
}

QString hexText(const unsigned char* bytes, std::size_t length) {
  QString out = QStringLiteral("0x");
  // Two upper-case digits per byte: the bytes 1 and 171 give "0x01AB", and a length of 0 gives
  // "0x" alone.
  out += QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length)).toHex().toUpper());
  return out;
}

}  // namespace zamo::db
