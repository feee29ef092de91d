/*
 * Recognises dates without raising and builds the week key for delivery dates.
 */
#include "foundation/date_helper.h"

#include "platform/values/date_text.h"

namespace zamo {

bool DateHelper::isDate(const Variant& value) const {
  if (value.type() == VarType::Date) return true;
  if (value.type() != VarType::String) return false;
  return parseDateText(value.toText()).has_value();
}

std::int32_t DateHelper::deliveryDateKey(const QDateTime& date) const {
  int year = 0;
  // The week's own year is needed here, as the calendar year differs around New Year.
  const int week = date.date().weekNumber(&year);
  return year * 100 + week;
}

}  // namespace zamo
