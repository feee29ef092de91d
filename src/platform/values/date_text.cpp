/*
 * Converts date values between Qt date-times, Windows day numbers and German text. Results are
 * built through makeDateTime, and toNaive brings incoming values into the same form before
 * toOleDate and formatDateText take them apart. parseDateText tries day-first numbers, ISO, a time
 * alone and then month names; the first of the three numeric patterns that matches decides, so
 * "31.2.2024" gives an empty result without trying the rest.
 */
#include "platform/values/date_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace zamo {
namespace {

constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

const QLocale& germanLocale() {
  static const QLocale locale(QLocale::German, QLocale::Germany);
  return locale;
}

int expandYear(const QString& digits) {
  const int y = digits.toInt();
  // The number of digits decides, not the value: "24" becomes 2024, while "0024" stays year 24.
  if (digits.size() > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

std::optional<QTime> makeTime(const QString& h, const QString& n, const QString& s) {
  // An empty hour means that the text had no time and gives midnight; a time that is present but
  // invalid, such as 25:00, makes the caller reject the whole text.
  if (h.isEmpty()) return QTime(0, 0);
  const QTime t(h.toInt(), n.toInt(), s.isEmpty() ? 0 : s.toInt());
  if (!t.isValid()) return std::nullopt;
  return t;
}

std::optional<QDateTime> combine(int y, int m, int d, const QString& h, const QString& n, const QString& s) {
  const QDate date(y, m, d);
  if (!date.isValid()) return std::nullopt;
  const auto time = makeTime(h, n, s);
  if (!time) return std::nullopt;
  return makeDateTime(date, *time);
}

}  // namespace

QDateTime makeDateTime(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

QDateTime toNaive(const QDateTime& dt) {
  // A naive value already: taking it apart and putting it together again gives it back, and
  // showed in reading the dates of a large record set.
  if (dt.timeSpec() == Qt::UTC) return dt;
  // Copies the clock fields instead of converting the instant, so 12:00 in any zone stays 12:00.
  return makeDateTime(dt.date(), dt.time());
}

QDate oleBaseDate() { return QDate(1899, 12, 30); }

double toOleDate(const QDateTime& dt) {
  const QDateTime base = makeDateTime(oleBaseDate());
  const qint64 ms = base.msecsTo(toNaive(dt));
  // The Windows date type counts the time of day as a positive fraction also before day zero.
  qint64 days = ms / kMsPerDay;
  // The remainder takes the sign of ms, so before day zero it is moved into the previous day. For
  // 28.12.1899 18:00, ms is -1.25 days: days goes from -1 to -2, rest becomes 0.75 of a day, and
  // the result is -2.75.
  qint64 rest = ms % kMsPerDay;
  if (rest < 0) {
    --days;
    rest += kMsPerDay;
  }
  const double frac = static_cast<double>(rest) / kMsPerDay;
  return days >= 0 ? days + frac : days - frac;
}

QDateTime fromOleDate(double value) {
  const double whole = std::trunc(value);
  // The fraction counts forward from midnight whatever the sign: -2.75 is day -2 plus 18 hours,
  // the inverse of toOleDate.
  const double frac = std::fabs(value - whole);
  // Rounding absorbs the inexact binary fraction. It may reach a full 24 hours, which addMSecs
  // carries into the next day.
  const qint64 ms = std::llround(frac * kMsPerDay);
  return makeDateTime(oleBaseDate()).addDays(static_cast<qint64>(whole)).addMSecs(ms);
}

std::optional<QDateTime> parseDateText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;

  // The \2 demands the same separator twice, so "1.2/2024" does not match.
  static const QRegularExpression dmy(QStringLiteral(
      R"(^(\d{1,2})([./-])(\d{1,2})\2(\d{4}|\d{2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
  static const QRegularExpression iso(QStringLiteral(
      R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?)?$)"));
  static const QRegularExpression timeOnly(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$)"));
  static const QRegularExpression trailingTime(QStringLiteral(R"(^(.*\S)\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$)"));

  if (auto m = dmy.match(t); m.hasMatch()) {
    return combine(expandYear(m.captured(4)), m.captured(3).toInt(), m.captured(1).toInt(), m.captured(5),
                   m.captured(6), m.captured(7));
  }
  if (auto m = iso.match(t); m.hasMatch()) {
    return combine(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4),
                   m.captured(5), m.captured(6));
  }
  if (auto m = timeOnly.match(t); m.hasMatch()) {
    const auto time = makeTime(m.captured(1), m.captured(2), m.captured(3));
    if (!time) return std::nullopt;
    return makeDateTime(oleBaseDate(), *time);
  }

  // German month names, with or without a time behind them.
  QString datePart = t;
  // These stay empty without a trailing time, which makeTime reads as midnight. "31. Januar 2024
  // 8:30" leaves "31. Januar 2024" in datePart, with h "8" and n "30".
  QString h, n, s;
  if (auto m = trailingTime.match(t); m.hasMatch()) {
    datePart = m.captured(1);
    h = m.captured(2);
    n = m.captured(3);
    s = m.captured(4);
  }
  static const char* const kFormats[] = {"d. MMMM yyyy", "d. MMM yyyy", "d.MMMM yyyy", "d. MMM. yyyy",
                                         "dddd, d. MMMM yyyy", "d MMMM yyyy"};
  for (const char* format : kFormats) {
    const QDate d = germanLocale().toDate(datePart, QString::fromLatin1(format));
    if (d.isValid()) {
      const auto time = makeTime(h, n, s);
      if (!time) return std::nullopt;
      return makeDateTime(d, *time);
    }
  }
  return std::nullopt;
}

QString formatDateText(const QDateTime& dt) {
  const QDateTime v = toNaive(dt);
  // This test must come before the midnight test: midnight on day zero is written "00:00:00", not
  // as a date.
  if (v.date() == oleBaseDate()) return v.time().toString(QStringLiteral("HH:mm:ss"));
  if (v.time() == QTime(0, 0)) return v.date().toString(QStringLiteral("dd.MM.yyyy"));
  return v.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

}  // namespace zamo
