#include "articleexport/purchase_price.h"

#include "articleexport/figure_queries.h"
#include "articleexport/figure_recursion.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "platform/officeline/ol_database.h"

namespace zamo {
namespace {

constexpr std::int16_t kMainSupplierPrice = 3;

FigurePath& purchasePricePath() {
  static FigurePath path;
  return path;
}

Currency mainSupplierPrice(const QString& articleNo, std::int32_t variantId) {
  const QString supplier =
      oConvertHelper.toText(firstFigureValue(articleColumnQuery(QStringLiteral("Hauptlieferant"), articleNo)));
  if (supplier.isEmpty()) return Currency();
  db::Recordset row = mandantDatabase().openRecordset(
      QStringLiteral("SELECT KHKArtikelLieferant.Einzelpreis FROM KHKArtikelLieferant WITH(ReadUncommitted) "
                     "WHERE KHKArtikelLieferant.Artikelnummer = ? AND KHKArtikelLieferant.Mandant = ? "
                     "AND KHKArtikelLieferant.AuspraegungID = ? AND KHKArtikelLieferant.Lieferant = ?"),
      {Variant(articleNo), figureMandant(), Variant(variantId), Variant(supplier)}, ol::kOpenStatic,
      ol::kLockReadOnly);
  return row.isEOF() ? Currency() : oConvertHelper.toCurrency(row.value(0));
}

Currency variantPrice(const QString& articleNo, std::int32_t variantId, std::int16_t kind) {
  db::Recordset prices = mandantDatabase().openRecordset(
      QStringLiteral("SELECT LetzterEK, MittlererEK, KalkulatorischerEK FROM KHKArtikelVarianten WITH(ReadUncommitted) "
                     "WHERE Mandant = ? AND Artikelnummer = ? AND AuspraegungID = ?"),
      {figureMandant(), Variant(articleNo), Variant(variantId)}, ol::kOpenStatic, ol::kLockReadOnly);
  if (prices.isEOF()) return Currency();
  switch (kind) {
    case 0: return oConvertHelper.toCurrency(prices.value(QStringLiteral("LetzterEK")));
    case 1: return oConvertHelper.toCurrency(prices.value(QStringLiteral("MittlererEK")));
    case 2: return oConvertHelper.toCurrency(prices.value(QStringLiteral("KalkulatorischerEK")));
    case kMainSupplierPrice: return mainSupplierPrice(articleNo, variantId);
    default: return Currency();
  }
}

Currency partListPrice(const QString& articleNo, std::int32_t variantId, std::int16_t kind) {
  db::Recordset components = openFigureQuery(partListQuery(articleNo, true, variantId));
  Currency sum;
  for (; !components.isEOF(); components.moveNext()) {
    const Currency price =
        GetPurchasePrice(oConvertHelper.toText(components.value(QStringLiteral("Element"))),
                         oConvertHelper.toLong(components.value(QStringLiteral("AuspraegungID"))), kind);
    // Money arithmetic keeps four decimals: every product is rounded as it is added.
    sum = price * oConvertHelper.toCurrency(components.value(QStringLiteral("Menge"))) + sum;
  }
  return sum;
}

}  // namespace

Currency GetPurchasePrice(const QString& articleNo, std::int32_t variantId, std::int16_t kind) {
  FigurePath::Step step(purchasePricePath(), articleNo, variantId);
  const std::int16_t partListType =
      oConvertHelper.toInt(firstFigureValue(articleColumnQuery(QStringLiteral("Stuecklistentyp"), articleNo)));
  if (partListType == 2) return partListPrice(articleNo, variantId, kind);
  return variantPrice(articleNo, variantId, kind);
}

}  // namespace zamo
