#pragma once

namespace zamo {

namespace ol {
class Document;
}

// The three document discounts from the current order, for n = 1 to 3 in turn, on a document
// whose positions are in and recalculated (the discount bases must reflect them).
//
// Discount<n> given: discount n becomes that percentage (not rounded), DiscountText<n> its text
// (first 40 characters); no recalculation of its own. Otherwise an amount: on a sales document
// whose prices include tax DiscountAbsolutGross<n>, on one whose prices exclude it
// DiscountAbsolutNet<n>, each falling back to DiscountAbsolut<n> when empty; on a purchase
// document DiscountAbsolut<n> alone. The amount is rounded to two decimals (a half to the even
// digit) and set; read back against discount base n it is accepted when not above the base (then
// the text, the amount flag and a recalculation follow) and refused otherwise with
// "FEHLER: Belegrabatt<n> (<amount>) ist größer als die Rabattbasis<n> (<base>), Rabatt kann nicht
// gesetzt werden", discount amount n then being 0. Numbers are read by the order-value rule
// (a text holding "." with "." as decimal point, any other by the conversion helper).
//
// A refused amount is the only failure handled here: a number that cannot be read, and whatever
// the document raises, reach the caller as zamo::Error.
void SetBelegDiscounts(ol::Document& document);

}  // namespace zamo
