#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo::ol {

class Mandant;

// The ERP's two calculation objects that adding accessories to a sales document asks: how many
// pieces of an accessory a main position gets, and what an article costs on a document. Neither
// keeps state; failures of the database raise zamo::Error.

// The Mandant property that decides whether a customer's discount is shown beside the price as
// the position's discount (-1, and when the property is missing) or folded into the price (0).
inline constexpr std::int32_t kSeparateCustomerDiscountProperty = 130;

class AccessoryQuantityCalculator {
 public:
  // The quantity of an accessory entry (KHKArtikelZubehoer.ZubehoerID of the Mandant) for a
  // basis: one piece for every full MengenFaktor of the entry that the basis holds. The basis is
  // the main position's quantity when basisIsQuantity is set, else its value (price times
  // quantity per price unit); either way the steps are the entry's MengenFaktor. 0 for an unknown
  // entry, a factor not above 0 and a basis below one step.
  Currency quantity(std::int32_t entryId, Currency basis, Mandant& mandant, bool basisIsQuantity) const;
};

class PriceCalculator {
 public:
  // A list price on the document's basis: as it is when the list and the document agree on gross
  // or net prices; otherwise divided by (gross list, net document) or multiplied with (net list,
  // gross document) 1 + the rate of the tax code / 100, and rounded commercially to `decimals`
  // (0 to 4). A tax-free taxation has tax codes of rate 0, so the taxation and the date change
  // nothing beyond the tax code. An unknown tax code raises errors::kTaxCodeNotFound.
  Currency price(Mandant& mandant, std::int16_t taxation, std::int16_t taxCode, const QDateTime& date,
                 Currency listPrice, bool listIsGross, bool documentIsGross, int decimals) const;

  struct Discount {
    Currency percent;       // the customer's discount in percent
    bool separate = true;   // shown as the position's discount, not folded into the price
    bool found = false;     // the account is a debtor of the Mandant
  };
  // The customer's discount on an article variant: the discount rate of the debtor account
  // (KHKKontokorrent.Rabattsatz), whatever the article, date and quantity; separate as the
  // Mandant property kSeparateCustomerDiscountProperty says. Not found (0 percent) for an account
  // that is no debtor of the Mandant.
  Discount discount(Mandant& mandant, const QString& article, std::int32_t variantId, const QString& account,
                    const QDateTime& date, Currency quantity) const;
};

}  // namespace zamo::ol
