// CONVERT and CAST on the embedded database. The translation turns CONVERT(type, value[, style])
// and CAST(value AS type) into zamo_convert('type', value[, style]).
//
// SQLite keeps no declared type with a value, so a text in the form the embedded database holds
// dates in ("yyyy-MM-dd[ HH:mm:ss]") counts as a date here: CONVERT(varchar(10), Datum, 104)
// gives "31.01.2024" as it does for a datetime column on SQL Server.
#include <QStringList>
#include <cmath>
#include <limits>

#include "platform/db/tsql_convert_type.h"
#include "platform/db/tsql_function_support.h"

namespace zamo::db::tsql {
namespace {

using Kind = ConvertType::Kind;
using Form = DateTimeValue::Form;

// Indexed by month - 1. The names are fixed here so that they do not follow the locale of the
// machine.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Pads to two digits, 7 to "07"; a longer number is not cut.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A date as text in one of SQL Server's styles; nullopt for a style it has no date form for.
std::optional<QString> styledDate(const DateTimeValue& v, int style) {
  const QDate d = v.date();
  // v.ms is the time of day in milliseconds: 37800000 gives h = 10 and mi = 630 % 60 = 30.
  const int h = static_cast<int>(v.ms / 3600000);
  const int mi = static_cast<int>(v.ms / 60000 % 60);
  const int s = static_cast<int>(v.ms / 1000 % 60);
  const int ms = static_cast<int>(v.ms % 1000);
  // Styles below 100 write the year with two digits, apart from 20, 21 and 23. Styles 0 and 100
  // use yyyy directly and do not depend on this.
  const bool century = style >= 100 || style == 20 || style == 21 || style == 23;
  const QString yyyy = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
  const QString y = century ? yyyy : two(d.year() % 100);
  const QString mm = two(d.month());
  const QString dd = two(d.day());
  const QString time = two(h) + u':' + two(mi) + u':' + two(s);
  const QString millis = QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
  switch (style) {
    case 0:
    case 100: {
      // Midnight and noon both show as 12; 13 becomes 1.
      const int h12 = h % 12 == 0 ? 12 : h % 12;
      // Day and hour are padded with a blank, not a zero: "Jan  5 2024  9:07AM".
      return QStringLiteral("%1 %2 %3 %4:%5%6")
          .arg(QLatin1String(kMonths[d.month() - 1]))
          .arg(d.day(), 2)
          .arg(yyyy)
          .arg(h12, 2)
          .arg(two(mi), h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    case 1:
    case 101:
      return mm + u'/' + dd + u'/' + y;
    case 2:
    case 102:
      return y + u'.' + mm + u'.' + dd;
    case 3:
    case 103:
      return dd + u'/' + mm + u'/' + y;
    case 4:
    case 104:
      return dd + u'.' + mm + u'.' + y;
    case 5:
    case 105:
      return dd + u'-' + mm + u'-' + y;
    case 8:
    case 108:
      return time;
    case 10:
    case 110:
      return mm + u'-' + dd + u'-' + y;
    case 11:
    case 111:
      return y + u'/' + mm + u'/' + dd;
    case 12:
    case 112:
      return y + mm + dd;
    case 14:
    case 114:
      return time + u':' + millis;
    case 20:
    case 120:
      return yyyy + u'-' + mm + u'-' + dd + u' ' + time;
    case 21:
    case 121:
      return yyyy + u'-' + mm + u'-' + dd + u' ' + time + u'.' + millis;
    case 23:
      return yyyy + u'-' + mm + u'-' + dd;
    case 126:
      // Milliseconds are written only when there are some, so 10:30 sharp ends in "T10:30:00".
      return yyyy + u'-' + mm + u'-' + dd + u'T' + time + (ms != 0 ? u'.' + millis : QString());
    default:
      // The caller has to turn this into an error; toText fails the statement with the number of
      // the style.
      return std::nullopt;
  }
}

// A text read as a date in the order a style writes it ("31.01.2024 10:30" under 104). The styles
// without a day order of their own read as dateFromText does.
std::optional<DateTimeValue> parseStyled(const QString& text, int style) {
  const QString t = text.trimmed();
  // Reading does not depend on the century, so 4 and 104 share one case; the length of the year in
  // the text decides how it is read.
  const int base = style % 100;
  char separator = 0;
  enum { DMY, MDY, YMD } order = YMD;
  switch (base) {
    case 1:
      separator = '/', order = MDY;
      break;
    case 2:
      separator = '.', order = YMD;
      break;
    case 3:
      separator = '/', order = DMY;
      break;
    case 4:
      separator = '.', order = DMY;
      break;
    case 5:
      separator = '-', order = DMY;
      break;
    case 10:
      separator = '-', order = MDY;
      break;
    case 11:
      separator = '/', order = YMD;
      break;
    default:
      return dateFromText(t, true);
  }
  // The first blank parts the day from the time. Without one the whole text is the day.
  const qsizetype blank = t.indexOf(u' ');
  const QStringList parts = t.left(blank < 0 ? t.size() : blank).split(QLatin1Char(separator));
  if (parts.size() != 3) return std::nullopt;
  int n[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    n[i] = parts[i].toInt(&ok);
    // toInt would accept a sign, so signs are refused here. The limit of four characters keeps
    // longer digit runs from passing as a year.
    if (!ok || parts[i].isEmpty() || parts[i].size() > 4 || parts[i].startsWith(u'-') || parts[i].startsWith(u'+')) {
      return std::nullopt;
    }
  }
  // The year comes first only in the YMD order; in DMY and MDY it is last.
  const int yearIndex = order == YMD ? 0 : 2;
  int year = n[yearIndex];
  // Two-digit years as SQL Server's default cut-off reads them: 00-49 in this century.
  if (parts[yearIndex].size() <= 2) year += year < 50 ? 2000 : 1900;
  const int month = order == MDY ? n[0] : n[1];
  const int day = order == DMY ? n[0] : order == MDY ? n[1] : n[2];
  // Refuses days the calendar does not have, such as 30.02.2024, before a QDate is built from
  // them.
  if (!QDate::isValid(year, month, day)) return std::nullopt;
  // The day is rewritten in ISO form and the time put back behind it, so that dateFromText is the
  // one place that reads times. "31.01.2024 10:30" under 104 becomes "2024-01-31 10:30".
  QString iso = QDate(year, month, day).toString(QStringLiteral("yyyy-MM-dd"));
  if (blank >= 0) iso += u' ' + t.mid(blank + 1).trimmed();
  return dateFromText(iso, false);
}

// Integers keep their digits when the text is too short for them, as SQL Server writes "*".
void resultTextOfWidth(sqlite3_context* ctx, QString text, const ConvertType& type, bool number) {
  // A negative width means no limit. With a width of 3, the integer 12345 gives "*" while the text
  // "Müller" is cut to "Mül".
  if (type.width >= 0 && text.size() > type.width) {
    if (number) return resultText(ctx, QStringLiteral("*"));
    text.truncate(static_cast<qsizetype>(type.width));
  }
  // Only padded types are filled up with blanks: "ab" at a width of 5 gets three.
  if (type.padded && text.size() < type.width) text = text.leftJustified(static_cast<qsizetype>(type.width));
  resultText(ctx, text);
}

// The storage class of the value decides first, and only what is neither integer nor real is tried
// as a date. A style therefore has no effect on numbers.
void toText(sqlite3_context* ctx, sqlite3_value* v, const ConvertType& type, std::optional<int> style) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return resultTextOfWidth(ctx, QString::number(sqlite3_value_int64(v)), type, true);
    case SQLITE_FLOAT: {
      const QString text = numberText(Number(sqlite3_value_double(v)));
      // A real number that does not fit fails the statement instead of being cut, since losing
      // digits would change its value. After this check the call below can only pad.
      if (type.width >= 0 && text.size() > type.width) {
        return sqlite3_result_error(ctx, "Arithmetic overflow error converting numeric to data type varchar.", -1);
      }
      return resultTextOfWidth(ctx, text, type, false);
    }
    default:
      break;
  }
  // convertFunction has already answered NULL, so a NULL value does not get here.
  const QString text = *textArg(v);
  const auto date = dateFromText(text, false);
  // A date alone without a style keeps its ISO form, as a date column writes itself.
  if (date && (style || date->form != Form::Date)) {
    // A date with a time and no style is written in style 0: "2024-01-31 10:30:00" becomes "Jan 31
    // 2024 10:30AM".
    const auto styled = styledDate(*date, style.value_or(0));
    if (!styled) {
      // Style 0 has a form in styledDate, so a missing result means that a style was given and
      // *style can be read.
      return resultError(ctx, QStringLiteral("CONVERT mit dem Stil %1 wird für Datumswerte auf der eingebetteten "
                                             "Datenbank nicht unterstützt")
                                  .arg(*style));
    }
    // The width cuts the styled text like any other: style 120 into 10 characters leaves just
    // "2024-01-31".
    return resultTextOfWidth(ctx, *styled, type, false);
  }
  resultTextOfWidth(ctx, text, type, false);
}

// The messages for numeric and float do not quote the value; the other kinds name both the value
// and the type.
void conversionFailed(sqlite3_context* ctx, const QString& text, const ConvertType& type) {
  switch (type.kind) {
    case Kind::Decimal:
      return sqlite3_result_error(ctx, "Error converting data type varchar to numeric.", -1);
    case Kind::Float:
      return sqlite3_result_error(ctx, "Error converting data type varchar to float.", -1);
    default:
      return resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                                  .arg(text, type.name));
  }
}

void overflow(sqlite3_context* ctx, const ConvertType& type) {
  resultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(type.name));
}

// The number a value converts from: numbers as they are, numeric text, a date as its days since
// 1900-01-01. Fails the statement and returns nullopt otherwise.
std::optional<Number> numberToConvert(sqlite3_context* ctx, sqlite3_value* v, const ConvertType& type) {
  // Numbers are tried before dates, so a text that reads as a number is not taken for a date.
  if (const auto n = numberOf(v)) {
    // SQL Server reads a text with a decimal point or an exponent as no integer.
    if (type.kind == Kind::Integer && sqlite3_value_type(v) == SQLITE_TEXT && std::holds_alternative<double>(*n)) {
      // The text "12.0" fails here, while a real 12.0 passes and is cut to 12 in toInteger.
      conversionFailed(ctx, *textArg(v), type);
      return std::nullopt;
    }
    // An empty text is no decimal number on SQL Server.
    if (type.kind == Kind::Decimal && sqlite3_value_type(v) == SQLITE_TEXT && textArg(v)->trimmed().isEmpty() &&
        type.name != QLatin1String("money") && type.name != QLatin1String("smallmoney")) {
      // money and smallmoney are left out of this check, so an empty text goes on to them as
      // whatever numberOf made of it.
      conversionFailed(ctx, QString(), type);
      return std::nullopt;
    }
    return n;
  }
  if (sqlite3_value_type(v) == SQLITE_TEXT) {
    if (const auto date = dateFromText(*textArg(v), false)) {
      // The time of day becomes the fraction: 1900-01-02 12:00 gives 1.5, and days before 1900 are
      // negative.
      const double days = static_cast<double>(date->totalMs() - kJulianDay1900 * kMsPerDay) / kMsPerDay;
      return Number(days);
    }
  }
  // From here on the statement has its error, so callers just return when they get nullopt.
  conversionFailed(ctx, textArg(v).value_or(QString()), type);
  return std::nullopt;
}

void toInteger(sqlite3_context* ctx, sqlite3_value* v, const ConvertType& type) {
  const auto n = numberToConvert(ctx, v, type);
  if (!n) return;
  if (const auto* i = std::get_if<std::int64_t>(&*n)) {
    // The width is in bytes: 2 gives -32768 to 32767, and 1 is unsigned with 0 to 255. Eight bytes
    // take their limits from numeric_limits, because the shift by 63 bits and the subtraction
    // would not fit a signed 64-bit number.
    const std::int64_t high = type.width == 8 ? std::numeric_limits<std::int64_t>::max()
                              : type.width == 1 ? 255
                                                : (std::int64_t{1} << (type.width * 8 - 1)) - 1;
    const std::int64_t low = type.width == 8 ? std::numeric_limits<std::int64_t>::min()
                             : type.width == 1 ? 0
                                               : -high - 1;
    if (*i > high || *i < low) return overflow(ctx, type);
    return sqlite3_result_int64(ctx, *i);
  }
  // Numbers are cut toward zero; a date is rounded to the nearest day.
  const bool fromDate = sqlite3_value_type(v) == SQLITE_TEXT && !numberOf(v);
  // The number 1.5 gives 1 and -1.5 gives -1, but the date 1900-01-02 12:00, also 1.5, gives 2.
  const double d = fromDate ? std::floor(std::get<double>(*n) + 0.5) : std::trunc(std::get<double>(*n));
  const double limit = std::ldexp(1.0, static_cast<int>(type.width * 8 - 1));  // 2^(bits-1)
  const double high = type.width == 1 ? 255.0 : limit - 1;
  const double low = type.width == 1 ? 0.0 : -limit;
  // For eight bytes limit - 1 rounds back up to 2^63 as a double, so d >= limit has to be tested
  // as well; the cast below is undefined for such a value. The negated form also turns away NaN,
  // which fails both comparisons.
  if (!(d <= high && d >= low) || (type.width == 8 && d >= limit)) return overflow(ctx, type);
  sqlite3_result_int64(ctx, static_cast<std::int64_t>(d));
}

void toDecimal(sqlite3_context* ctx, sqlite3_value* v, const ConvertType& type) {
  const auto n = numberToConvert(ctx, v, type);
  if (!n) return;
  // With a scale of 2, 12.375 becomes 1237.5, rounds to 1238 and gives 12.38; -12.375 gives
  // -12.38.
  const double scale = std::pow(10.0, type.scale);
  // Half away from zero, as SQL Server rounds.
  const double rounded = std::round(toDouble(*n) * scale) / scale;
  // Precision less scale is the number of digits before the point. The test follows the rounding
  // because that can add a digit: 999.996 as decimal(5,2) rounds to 1000 and overflows.
  if (std::fabs(rounded) >= std::pow(10.0, type.precision - type.scale)) {
    return resultError(ctx, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.")
                                .arg(sqlite3_value_type(v) == SQLITE_TEXT ? QStringLiteral("varchar")
                                                                          : QStringLiteral("expression")));
  }
  // Without decimals the result is an integer to SQLite, so a further conversion to text treats it
  // as one.
  if (type.scale == 0) return sqlite3_result_int64(ctx, static_cast<std::int64_t>(rounded));
  sqlite3_result_double(ctx, rounded);
}

void toFloat(sqlite3_context* ctx, sqlite3_value* v, const ConvertType& type) {
  // A date converts to its days with the fraction kept. On failure numberToConvert has already set
  // the error.
  if (const auto n = numberToConvert(ctx, v, type)) sqlite3_result_double(ctx, toDouble(*n));
}

void toBit(sqlite3_context* ctx, sqlite3_value* v, const ConvertType& type) {
  if (sqlite3_value_type(v) == SQLITE_TEXT) {
    // The two words are looked for first, because numberToConvert is made for numbers and dates.
    // Blanks around them and letter case do not matter.
    const QString t = textArg(v)->trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 1);
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 0);
  }
  // Any number but 0 gives 1, so -1 and 0.5 do too.
  if (const auto n = numberToConvert(ctx, v, type)) sqlite3_result_int(ctx, toDouble(*n) != 0 ? 1 : 0);
}

void toDate(sqlite3_context* ctx, sqlite3_value* v, const ConvertType& type, std::optional<int> style) {
  std::optional<DateTimeValue> d;
  if (sqlite3_value_type(v) == SQLITE_TEXT) {
    // A style matters only for text, where it fixes the order of day, month and year; without one
    // dateFromText decides.
    d = style ? parseStyled(*textArg(v), *style) : dateFromText(*textArg(v), true);
    if (!d) return sqlite3_result_error(ctx, kDateConversionFailed, -1);
  } else {
    d = dateArg(ctx, v);
    if (!d) return;
  }
  DateTimeValue r = *d;
  switch (type.kind) {
    case Kind::Date:
      // The time is cleared as well as the form changed, so the value itself holds no hidden time
      // of day.
      r.ms = 0;
      r.form = Form::Date;
      break;
    case Kind::Time:
      r.form = Form::Time;
      break;
    // Half a minute is added before the whole division: 10:30:29 stays at 10:30 and 10:30:30
    // becomes 10:31. Working on the total milliseconds lets 23:59:30 carry over into the next day.
    case Kind::SmallDateTime:
      // To the nearest minute.
      r = DateTimeValue::fromTotalMs((r.totalMs() + 30000) / 60000 * 60000, Form::DateTime);
      break;
    default:
      r.form = Form::DateTime;
      break;
  }
  // Checked after the switch, because rounding to the minute can move the value to another day.
  if (!dateInRange(ctx, r)) return;
  resultText(ctx, dateText(r));
}

void convertFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const QString typeText = textArg(argv[0]).value_or(QString());
  const auto type = convertTypeNamed(typeText);
  // The type is checked before the value, so an unknown type fails even when the value is NULL.
  if (!type) {
    return resultError(ctx, QStringLiteral("Type %1 is not a defined system type.").arg(typeText));
  }
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::optional<int> style;
  // A NULL style counts as no style. argv[2] exists only in the form with three arguments, hence
  // the test of argc first.
  if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) style = sqlite3_value_int(argv[2]);
  switch (type->kind) {
    case Kind::Text:
      return toText(ctx, argv[1], *type, style);
    case Kind::Integer:
      return toInteger(ctx, argv[1], *type);
    case Kind::Decimal:
      return toDecimal(ctx, argv[1], *type);
    case Kind::Float:
      return toFloat(ctx, argv[1], *type);
    case Kind::Bit:
      return toBit(ctx, argv[1], *type);
    case Kind::DateTime:
    case Kind::SmallDateTime:
    case Kind::Date:
    case Kind::Time:
      return toDate(ctx, argv[1], *type, style);
  }
}

// SQLite tells functions apart by name and argument count, so the form with a style and the one
// without are two entries for the same code.
const FunctionSpec kConvertFunctions[] = {
    {"zamo_convert", 2, convertFunction, true},
    {"zamo_convert", 3, convertFunction, true},
};

}  // namespace

// The span points into the static array, so it stays valid as long as the program runs.
std::span<const FunctionSpec> convertFunctions() { return kConvertFunctions; }

}  // namespace zamo::db::tsql
