#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zamo {

namespace ol {
class Document;
}

// The process link of a sales document, as the link step leaves it for the steps after it.
struct ProcessLink {
  // The earlier document that the order's reference found; 0 when none.
  std::int32_t belId = 0;
  // The process the document joins (or that the reference found); 0 when none.
  std::int32_t vorId = 0;
  // The open-process mode that applies to the order (its UseLastOpenVorID, else the setting).
  std::int16_t openProcessMode = 0;
};

// What the order document import needs from pieces that are not built yet: one member per piece,
// named after the function it stands for. A member that stands for work fails visibly where that
// work would be done for the order at hand; none reports success for work it did not do. Every
// member is callable; tests reset them.
struct OrderImportHooks {
  // The sales document import's later pieces. Where the piece would do work for the current
  // order, a default raises zamo::Error kHookNotAvailable ("<name> nicht verfügbar"): before the
  // document is stored that ends the import through its error tail with nothing stored, after it
  // the import logs the line and goes on. Where the piece would do nothing, the default does
  // nothing.
  //
  // DUMMY orders: updates the order's articles and answers the shop; true when handled. The
  // default writes "FEHLER: DUMMY-Beleg-Verarbeitung nicht verfügbar" and returns false.
  std::function<bool(QString& account, bool statusFeedback)> ImportDummyOrder;
  // The taxation step; sets `deliveryAddressTaxation` when the delivery address decided the
  // taxation. Default: nothing unless Taxation, EUCountryExternal or EUUstIDExternal is given,
  // or TaxFromDeliveryAddress is on and DACountry is given.
  std::function<void(ol::Document& document, bool& deliveryAddressTaxation)> SetBelegTaxation;
  // The taxation warning after the save. Default: nothing unless TaxationWarning is 1 or 2.
  std::function<void(ol::Document& document, bool deliveryAddressTaxation)> TaxationWarning;
  // The process link of the new document (`account`: the import's account argument); fills
  // `link`. Default: nothing but the open-process mode unless RefTransactionID is given or the
  // mode is 1 or 2.
  std::function<void(ol::Document& document, const QString& account, ProcessLink& link)> SetBelegProcessLink;
  // After the save: a fulfilled process that the reference found is set back to not fulfilled.
  // Default: nothing unless RefTransactionID is given and link.vorId is 1 or more.
  std::function<void(const ProcessLink& link)> ResetReferencedProcess;
  // Document discounts 1 to 3. Default: nothing unless one of Discount<n>, DiscountAbsolut<n>,
  // DiscountAbsolutGross<n> or DiscountAbsolutNet<n> is given.
  std::function<void(ol::Document& document)> SetBelegDiscounts;
  // The head fields taken from order elements at one step of the import (9 contacts; 13 process
  // matchcode; 15 currency and rate, gross prices, invoice recipient; 16 reference, texts and
  // memo; 17 shipping, delivery date, language, form variant; 18 representative; 19 analysis
  // flag, cost centre and objective, journal, intra-trade types; 20 payment condition). Default:
  // nothing unless an element of that step is given or, at step 15, the document's currency is
  // not the Mandant's.
  std::function<void(ol::Document& document, int step)> SetBelegHeadFields;
  // The document's addresses from the order. Default: nothing unless DAReferenceID is given or
  // one of the address groups (main, DA, Inv) is complete.
  std::function<void(ol::Document& document)> SetBelegAddresses;
  // Payment terms of the payment entries. Default: nothing unless NetDays or ValDate is given.
  std::function<void(ol::Document& document)> SetBelegPaymentTerms;
  // Card data of the payment entries. Default: nothing unless the document's payment condition
  // is a credit card condition.
  std::function<void(ol::Document& document)> SetBelegCreditCard;
  // Shipping costs and further charges. Default: nothing unless DeliveryPrice, or Surcharge<n>
  // with SurchargePrice<n>, is given.
  std::function<void(ol::Document& document, bool deliveryAddressTaxation)> AddZuschlaege;
  // User-defined fields of the document head. Default: nothing unless a head element is named
  // like a user field of the class ("EKBeleg" with `purchase`, else "VKBeleg").
  std::function<void(ol::Document& document, bool purchase)> SetBelegUserFields;
  // Confirms an imported sales order to the shop (also called by the import run); true when the
  // confirmation counts as done. Default: true without a line while XMLHTTPStatusChange is empty,
  // else "FEHLER: SetShopOrderStatus nicht verfügbar" and false.
  std::function<bool(const QString& orderNumber, const QString& account)> SetShopOrderStatus;
};

// The error number the defaults above raise: the runtime's "object does not support this
// method".
inline constexpr int kHookNotAvailable = 438;

// The installed hooks.
OrderImportHooks& orderImportHooks();

// Puts the defaults back.
void resetOrderImportHooks();

}  // namespace zamo
