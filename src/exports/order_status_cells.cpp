/*
 * Formats one order-status field as text, choosing by column type between the configured number
 * pattern and the replace patterns.
 */
#include "exports/order_status_cells.h"

#include "foundation/settings.h"
#include "platform/db/column_type.h"
#include "platform/db/recordset.h"
#include "platform/values/number_format.h"
#include "transfer/export_value_patterns.h"

namespace zamo {

QString orderStatusCellText(const db::Field& field, const ExportValuePatterns& patterns) {
  const Variant value = field.value();
  switch (field.type()) {
    case db::ado::kDouble:
    case db::ado::kCurrency:
    case db::ado::kDecimal:
      // NULL is tested before the conversion, so a missing number stays distinct from a zero.
      return value.isNull() ? QString() : formatNumberPattern(value.toDouble(), cfg.OrderStatusExport.NumberFormat);
    default:
      return patterns.apply(value.toText());
  }
}

}  // namespace zamo
