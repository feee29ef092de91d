/*
 * Checks the date and period year before assigning anything, so a rejected call keeps earlier
 * values.
 */
#include "platform/officeline/stock_functions.h"

namespace zamo::ol {

bool StockFunctions::initialize(Mandant& mandant, const QDateTime& date, std::int32_t periodYear) {
  if (!date.isValid() || periodYear < 1) return false;
  m_mandant = &mandant;
  m_date = date;
  m_periodYear = periodYear;
  return true;
}

}  // namespace zamo::ol
