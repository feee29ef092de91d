#pragma once

// What the T-SQL function sources share. Each of them is built twice: into the database library
// (SQLITE_CORE defined, plain sqlite3 calls) and into the loadable module for the SQLite ODBC
// driver (calls through the routine table SQLite hands the module).
#include <sqlite3ext.h>
#ifndef SQLITE_CORE
SQLITE_EXTENSION_INIT3
#endif

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace zamo::db::tsql {

// One SQL function of the module.
struct FunctionSpec {
  const char* name;
  int args;
  void (*call)(sqlite3_context*, int, sqlite3_value**);
  bool deterministic;
};

// The functions of each source file, registered together by registerTsqlFunctions.
std::span<const FunctionSpec> textFunctions();
std::span<const FunctionSpec> arithmeticFunctions();
std::span<const FunctionSpec> dateFunctions();
std::span<const FunctionSpec> convertFunctions();

// A text argument; nullopt for NULL. Numbers come as SQLite writes them ("12", "1.5").
std::optional<QString> textArg(sqlite3_value* v);
void resultText(sqlite3_context* ctx, const QString& s);
// Fails the statement with the message (SQL Server's wording where it has one).
void resultError(sqlite3_context* ctx, const QString& message);
bool anyNull(int argc, sqlite3_value** argv);

// A number as SQL Server converts a text to one: blanks around it are ignored, an empty text is
// 0, then an optional sign and digits with at most one decimal point and an optional exponent.
// An integer that fits 64 bits stays an integer. nullopt for anything else.
using Number = std::variant<std::int64_t, double>;
std::optional<Number> numberFromText(QStringView text);
// The number of a value (integer, real or numeric text); nullopt for NULL, blobs and other text.
std::optional<Number> numberOf(sqlite3_value* v);
void resultNumber(sqlite3_context* ctx, const Number& n);
double toDouble(const Number& n);
// "12", "-1.5", "0.0001": integers plainly, other numbers in their shortest exact decimal form.
QString numberText(const Number& n);

// A date and time as the embedded database holds it: a text "yyyy-MM-dd HH:mm:ss[.zzz]" (a date
// column may also hold "yyyy-MM-dd"). The form says which parts a text had, so that a result can
// keep it: "2024-01-31" plus one day is "2024-02-01", not a time stamp.
struct DateTimeValue {
  enum class Form : std::uint8_t { DateTime, Date, Time };
  std::int64_t day = 0;  // Julian day number
  std::int64_t ms = 0;   // milliseconds since midnight
  Form form = Form::DateTime;

  QDate date() const { return QDate::fromJulianDay(day); }
  std::int64_t totalMs() const;
  static DateTimeValue fromTotalMs(std::int64_t totalMs, Form form);
};

inline constexpr std::int64_t kMsPerDay = 86400000;
// 1900-01-01, day 0 of SQL Server's datetime: numbers count days from it.
inline constexpr std::int64_t kJulianDay1900 = 2415021;

// Reads the forms the embedded database holds: "yyyy-MM-dd" with an optional time "HH:mm",
// "HH:mm:ss" or "HH:mm:ss.fff" behind a blank or "T". With `others` also "yyyyMMdd" with an
// optional time, and a time alone (on 1900-01-01), as SQL Server reads texts it converts to a
// date. nullopt for anything else, also for an impossible date.
std::optional<DateTimeValue> dateFromText(QStringView text, bool others);
// A date argument: a text as dateFromText reads it with others, or a number of days since
// 1900-01-01 (a fraction is the time of day). Fails the statement with SQL Server's conversion
// message and returns nullopt for anything else; nullopt without failure for NULL.
std::optional<DateTimeValue> dateArg(sqlite3_context* ctx, sqlite3_value* v);
// The text the embedded database holds for the value, in the value's form.
QString dateText(const DateTimeValue& value);
// Fails the statement, as SQL Server does, when the value lies outside the years 1 to 9999.
bool dateInRange(sqlite3_context* ctx, const DateTimeValue& value);

// The message SQL Server gives for a text that is no date.
inline constexpr const char* kDateConversionFailed =
    "Conversion failed when converting date and/or time from character string.";

}  // namespace zamo::db::tsql
