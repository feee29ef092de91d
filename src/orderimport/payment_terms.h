#pragma once

namespace zamo {

namespace ol {
class Document;
}

// The payment data of the current order written into the payment entries of a new document,
// after its payment condition was set (the entries follow the condition). Both work on sales and
// purchase documents alike and catch nothing: a conversion that refuses an element, a failed
// lookup or a value the ERP refuses reaches the caller as zamo::Error.

// Payment terms of every flagged entry (entries without the flag keep all their values): with
// NetDays the net days become "1;" + NetDays, and the discount days "1;" + SktoDays with the
// percentage Skto (conversion helper) when both are given, else "1;0" and 0; without NetDays the
// condition's terms stay. The value date is the day of ValDate when that is a valid date, else the
// document date. Then the document takes the entries over (which computes their due dates and
// refuses day texts that are no days).
void SetBelegPaymentTerms(ol::Document& document);

// Card data of every entry whose payment condition is a credit-card condition: the card company
// (the code gsFindCardCompany finds for KKGesellschaft cut to 50 and trimmed, else that text with
// "WARNUNG: Kreditkarte '<text>' in Office Line nicht gefunden"), KKNummer (20), KKGueltigkeit as
// an Integer, KKInhaber (50) and KKGenehmigung (20), each cut and trimmed and written also when
// the order leaves it empty. Card data never reaches a log line unmasked.
void SetBelegCreditCard(ol::Document& document);

}  // namespace zamo
