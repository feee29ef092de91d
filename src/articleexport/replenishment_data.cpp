/*
 * Finds the replenishment time or the minimum order quantity of an article variant.
 * GetReplenishmentData runs replenishmentFigure through loggedFigure, together with a path that
 * nested calls share. replenishmentFigure chooses between the supplier's row and the components,
 * and componentFigure calls GetReplenishmentData again for each component, so nested lists are
 * followed down to supplier rows.
 */
#include "articleexport/replenishment_data.h"

#include "articleexport/figure_queries.h"
#include "articleexport/figure_recursion.h"
#include "articleexport/stock_sub_figures.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "platform/officeline/ol_database.h"

namespace zamo {
namespace {

constexpr std::int16_t kReplenishmentTime = 0;
constexpr std::int16_t kMinimumOrderQuantity = 1;

// The direct road: the first supplier row of the variant, the main supplier's when one is set.
double supplierFigure(const QString& articleNo, std::int32_t variantId, std::int16_t kind) {
  const QString mainSupplier = oConvertHelper.toText(
      firstFigureValue(variantColumnQuery(QStringLiteral("Hauptlieferant"), articleNo, variantId)));
  QString sql = QStringLiteral(
      "SELECT KHKArtikelLieferant.Artikelnummer AS Artikelnummer, KHKArtikelLieferant.Wiederbeschaffungszeit, "
      "KHKArtikelLieferant.Mindestbestellmenge FROM KHKArtikelLieferant WHERE KHKArtikelLieferant.Artikelnummer = ? "
      "AND KHKArtikelLieferant.Mandant = ? AND KHKArtikelLieferant.AuspraegungID = ?");
  QList<Variant> parameters{Variant(articleNo), figureMandant(), Variant(variantId)};
  // The added mark is the last in the text, so its value is appended last too.
  if (!mainSupplier.isEmpty()) {
    sql += QStringLiteral(" AND KHKArtikelLieferant.Lieferant = ?");
    parameters << Variant(mainSupplier);
  }
  db::Recordset suppliers = mandantDatabase().openRecordset(sql, parameters, ol::kOpenStatic, ol::kLockReadOnly);
  if (suppliers.isEOF()) return 0;
  if (kind == kReplenishmentTime) return oConvertHelper.toDouble(suppliers.value(QStringLiteral("Wiederbeschaffungszeit")));
  if (kind == kMinimumOrderQuantity) return oConvertHelper.toDouble(suppliers.value(QStringLiteral("Mindestbestellmenge")));
  return 0;
}

// The composite road: the longest time or the smallest quantity over the components.
double componentFigure(const QString& articleNo, std::int32_t variantId, std::int16_t kind, bool productionResource) {
  // A production resource takes precedence: its materials are read even if the article also has a
  // part list.
  db::Recordset components = openFigureQuery(productionResource ? productionMaterialQuery(articleNo, variantId)
                                                                : partListQuery(articleNo, true, variantId));
  if (components.isEOF()) return 0;
  std::int16_t longest = -1;  // -1: no component seen yet
  double smallest = -1;
  for (; !components.isEOF(); components.moveNext()) {
    // No rule combines the components for another kind, so none is looked up and the result is 0.
    if (kind != kReplenishmentTime && kind != kMinimumOrderQuantity) continue;
    const double figure =
        GetReplenishmentData(oConvertHelper.toText(components.value(QStringLiteral("Element"))),
                             oConvertHelper.toLong(components.value(QStringLiteral("AuspraegungID"))), kind);
    if (kind == kReplenishmentTime) {
      // Times are compared as whole 16-bit numbers, so this road gives no fractions.
      const std::int16_t days = oConvertHelper.toInt(Variant(figure));
      // Times of 5, 12 and 7 end at 12; in the other branch quantities of 10, 4 and 25 end at 4.
      if (longest == -1 || days > longest) longest = days;
    } else if (smallest == -1 || figure < smallest) {
      // A component without a supplier row reports 0 and so brings the smallest quantity down to
      // 0.
      smallest = figure;
    }
  }
  if (kind == kReplenishmentTime) return longest < 0 ? 0 : longest;
  if (kind == kMinimumOrderQuantity) return smallest < 0 ? 0 : smallest;
  return 0;
}

double replenishmentFigure(const QString& articleNo, std::int32_t variantId, std::int16_t kind) {
  const std::int16_t partListType =
      oConvertHelper.toInt(firstFigureValue(articleColumnQuery(QStringLiteral("Stuecklistentyp"), articleNo)));
  const bool productionResource = HasProductionResource(articleNo);
  // Types 0 and 3 go to the supplier unless there is a production resource; type 1, for example,
  // goes to the components.
  if (productionResource || (partListType != 0 && partListType != 3)) {
    return componentFigure(articleNo, variantId, kind, productionResource);
  }
  return supplierFigure(articleNo, variantId, kind);
}

// Kept between calls so that nested ones find the steps above them, and separate from the path of
// the purchase prices.
FigurePath& replenishmentPath() {
  static FigurePath path;
  return path;
}

}  // namespace

// Components come back through this function, so a failure at a deeper level meets loggedFigure
// there first.
double GetReplenishmentData(const QString& articleNo, std::int32_t variantId, std::int16_t kind) {
  return loggedFigure(replenishmentPath(), articleNo, variantId,
                      QStringLiteral("FEHLER: Ermittlung Wiederbeschaffungszeit/Bestellmenge (XML): Artikel '"),
                      [&] { return replenishmentFigure(articleNo, variantId, kind); });
}

}  // namespace zamo
