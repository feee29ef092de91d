#pragma once

namespace zamo {

namespace ol {
class Document;
}

// The taxation of a sales document (Besteuerung, EU country, EU VAT id). The account the document
// takes over brings its own; the order may override it (Taxation), the delivery address may
// decide it (TaxFromDeliveryAddress), and the shop may force the EU fields (EUCountryExternal,
// EUUstIDExternal). Taxation numbers and names are those of gnTaxationByCountry and
// gsTaxationName (erp/tax_lookups.h), with the taxation of OLTemplateDebNoOther as the template.
// Everything here needs a login and the current order.

// Whether the delivery address is to be treated as different from the main address: when the
// order's ForceDATaxationCheck reads as true, else when name 1, name 2, name 3, city, postcode,
// street or country of the two differ (exact comparison). A ForceDATaxationCheck that reads as no
// Boolean forces nothing, and the addresses are still compared. Never raises.
bool IsDeliveryAddressDifferent(const ol::Document& document);

// The taxation step of the sales document import, after the addresses are set.
//
// Taxation given: it becomes the document's taxation ("WARNUNG: manuelle Besteuerung für Beleg
// angegeben: ..."); for an EU Country (GR read as EL) the taxation 2 sets the EU country to
// Country and the VAT id to EUUstID when given, 3 sets the country and empties the VAT id; for a
// Country outside the EU both are emptied, with a warning for a taxation of 2 or 3 and one for a
// given EUUstID.
//
// Taxation not given: `deliveryAddressTaxation` is cleared; with a different delivery address
// (IsDeliveryAddressDifferent), DACountry given and TaxFromDeliveryAddress on, the taxation of
// DACountry and DAEUUstID replaces the account's where it differs ("Besteuerung nach
// Lieferanschrift gesetzt (<name>)", and `deliveryAddressTaxation` set), and the EU fields follow
// DACountry (GR as EL; the VAT id only when DAEUUstID is given), or are emptied outside the EU.
//
// Then EUCountryExternal and EUUstIDExternal, when given, override the EU fields, each with a
// warning. A Taxation that is no number raises, like every failure of the document or a lookup,
// to the caller's error tail.
void SetBelegTaxation(ol::Document& document, bool& deliveryAddressTaxation);

// After the document is stored, with TaxationWarning 1 or 2 (other values check nothing): when
// the taxation that the order's Country and EUUstID give differs from the document's and the
// delivery address did not decide it, writes "WARNUNG: Besteuerung abweichend (Besteuerung
// Kundenstamm/Beleg: <name> , Besteuerung Shop-Beleg-Daten: <name>)" and, with TaxationWarning 2
// and mail configured, mails it ("ZAMO Warnung: Besteuerung abweichend", card numbers and IBANs
// masked), logging whether the mail went out. Changes nothing of the document; failures of the
// lookups raise to the caller.
void TaxationWarning(const ol::Document& document, bool deliveryAddressTaxation);

}  // namespace zamo
