/*
 * Reduces the price list filter setting to its names by cutting one leading bar.
 */
#include "articleexport/pricelist_filter.h"

namespace zamo {

QString StripPricelistFilterBar(const QString& filter) {
  if (filter.isEmpty() || filter == QLatin1String("|")) return QString();
  if (filter.startsWith(u'|')) return filter.mid(1);
  return filter;
}

}  // namespace zamo
