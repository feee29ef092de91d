// "+" and "-" as SQL Server evaluates them. The translation turns every binary "+" and "-" of a
// statement into zamo_add and zamo_subtract, because SQLite's operators take any text for a
// number ('Müller' + ' ' + 'GmbH' is 0 there) and never concatenate.
#include <QByteArray>
#include <cmath>

#include "platform/db/tsql_function_support.h"

namespace zamo::db::tsql {
namespace {

bool isText(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_TEXT; }
bool isNumber(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// SQL Server converts the text of a mixed operation to the number's type; a text that is no
// number fails with its message for that type.
void conversionFailed(sqlite3_context* ctx, sqlite3_value* text, sqlite3_value* number) {
  if (sqlite3_value_type(number) == SQLITE_FLOAT) {
    sqlite3_result_error(ctx, "Error converting data type varchar to float.", -1);
    return;
  }
  resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                       .arg(*textArg(text)));
}

void typeClash(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, const char* operation) {
  auto name = [](sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER:
        return "int";
      case SQLITE_FLOAT:
        return "float";
      case SQLITE_BLOB:
        return "varbinary";
      default:
        return "varchar";
    }
  };
  resultError(ctx, QStringLiteral("The data types %1 and %2 are incompatible in the %3 operator.")
                       .arg(QLatin1String(name(a)), QLatin1String(name(b)), QLatin1String(operation)));
}

// Integers stay integers unless they overflow, which SQL Server reports rather than rounds.
void combine(sqlite3_context* ctx, const Number& a, const Number& b, bool subtract) {
  const auto* x = std::get_if<std::int64_t>(&a);
  const auto* y = std::get_if<std::int64_t>(&b);
  if (x && y) {
    std::int64_t r;
    const bool overflow = subtract ? __builtin_sub_overflow(*x, *y, &r) : __builtin_add_overflow(*x, *y, &r);
    if (overflow) {
      sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type bigint.", -1);
      return;
    }
    sqlite3_result_int64(ctx, r);
    return;
  }
  const double r = subtract ? toDouble(a) - toDouble(b) : toDouble(a) + toDouble(b);
  if (!std::isfinite(r)) {
    sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type float.", -1);
    return;
  }
  sqlite3_result_double(ctx, r);
}

// A date of the embedded database (a text "yyyy-MM-dd[ HH:mm:ss]") and a number of days, or two
// dates, combined as SQL Server's datetime arithmetic does: on days since 1900-01-01, the result
// a datetime.
void dateArithmetic(sqlite3_context* ctx, std::int64_t aMs, std::int64_t bMs, bool subtract) {
  const std::int64_t base = kJulianDay1900 * kMsPerDay;
  const std::int64_t result = base + (aMs - base) + (subtract ? -(bMs - base) : (bMs - base));
  if (result < 0) {
    sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow.", -1);
    return;
  }
  const DateTimeValue value = DateTimeValue::fromTotalMs(result, DateTimeValue::Form::DateTime);
  if (!dateInRange(ctx, value)) return;
  resultText(ctx, dateText(value));
}

std::int64_t daysAsMs(const Number& days) {
  return kJulianDay1900 * kMsPerDay + static_cast<std::int64_t>(std::llround(toDouble(days) * kMsPerDay));
}

void addOrSubtract(sqlite3_context* ctx, sqlite3_value** argv, bool subtract) {
  sqlite3_value* a = argv[0];
  sqlite3_value* b = argv[1];
  if (anyNull(2, argv)) return sqlite3_result_null(ctx);
  const char* operation = subtract ? "subtract" : "add";
  if (isNumber(a) && isNumber(b)) return combine(ctx, *numberOf(a), *numberOf(b), subtract);

  if (isText(a) && isText(b)) {
    if (!subtract) return resultText(ctx, *textArg(a) + *textArg(b));
    const auto x = dateFromText(*textArg(a), false);
    const auto y = dateFromText(*textArg(b), false);
    if (x && y) return dateArithmetic(ctx, x->totalMs(), y->totalMs(), true);
    return sqlite3_result_error(ctx, "Operand data type varchar is invalid for subtract operator.", -1);
  }
  if (sqlite3_value_type(a) == SQLITE_BLOB && sqlite3_value_type(b) == SQLITE_BLOB && !subtract) {
    QByteArray bytes(static_cast<const char*>(sqlite3_value_blob(a)), sqlite3_value_bytes(a));
    bytes.append(static_cast<const char*>(sqlite3_value_blob(b)), sqlite3_value_bytes(b));
    return sqlite3_result_blob(ctx, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  if (!(isText(a) && isNumber(b)) && !(isNumber(a) && isText(b))) return typeClash(ctx, a, b, operation);

  // A number and a text: the text is read as a number, or, in the form the embedded database
  // holds dates in, as a date to which the number adds days.
  sqlite3_value* text = isText(a) ? a : b;
  sqlite3_value* number = isText(a) ? b : a;
  const QString t = *textArg(text);
  if (const auto n = numberFromText(t)) {
    return combine(ctx, isText(a) ? *n : *numberOf(a), isText(b) ? *n : *numberOf(b), subtract);
  }
  if (const auto date = dateFromText(t, false)) {
    const std::int64_t days = daysAsMs(*numberOf(number));
    return isText(a) ? dateArithmetic(ctx, date->totalMs(), days, subtract)
                     : dateArithmetic(ctx, days, date->totalMs(), subtract);
  }
  conversionFailed(ctx, text, number);
}

void addFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { addOrSubtract(ctx, argv, false); }
void subtractFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { addOrSubtract(ctx, argv, true); }

const FunctionSpec kArithmeticFunctions[] = {
    {"zamo_add", 2, addFunction, true},
    {"zamo_subtract", 2, subtractFunction, true},
};

}  // namespace

std::span<const FunctionSpec> arithmeticFunctions() { return kArithmeticFunctions; }

}  // namespace zamo::db::tsql
