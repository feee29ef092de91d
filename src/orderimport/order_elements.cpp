/*
 * Answers whether head elements of the current order carry a value; the list variant stops at the
 * first hit and is false for an empty list.
 */
#include "orderimport/order_elements.h"

#include "foundation/convert_helper.h"
#include "partners/partner_support.h"

namespace zamo {

bool orderElementGiven(const QString& name) { return !oConvertHelper.isEmpty(Variant(orderValue(name))); }

bool anyOrderElementGiven(const QStringList& names) {
  for (const QString& name : names) {
    if (orderElementGiven(name)) return true;
  }
  return false;
}

}  // namespace zamo
