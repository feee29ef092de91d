/*
 * Puts a price and a discount on a new accessory position, taken from a manual price or a price
 * list row. The price is found and rounded first, then converted to the document's currency, then
 * restated for the unit; each step works on the result of the one before, so their order matters.
 * The position's article and quantity must be set beforehand, since the list lookup and the
 * discount read them. A conversion also writes the stored exchange rate into the document head,
 * which later positions then use.
 */
#include "orderimport/accessory_prices.h"

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "orderimport/automatic_accessories.h"
#include "platform/officeline/accessory_calculators.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"

namespace zamo {
namespace {

constexpr std::int16_t kManualPrice = 1;
constexpr std::int16_t kPriceList = 3;
// DezimalstellenPreis of a list that takes the decimals of the Mandant's currency.
constexpr std::int16_t kCurrencyDecimals = 255;

// The ERP's price calculator, made on first use and kept for the life of the program.
const ol::PriceCalculator& priceCalculator() {
  static const ol::PriceCalculator calculator;
  return calculator;
}

// A period of 0 in the head means none is set; the Mandant then derives it from the document date.
std::int32_t documentPeriod(const ol::Document& document) {
  const ol::DocumentHead& head = document.head();
  return head.period != 0 ? head.period : document.mandant().period(head.date);
}

// The price and discount a rule gives, before rounding and conversion.
struct RulePrice {
  Currency price;
  Currency discount;
};

// Besides returning the price, this sets the position's priceDecimals on both paths, because the
// caller rounds with them.
RulePrice priceListPrice(ol::Document& document, ol::DocumentPosition& position, std::int32_t listId) {
  ol::Mandant& mandant = document.mandant();
  const ol::DocumentHead& head = document.head();
  ol::PositionFields& fields = position.fields();
  // Sorting by AbMenge downwards makes the first row the right one, and only that row is read.
  // With steps from 1, 10 and 50 and a quantity of 12, the step from 10 comes first.
  db::Recordset row = mandantDatabase().openRecordset(
      QStringLiteral("SELECT a.Einzelpreis, l.IstBruttopreis, l.DezimalstellenPreis, l.IstRabattfaehig "
                     "FROM KHKPreislistenArtikel a INNER JOIN KHKPreislisten l ON l.Mandant = a.Mandant AND "
                     "a.ListeID = l.ID WHERE a.Mandant = %1 AND a.Artikelnummer = %2 AND a.AuspraegungID = %3 "
                     "AND a.ListeID = %4 AND a.AbMenge <= %5 ORDER BY a.AbMenge DESC")
          .arg(mandant.number())
          .arg(oConvertHelper.sqlText(position.article().articleNumber))
          .arg(position.article().variantId)
          .arg(listId)
          .arg(fields.quantity.toInvariantText()),
      ol::kOpenForwardOnly, ol::kLockReadOnly);
  RulePrice result;
  if (row.isEOF()) {
    fields.priceDecimals = 0;
    return result;
  }
  // Brings the list price from the list's gross or net basis to that of the document, using the
  // position's tax code and the document date.
  result.price = priceCalculator().price(mandant, head.taxation, fields.taxCode, head.date,
                                         row.value(QStringLiteral("Einzelpreis")).toCurrency(),
                                         row.value(QStringLiteral("IstBruttopreis")).toBool(), head.pricesIncludeTax,
                                         position.article().defaultPriceDecimals);
  const std::int16_t decimals = row.value(QStringLiteral("DezimalstellenPreis")).toInt16();
  fields.priceDecimals = decimals == kCurrencyDecimals
                             ? static_cast<std::int16_t>(mandant.currency(documentPeriod(document)).priceDecimals())
                             : decimals;
  if (row.value(QStringLiteral("IstRabattfaehig")).toBool()) {
    const ol::PriceCalculator::Discount discount =
        priceCalculator().discount(mandant, position.article().articleNumber, position.article().variantId,
                                   head.recipientAccount, head.date, fields.quantity);
    if (discount.found && !discount.separate) {
      // A price of 200 with 5 percent becomes 190, and the position's discount stays empty so that
      // it is not granted twice.
      result.price = result.price - result.price * discount.percent / Currency::fromInt(100);
    } else {
      result.discount = discount.percent;
    }
  }
  return result;
}

}  // namespace

void SetAccessoryPrice(ol::Document& document, ol::DocumentPosition& position, const AccessoryPriceRule& rule) {
  // Leaves before anything is touched, so the position keeps the price and decimals it already
  // has.
  if (rule.rule != kManualPrice && rule.rule != kPriceList) return;
  ol::PositionFields& fields = position.fields();
  RulePrice ruled;
  if (rule.rule == kManualPrice) {
    ruled.price = rule.manualPrice;
    fields.priceDecimals = position.article().defaultPriceDecimals;
  } else {
    ruled = priceListPrice(document, position, rule.priceListId);
  }

  // Both branches above have set priceDecimals by now. The rounding applies to the amount in the
  // Mandant's currency, before any conversion.
  fields.price = oConvertHelper.round(ruled.price, fields.priceDecimals);
  if (rule.rule == kManualPrice) fields.priceMark = -1;
  fields.discount = ruled.discount;

  ol::Mandant& mandant = document.mandant();
  const QString ownCurrency = mandant.currency(documentPeriod(document)).code();
  if (document.head().currencyCode.compare(ownCurrency, Qt::CaseInsensitive) != 0) {
    // The head's rate is copied into the argument before the call, which then replaces the rate in
    // the head.
    fields.price = ConvertPriceCurrency(fields.price, document, ownCurrency,
                                        Currency::fromDouble(document.head().exchangeRate));
  }
  // Done last, so that the unit factor is applied to the amount already in the document's
  // currency.
  if (position.priceReference() == 2) {
    fields.price = oConvertHelper.convertPriceUnit(fields.price, position.article().unitFactor1, true, 2, 0);
  }
}

Currency ConvertPriceCurrency(Currency amount, ol::Document& document, const QString& sourceCurrencyCode,
                              Currency rate) {
  ol::Mandant& mandant = document.mandant();
  const std::int32_t period = documentPeriod(document);
  const ol::CurrencyObject source = mandant.currencyByCode(sourceCurrencyCode);
  const ol::CurrencyObject target = document.currency();
  const ol::CurrencyObject own = mandant.currency(period);

  // No rate stored is a missing rate: a rate of 0 would divide by zero or turn every price into 0.
  const double documentRate = target.rate(mandant, period);
  if (documentRate <= 0) {
    ol::raise(ol::errors::kExchangeRateMissing,
              QStringLiteral("Kein Umrechnungskurs für die Währung '%1' in der Periode %2").arg(target.code()).arg(period));
  }
  // Pricing one position thus changes the whole document. The conversion below still uses the rate
  // passed in, while the next position is handed this stored one.
  document.head().exchangeRate = documentRate;

  // First brings the amount from the source currency into the Mandant's own, which is the starting
  // point of both ways below.
  Currency value = own.convert(mandant, period, amount, rate.toDouble(), &source, true);
  if (own.isDirectlyConvertible(mandant, period, target.code())) {
    return target.convert(mandant, period, value, 0, nullptr, true);
  }
  // Without a direct conversion the amount takes two steps, from the own currency to the target's
  // reference currency and from there to the target. The last call names the reference as its
  // source for that reason.
  const ol::CurrencyObject reference = mandant.currencyByCode(target.referenceCurrencyCode(mandant, period));
  value = reference.convert(mandant, 0, value, 0, nullptr, true);
  return target.convert(mandant, period, value, 0, &reference, true);
}

}  // namespace zamo
