// The date functions of T-SQL on the embedded database: GETDATE, YEAR, MONTH, DAY, DATEADD,
// DATEDIFF and DATEPART. The translation passes the date part of the last three as a text
// (DATEADD(day, 1, x) runs as zamo_dateadd('day', 1, x)). Weeks start on Sunday, as under SQL
// Server's default DATEFIRST 7.
#include <QDateTime>
#include <cmath>
#include <limits>

#include "platform/db/tsql_date_parts.h"
#include "platform/db/tsql_function_support.h"

namespace zamo::db::tsql {
namespace {

using Form = DateTimeValue::Form;

void getDateFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// The part named by the first argument; fails the statement for a part the function does not take.
DatePart partArg(sqlite3_context* ctx, sqlite3_value* v, DatePartFunction function) {
  const QString name = textArg(v).value_or(QString());
  const DatePart part = datePartNamed(name);
  if (!datePartAllowed(function, part)) {
    // The error is already set when None is returned, so callers just return and must not set
    // another result.
    resultError(ctx, QString::fromLatin1(datePartError(function)).arg(name));
    return DatePart::None;
  }
  return part;
}

void yearMonthDay(sqlite3_context* ctx, sqlite3_value** argv, DatePart part) {
  const auto d = dateArg(ctx, argv[0]);
  if (!d) {
    // Only a NULL argument gets its result here; for other values without a date the function
    // returns without setting one of its own.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) sqlite3_result_null(ctx);
    return;
  }
  const QDate date = d->date();
  sqlite3_result_int(ctx, part == DatePart::Year ? date.year() : part == DatePart::Month ? date.month() : date.day());
}

void yearFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { yearMonthDay(ctx, argv, DatePart::Year); }
void monthFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { yearMonthDay(ctx, argv, DatePart::Month); }
void dayFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { yearMonthDay(ctx, argv, DatePart::Day); }

// Length of a time unit in milliseconds, 0 for parts that are not one. dateDiffFunction divides by
// it, so it may be used there only for hour to millisecond; partArg has already refused None and
// IsoWeek, the other parts that would reach its default branch.
std::int64_t unitMs(DatePart part) {
  switch (part) {
    case DatePart::Hour:
      return 3600000;
    case DatePart::Minute:
      return 60000;
    case DatePart::Second:
      return 1000;
    case DatePart::Millisecond:
      return 1;
    default:
      return 0;
  }
}

void dateAddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const DatePart part = partArg(ctx, argv[0], DatePartFunction::DateAdd);
  // The part is checked before the NULL test, so an unknown part fails the statement even when the
  // other arguments are NULL.
  if (part == DatePart::None) return;
  if (anyNull(2, argv + 1)) return sqlite3_result_null(ctx);
  const auto number = numberOf(argv[1]);
  if (!number) {
    return resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                                .arg(*textArg(argv[1])));
  }
  // Fractions are cut towards zero: 2.9 adds 2 and -2.9 adds -2.
  const double amount = std::trunc(toDouble(*number));
  // Tested on the double, before the cast below, because casting a double that does not fit the
  // integer type is undefined.
  if (std::fabs(amount) > std::numeric_limits<std::int32_t>::max()) {
    return sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type int.", -1);
  }
  const auto n = static_cast<std::int64_t>(amount);
  const auto d = dateArg(ctx, argv[2]);
  if (!d) return;
  DateTimeValue r = *d;
  QDate date = d->date();
  switch (part) {
    case DatePart::Year:
      date = date.addYears(static_cast<int>(n));
      break;
    case DatePart::Quarter:
      date = date.addMonths(static_cast<int>(3 * n));
      break;
    case DatePart::Month:
      // QDate keeps the result inside the target month: 31 January plus one month is the last day
      // of February.
      date = date.addMonths(static_cast<int>(n));
      break;
    case DatePart::Week:
      date = date.addDays(7 * n);
      break;
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
      date = date.addDays(n);
      break;
    default: {
      // A time part: a date without time becomes a time stamp, a time stays a time of day.
      const Form form = d->form == Form::Date ? Form::DateTime : d->form;
      // Going through the total milliseconds lets hours carry into the day: for a time stamp,
      // 23:30 plus 1 hour is 00:30 of the next day.
      r = DateTimeValue::fromTotalMs(d->totalMs() + n * unitMs(part), form);
      if (!dateInRange(ctx, r)) return;
      return resultText(ctx, dateText(r));
    }
  }
  // Must come before toJulianDay, which gives no usable day number for an invalid date.
  if (!date.isValid()) return sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow.", -1);
  // Only the day is replaced; r began as a copy of the argument and so keeps its time of day.
  r.day = date.toJulianDay();
  // A time alone moved by days is a time stamp of 1900 on, as SQL Server reads such a text.
  if (r.form == Form::Time) r.form = Form::DateTime;
  if (!dateInRange(ctx, r)) return;
  resultText(ctx, dateText(r));
}

// Division rounded down, where C++ rounds towards zero. For -1 and 1000, a / b is 0 with a
// remainder and differing signs, so the result is -1; -2000 has no remainder and stays -2. b must
// not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since Sunday of the week a day lies in (Sunday 0).
int sundayOffset(const QDate& date) { return date.dayOfWeek() % 7; }

// Counts the boundaries between the two dates, second minus first, so the result is negative when
// the first is later. Each branch turns both dates into a running number of the unit and
// subtracts.
void dateDiffFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const DatePart part = partArg(ctx, argv[0], DatePartFunction::DateDiff);
  if (part == DatePart::None) return;
  if (anyNull(2, argv + 1)) return sqlite3_result_null(ctx);
  const auto a = dateArg(ctx, argv[1]);
  if (!a) return;
  const auto b = dateArg(ctx, argv[2]);
  if (!b) return;
  const QDate x = a->date();
  const QDate y = b->date();
  std::int64_t diff = 0;
  switch (part) {
    case DatePart::Year:
      // 31 December to 1 January is 1, although only a day has passed.
      diff = y.year() - x.year();
      break;
    case DatePart::Quarter:
      // Quarters numbered through the years: December 2023 is 2023 * 4 + 3 = 8095 and January 2024
      // is 8096, a difference of 1.
      diff = (y.year() * 4 + (y.month() - 1) / 3) - (x.year() * 4 + (x.month() - 1) / 3);
      break;
    case DatePart::Month:
      diff = (y.year() * 12 + y.month()) - (x.year() * 12 + x.month());
      break;
    // Both days are moved back to the Sunday of their week, so the difference is a multiple of 7
    // and divides exactly. Saturday to the next day gives 7 / 7 = 1.
    case DatePart::Week:
      // Sundays crossed.
      diff = ((b->day - sundayOffset(y)) - (a->day - sundayOffset(x))) / 7;
      break;
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
      diff = b->day - a->day;
      break;
    default: {
      // Boundaries of the unit crossed, not whole units elapsed.
      const std::int64_t unit = unitMs(part);
      // From 10:59 to 11:00 is one hour boundary. Rounding down keeps the count right for totals
      // below zero as well.
      diff = floorDiv(b->totalMs(), unit) - floorDiv(a->totalMs(), unit);
      break;
    }
  }
  // The result has to fit a 32-bit int. In milliseconds that is less than 25 days, which would
  // already be 2160000000.
  if (diff > std::numeric_limits<std::int32_t>::max() || diff < std::numeric_limits<std::int32_t>::min()) {
    return sqlite3_result_error(ctx,
                                "The datediff function resulted in an overflow. The number of dateparts separating "
                                "two date/time instances is too large. Try to use datediff with a less precise "
                                "datepart.",
                                -1);
  }
  sqlite3_result_int64(ctx, diff);
}

// The only one of the three functions that accepts the ISO week. As in the others, the part is
// checked before the NULL test.
void datePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const DatePart part = partArg(ctx, argv[0], DatePartFunction::DatePart);
  if (part == DatePart::None) return;
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto d = dateArg(ctx, argv[1]);
  if (!d) return;
  const QDate date = d->date();
  std::int64_t v = 0;
  switch (part) {
    case DatePart::Year:
      v = date.year();
      break;
    case DatePart::Quarter:
      // November gives (11 - 1) / 3 + 1 = 4.
      v = (date.month() - 1) / 3 + 1;
      break;
    case DatePart::Month:
      v = date.month();
      break;
    case DatePart::DayOfYear:
      v = date.dayOfYear();
      break;
    case DatePart::Day:
      v = date.day();
      break;
    // The offset of 1 January fills up the first week. In 2022 that day was a Saturday with offset
    // 6, so it gives 6 / 7 + 1 = 1 and 2 January gives 7 / 7 + 1 = 2.
    case DatePart::Week:
      // Week 1 holds 1 January; each week begins on a Sunday.
      v = (date.dayOfYear() - 1 + sundayOffset(QDate(date.year(), 1, 1))) / 7 + 1;
      break;
    case DatePart::Weekday:
      // Sunday is 1 and Saturday is 7.
      v = sundayOffset(date) + 1;
      break;
    case DatePart::Hour:
      v = d->ms / 3600000;
      break;
    case DatePart::Minute:
      // ms counts from midnight, so the remainder takes off the full hours: 13:45:30.250 is
      // 49530250, which makes 825 minutes, and 825 % 60 is 45.
      v = d->ms / 60000 % 60;
      break;
    case DatePart::Second:
      v = d->ms / 1000 % 60;
      break;
    case DatePart::Millisecond:
      v = d->ms % 1000;
      break;
    case DatePart::IsoWeek:
      // Weeks here begin on Monday, and the first days of January can belong to the last week of
      // the year before: 1 January 2022 gives 52.
      v = date.weekNumber();
      break;
    case DatePart::None:
      break;
  }
  sqlite3_result_int64(ctx, v);
}

// SQL name, number of arguments and implementation come first in each entry. The zamo_ names must
// match those the translation writes, and the argument counts cover the indices the functions read
// from argv without a check.
const FunctionSpec kDateFunctions[] = {
    {"getdate", 0, getDateFunction, false},
    {"year", 1, yearFunction, true},
    {"month", 1, monthFunction, true},
    {"day", 1, dayFunction, true},
    {"zamo_dateadd", 3, dateAddFunction, true},
    {"zamo_datediff", 3, dateDiffFunction, true},
    {"zamo_datepart", 2, datePartFunction, true},
};

}  // namespace

// The span points at a static array, so it stays valid as long as the module is loaded.
std::span<const FunctionSpec> dateFunctions() { return kDateFunctions; }

}  // namespace zamo::db::tsql
