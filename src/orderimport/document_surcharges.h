#pragma once

namespace zamo {

namespace ol {
class Document;
}

// The shipping costs (DeliveryPrice) and up to ten further charges (Surcharge<n> with
// SurchargePrice<n>, n = 1 to 10) of the current order as surcharge lines of the document, each
// bound to a surcharge type of KHKZuschlagsarten of the current Mandant (the first by ascending
// ZuschlagID) and taxed by the type's article:
//
// - The shipping line (sequence number 1) takes the type named DeliverySurcharge; without it, the
//   first obligatory type whose name contains "Porto" or "Versand", else the first such type at
//   all. The further lines take the first type whose name matches Surcharge<n> as a LIKE pattern
//   (its "%" and "_" are wildcards on purpose) and count on from the shipping line. A charge whose
//   Surcharge<n> or SurchargePrice<n> is missing is skipped silently.
// - Prices are read by the order-value rule and rounded to two decimals (a half to the even
//   digit). DeliveryPriceGross, and SurchargePriceGross<n> (else DeliveryPriceGross), tell
//   whether a price includes tax. The tax code is SteuercodeZuschlag for the document's taxation
//   and the delivery country (`deliveryAddressTaxation`) or the main address country; net amount,
//   tax and the amount in the document's price mode follow from the code's rate, every tax
//   rounded by the document's currency.
//
// A type that is missing skips its charge with a warning ("WARNUNG: Versandkostenzuschlag (" or
// "WARNUNG: Zuschlag (" ... "in der Office Line nicht definiert") and the others still run. Any
// other failure ends the operation with "FEHLER: Versandkostenzuschlag (<currency> <DeliveryPrice>)
// konnte nicht eingetragen werden (<number>/<description>)": lines added before stay, the line
// being prepared is not added. Never raises; trace lines "AddZuschläge(<k>): ..." go to the
// extended log. The caller recalculates the document afterwards.
void AddZuschlaege(ol::Document& document, bool deliveryAddressTaxation);

}  // namespace zamo
