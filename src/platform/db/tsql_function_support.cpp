/*
 * Turns SQLite argument values into C++ text, numbers and dates by T-SQL's conversion rules, and
 * writes results or errors back to the SQLite context. Readers return an empty optional for NULL
 * and for input they reject; of these, only dateArg also sets an error. Numbers stay a 64-bit
 * integer or a double from reading to result. Dates travel as a Julian day plus milliseconds, with
 * a form that dateText uses to write back only the parts the input had.
 */
#include "platform/db/tsql_function_support.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>

namespace zamo::db::tsql {

std::optional<QString> textArg(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
  // The text call must come before the byte count, because it may convert the value and so change
  // its length.
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
  // return.
  sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& message) {
  const QByteArray utf8 = message.toUtf8();
  sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

bool anyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

// A scan checks the whole shape first, so the Qt conversions below see only a sign, ASCII digits,
// a point and an exponent.
std::optional<Number> numberFromText(QStringView text) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return Number(std::int64_t{0});
  qsizetype i = 0;
  if (t.at(0) == u'+' || t.at(0) == u'-') ++i;
  qsizetype digits = 0;
  bool point = false;
  bool exponent = false;
  for (; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Rejects a lone sign or point, while "5." and ".5" pass with one digit.
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
    exponent = true;
    ++i;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) ++i;
    const qsizetype start = i;
    while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') ++i;
    if (i == start) return std::nullopt;
  }
  // Leftover characters reject the text, such as the second point in "1.2.3" or the blank in "1
  // 2".
  if (i != t.size()) return std::nullopt;
  const QByteArray latin = t.toLatin1();
  bool ok = false;
  if (!point && !exponent) {
    const qlonglong n = latin.toLongLong(&ok);
    // An integer too large for 64 bits, such as "9223372036854775808", falls through and becomes a
    // double.
    if (ok) return Number(std::int64_t{n});
  }
  const double d = latin.toDouble(&ok);
  // An exponent beyond the range of double, as in "1e999", counts as no number.
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return Number(d);
}

std::optional<Number> numberOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Number(std::int64_t{sqlite3_value_int64(v)});
    case SQLITE_FLOAT:
      return Number(sqlite3_value_double(v));
    case SQLITE_TEXT:
      // The dereference holds because textArg is empty only for NULL, and this case is TEXT.
      return numberFromText(*textArg(v));
    default:
      return std::nullopt;
  }
}

void resultNumber(sqlite3_context* ctx, const Number& n) {
  if (const auto* i = std::get_if<std::int64_t>(&n)) {
    sqlite3_result_int64(ctx, *i);
  } else {
    sqlite3_result_double(ctx, std::get<double>(n));
  }
}

double toDouble(const Number& n) {
  // Integers beyond 2^53 in magnitude may be rounded here.
  if (const auto* i = std::get_if<std::int64_t>(&n)) return static_cast<double>(*i);
  return std::get<double>(n);
}

QString numberText(const Number& n) {
  if (const auto* i = std::get_if<std::int64_t>(&n)) return QString::number(*i);
  const double d = std::get<double>(n);
  const double a = std::fabs(d);
  // Within these bounds the text has no exponent; from 1e15 on, 'g' gives forms such as "1e+15".
  if (a == 0 || (a >= 1e-6 && a < 1e15)) return QString::number(d, 'f', QLocale::FloatingPointShortest);
  return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// ---------------------------------------------------------------------------------------------
// Dates

std::int64_t DateTimeValue::totalMs() const { return day * kMsPerDay + ms; }

DateTimeValue DateTimeValue::fromTotalMs(std::int64_t totalMs, Form form) {
  DateTimeValue v;
  // Julian days are positive for every year SQL Server knows, so plain division floors.
  v.day = totalMs / kMsPerDay;
  v.ms = totalMs % kMsPerDay;
  v.form = form;
  return v;
}

namespace {

// Returns -1 when the range leaves the text or holds a non-digit, so callers may probe positions
// before checking the length.
int digitsAt(QStringView s, qsizetype from, qsizetype count) {
  if (from < 0 || from + count > s.size()) return -1;
  int v = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const QChar c = s.at(i);
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c.unicode() - u'0');
  }
  return v;
}

// "HH:mm", "HH:mm:ss" or "HH:mm:ss.f..." (fractions beyond milliseconds are cut) as
// milliseconds since midnight.
std::optional<std::int64_t> timeFromText(QStringView s) {
  const int h = digitsAt(s, 0, 2);
  const int mi = digitsAt(s, 3, 2);
  // The size test precedes s.at(2), which must not be read on a shorter text.
  if (h < 0 || mi < 0 || s.size() < 5 || s.at(2) != u':' || h > 23 || mi > 59) return std::nullopt;
  int sec = 0;
  int ms = 0;
  qsizetype i = 5;
  if (i < s.size()) {
    if (s.at(i) != u':') return std::nullopt;
    sec = digitsAt(s, i + 1, 2);
    if (sec < 0 || sec > 59) return std::nullopt;
    i += 3;
    if (i < s.size()) {
      if (s.at(i) != u'.') return std::nullopt;
      int scale = 100;
      qsizetype k = i + 1;
      for (; k < s.size() && s.at(k) >= u'0' && s.at(k) <= u'9'; ++k) {
        // The scale runs 100, 10, 1, 0, so ".5" gives 500 and ".1239" gives 123: later digits add
        // nothing.
        ms += (s.at(k).unicode() - u'0') * scale;
        scale /= 10;
      }
      if (k == i + 1 || k != s.size()) return std::nullopt;
    }
  }
  // "13:45:30.5" gives 49530 seconds, hence 49530500.
  return ((h * 60 + mi) * 60 + sec) * std::int64_t{1000} + ms;
}

}  // namespace

std::optional<DateTimeValue> dateFromText(QStringView text, bool others) {
  const QStringView s = text.trimmed();
  DateTimeValue v;
  int y;
  int m;
  int d;
  qsizetype rest;
  if (s.size() >= 10 && s.at(4) == u'-' && s.at(7) == u'-') {
    y = digitsAt(s, 0, 4);
    m = digitsAt(s, 5, 2);
    d = digitsAt(s, 8, 2);
    rest = 10;
    if (rest < s.size() && s.at(rest) != u' ' && s.at(rest) != u'T') return std::nullopt;
  } else if (others && s.size() >= 8 && digitsAt(s, 0, 8) >= 0) {
    y = digitsAt(s, 0, 4);
    m = digitsAt(s, 4, 2);
    d = digitsAt(s, 6, 2);
    rest = 8;
    if (rest < s.size() && s.at(rest) != u' ') return std::nullopt;
  } else if (others && s.size() >= 5 && s.at(2) == u':') {
    const auto ms = timeFromText(s);
    if (!ms) return std::nullopt;
    v.day = kJulianDay1900;
    v.ms = *ms;
    v.form = DateTimeValue::Form::Time;
    return v;
  } else {
    return std::nullopt;
  }
  // The test for y is needed because digitsAt reports failure as -1, and QDate accepts -1 as a
  // year.
  if (y < 1 || m < 0 || d < 0 || !QDate::isValid(y, m, d)) return std::nullopt;
  v.day = QDate(y, m, d).toJulianDay();
  if (rest == s.size()) {
    v.form = DateTimeValue::Form::Date;
    return v;
  }
  // Further blanks before the time are dropped; a separator with no time behind it fails, since
  // timeFromText needs at least "HH:mm".
  const auto ms = timeFromText(s.mid(rest + 1).trimmed());
  if (!ms) return std::nullopt;
  v.ms = *ms;
  return v;
}

std::optional<DateTimeValue> dateArg(sqlite3_context* ctx, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      const double days = sqlite3_value_double(v);
      // The bound keeps the product below about 3.5e14, well inside 64 bits; larger numbers end in
      // the conversion error.
      if (std::fabs(days) < 4e6) {
        // Rounds to the nearest millisecond: 1.5 becomes 129600000, which is 1900-01-02 12:00:00.
        const auto ms = static_cast<std::int64_t>(std::llround(days * kMsPerDay));
        return DateTimeValue::fromTotalMs(kJulianDay1900 * kMsPerDay + ms, DateTimeValue::Form::DateTime);
      }
      break;
    }
    case SQLITE_TEXT:
      if (auto d = dateFromText(*textArg(v), true)) return d;
      break;
    default:
      break;
  }
  // Unreadable texts, blobs and oversized numbers meet here. NULL has returned earlier without an
  // error, so an empty result alone does not tell a caller that the statement failed.
  sqlite3_result_error(ctx, kDateConversionFailed, -1);
  return std::nullopt;
}

// The fraction appears only when it is not zero, padded to three digits: 49530500 ms is written
// "13:45:30.500". The Date form leaves out the time even if ms is not zero.
QString dateText(const DateTimeValue& value) {
  const QDate date = value.date();
  const std::int64_t ms = value.ms;
  const QString time = QStringLiteral("%1:%2:%3")
                           .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                           .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                           .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0')) +
                       (ms % 1000 != 0 ? QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0')) : QString());
  switch (value.form) {
    case DateTimeValue::Form::Date:
      return date.toString(QStringLiteral("yyyy-MM-dd"));
    case DateTimeValue::Form::Time:
      return time;
    case DateTimeValue::Form::DateTime:
      break;
  }
  return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time;
}

// On false the error is already set on the context. A day QDate cannot represent reports year 0
// and so fails too.
bool dateInRange(sqlite3_context* ctx, const DateTimeValue& value) {
  const int year = value.date().year();
  if (year >= 1 && year <= 9999) return true;
  sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow.", -1);
  return false;
}

}  // namespace zamo::db::tsql
