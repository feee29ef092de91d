/*
 * Keeps the choice of number columns and of their pattern in one place, so writers that ask here
 * format figures alike.
 */
#include "articleexport/article_numbers.h"

#include "foundation/settings.h"
#include "platform/db/column_type.h"

namespace zamo {

bool isArticleNumberColumn(int adoType) {
  return adoType == db::ado::kDouble || adoType == db::ado::kCurrency || adoType == db::ado::kDecimal;
}

QString articleNumberFormat() {
  return cfg.ProductExport.NumberFormat.isEmpty() ? QStringLiteral("0.00") : cfg.ProductExport.NumberFormat;
}

}  // namespace zamo
