/*
 * Finds the purchase price of an article variant, working down through part lists.
 * GetPurchasePrice enters the article on a shared path, reads its type and main supplier, and then
 * either reads a stored price through variantPrice or sums the components in partListPrice, which
 * calls GetPurchasePrice again for each of them. The path is what detects a part list that
 * contains itself, so every level has to pass through GetPurchasePrice.
 */
#include "articleexport/purchase_price.h"

#include "articleexport/figure_queries.h"
#include "articleexport/figure_recursion.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "platform/officeline/ol_database.h"

namespace zamo {
namespace {

constexpr std::int16_t kMainSupplierPrice = 3;

// Static, so that a nested call sees the steps of the calls around it.
FigurePath& purchasePricePath() {
  static FigurePath path;
  return path;
}

// What the article row says about its prices: its part-list type and its main supplier.
struct ArticlePriceRow {
  std::int16_t partListType = 0;
  QString mainSupplier;
};

// Both from one statement: a large export asks for them once per record.
ArticlePriceRow articlePriceRow(const QString& articleNo) {
  db::Recordset row = openFigureQuery(
      {QStringLiteral("SELECT TOP 1 Stuecklistentyp, Hauptlieferant FROM KHKArtikel WHERE Mandant = ? AND Artikelnummer = ?"),
       {figureMandant(), Variant(articleNo)}});
  // An unknown article gets type 0 and no supplier, and so takes the road of an ordinary article.
  if (row.isEOF()) return {};
  return {oConvertHelper.toInt(row.value(0)), oConvertHelper.toText(row.value(1))};
}

// The supplier's price of the variant; 0 without a variant row or without the supplier's row. One
// statement finds both rows.
Currency mainSupplierPrice(const QString& articleNo, std::int32_t variantId, const QString& supplier) {
  if (supplier.isEmpty()) return Currency();
  // The supplier is bound first because its mark stands in the join, ahead of those in the WHERE
  // clause.
  db::Recordset row = mandantDatabase().openRecordset(
      QStringLiteral("SELECT KHKArtikelLieferant.Einzelpreis FROM KHKArtikelVarianten WITH(ReadUncommitted) "
                     "LEFT JOIN KHKArtikelLieferant WITH(ReadUncommitted) "
                     "ON KHKArtikelLieferant.Mandant = KHKArtikelVarianten.Mandant "
                     "AND KHKArtikelLieferant.Artikelnummer = KHKArtikelVarianten.Artikelnummer "
                     "AND KHKArtikelLieferant.AuspraegungID = KHKArtikelVarianten.AuspraegungID "
                     "AND KHKArtikelLieferant.Lieferant = ? "
                     "WHERE KHKArtikelVarianten.Mandant = ? AND KHKArtikelVarianten.Artikelnummer = ? "
                     "AND KHKArtikelVarianten.AuspraegungID = ?"),
      {Variant(supplier), figureMandant(), Variant(articleNo), Variant(variantId)}, ol::kOpenStatic, ol::kLockReadOnly);
  // The left join tells two cases apart: no row means the variant does not exist, a null price
  // that the supplier has no entry or no price for it. Both end as 0.
  if (row.isEOF() || row.value(0).isNull()) return Currency();
  return oConvertHelper.toCurrency(row.value(0));
}

Currency variantPrice(const QString& articleNo, std::int32_t variantId, std::int16_t kind, const QString& supplier) {
  // Has to come before the switch, which covers only the prices kept in the variant row itself.
  if (kind == kMainSupplierPrice) return mainSupplierPrice(articleNo, variantId, supplier);
  db::Recordset prices = mandantDatabase().openRecordset(
      QStringLiteral("SELECT LetzterEK, MittlererEK, KalkulatorischerEK FROM KHKArtikelVarianten WITH(ReadUncommitted) "
                     "WHERE Mandant = ? AND Artikelnummer = ? AND AuspraegungID = ?"),
      {figureMandant(), Variant(articleNo), Variant(variantId)}, ol::kOpenStatic, ol::kLockReadOnly);
  if (prices.isEOF()) return Currency();
  switch (kind) {
    case 0: return oConvertHelper.toCurrency(prices.value(QStringLiteral("LetzterEK")));
    case 1: return oConvertHelper.toCurrency(prices.value(QStringLiteral("MittlererEK")));
    case 2: return oConvertHelper.toCurrency(prices.value(QStringLiteral("KalkulatorischerEK")));
    default: return Currency();
  }
}

Currency partListPrice(const QString& articleNo, std::int32_t variantId, std::int16_t kind) {
  // Stays open while the components are priced, so the statements of deeper levels run in the
  // middle of this loop.
  db::Recordset components = openFigureQuery(partListQuery(articleNo, true, variantId));
  Currency sum;
  // Example: components at 1.50 and 2.25 with quantities 4 and 2 add up as 6.00, then 4.50 + 6.00
  // = 10.50.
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
  // A named object, so it lives until the function returns or an exception leaves it, and thus
  // covers the whole descent into the components.
  FigurePath::Step step(purchasePricePath(), articleNo, variantId);
  const ArticlePriceRow article = articlePriceRow(articleNo);
  if (article.partListType == 2) return partListPrice(articleNo, variantId, kind);
  return variantPrice(articleNo, variantId, kind, article.mainSupplier);
}

}  // namespace zamo
