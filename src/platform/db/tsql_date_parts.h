#pragma once

#include <QStringView>

namespace zamo::db {

// The date parts of DATEADD, DATEDIFF and DATEPART, under SQL Server's names and abbreviations
// ("dd", "d" and "day" are one part).
enum class DatePart { None, Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond, IsoWeek };

// The part a name stands for, ignoring letter case; None for a name SQL Server does not know.
inline DatePart datePartNamed(QStringView name) {
  struct Entry {
    const char* name;
    DatePart part;
  };
  static const Entry entries[] = {
      {"year", DatePart::Year},       {"yy", DatePart::Year},           {"yyyy", DatePart::Year},
      {"quarter", DatePart::Quarter}, {"qq", DatePart::Quarter},        {"q", DatePart::Quarter},
      {"month", DatePart::Month},     {"mm", DatePart::Month},          {"m", DatePart::Month},
      {"dayofyear", DatePart::DayOfYear}, {"dy", DatePart::DayOfYear},  {"y", DatePart::DayOfYear},
      {"day", DatePart::Day},         {"dd", DatePart::Day},            {"d", DatePart::Day},
      {"week", DatePart::Week},       {"wk", DatePart::Week},           {"ww", DatePart::Week},
      {"weekday", DatePart::Weekday}, {"dw", DatePart::Weekday},        {"w", DatePart::Weekday},
      {"hour", DatePart::Hour},       {"hh", DatePart::Hour},           {"minute", DatePart::Minute},
      {"mi", DatePart::Minute},       {"n", DatePart::Minute},          {"second", DatePart::Second},
      {"ss", DatePart::Second},       {"s", DatePart::Second},          {"millisecond", DatePart::Millisecond},
      {"ms", DatePart::Millisecond},  {"iso_week", DatePart::IsoWeek},  {"isowk", DatePart::IsoWeek},
      {"isoww", DatePart::IsoWeek},
  };
  for (const Entry& e : entries) {
    if (name.compare(QLatin1StringView(e.name), Qt::CaseInsensitive) == 0) return e.part;
  }
  return DatePart::None;
}

// The functions that take a date part, with the parts each of them accepts.
enum class DatePartFunction { DateAdd, DateDiff, DatePart };

inline bool datePartAllowed(DatePartFunction function, DatePart part) {
  return part != DatePart::None && (function == DatePartFunction::DatePart || part != DatePart::IsoWeek);
}

// SQL Server's message for a part the function does not take.
inline const char* datePartError(DatePartFunction function) {
  switch (function) {
    case DatePartFunction::DateAdd:
      return "'%1' is not a recognized dateadd option.";
    case DatePartFunction::DateDiff:
      return "'%1' is not a recognized datediff option.";
    case DatePartFunction::DatePart:
      break;
  }
  return "'%1' is not a recognized datepart option.";
}

}  // namespace zamo::db
