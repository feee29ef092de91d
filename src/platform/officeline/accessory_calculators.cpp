/*
 * Works out accessory quantities, converted prices and customer discounts from the Mandant passed
 * in, keeping nothing between calls. Quantity and discount each read one column by a parameterised
 * query and treat a missing row as an ordinary result. Price looks up the tax rate only when the
 * gross or net basis changes.
 */
#include "platform/officeline/accessory_calculators.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/currency_object.h"
#include "platform/officeline/mandant.h"

namespace zamo::ol {

Currency AccessoryQuantityCalculator::quantity(std::int32_t entryId, Currency basis, Mandant& mandant,
                                               bool /*basisIsQuantity*/) const {
  db::Recordset entry = mandant.database().connection().openRecordset(
      QStringLiteral("SELECT MengenFaktor FROM KHKArtikelZubehoer WHERE Mandant = ? AND ZubehoerID = ?"),
      {Variant::fromInt16(mandant.number()), Variant(entryId)});
  if (entry.isEOF()) return Currency();
  const Currency step = entry.value(0).toCurrency();
  // Also keeps zero out of the division below and turns a negative basis into 0.
  if (step <= Currency() || basis < step) return Currency();
  // Both raw values share one scale, which cancels out: basis 7 with step 2 gives 3 pieces.
  return Currency::fromInt((basis.raw() / step.raw()));
}

Currency PriceCalculator::price(Mandant& mandant, std::int16_t /*taxation*/, std::int16_t taxCode,
                                const QDateTime& /*date*/, Currency listPrice, bool listIsGross,
                                bool documentIsGross, int decimals) const {
  if (listIsGross == documentIsGross) return listPrice;
  const double factor = 1.0 + mandant.taxRate(taxCode, QString()).rate() / 100.0;
  // At a rate of 19 the factor is 1.19: net 100 becomes gross 119, and gross 119 becomes net 100.
  return roundCommercially(listIsGross ? listPrice.toDouble() / factor : listPrice.toDouble() * factor, decimals);
}

PriceCalculator::Discount PriceCalculator::discount(Mandant& mandant, const QString& /*article*/,
                                                    std::int32_t /*variantId*/, const QString& account,
                                                    const QDateTime& /*date*/, Currency /*quantity*/) const {
  Discount result;
  db::Recordset row = mandant.database().connection().openRecordset(
      QStringLiteral("SELECT Rabattsatz FROM KHKKontokorrent WHERE Mandant = ? AND KtoArt = 'D' AND Kto = ?"),
      {Variant::fromInt16(mandant.number()), Variant(account)});
  if (row.isEOF()) return result;
  result.found = true;
  result.percent = row.value(0).toCurrency();
  const Variant separate = mandant.property(kSeparateCustomerDiscountProperty);
  // Only the text 0 folds the discount into the price; a blank or different value leaves it
  // separate.
  result.separate = separate.isBlank() || separate.toText().trimmed() != QStringLiteral("0");
  return result;
}

}  // namespace zamo::ol
