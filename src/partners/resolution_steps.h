#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Steps that customer resolution (customer_resolution.h) and supplier resolution
// (supplier_resolution.h) share. `creditor` chooses the supplier side: creditor accounts, the
// creditor number range and presets, and the supplier texts of the lines. Except where a
// function says otherwise, failures raise zamo::Error to the calling resolution's own handler.

// Whether the letter `prefix` occurs (letter case counting) in the "Presets" entry of the
// Mandant's number format for debtors (property 101) or creditors (property 102, `creditor`),
// the KHKMandanten row with PartnerID "*". False when the format has no presets.
bool gbPrefixInPresets(const QString& prefix, bool creditor);

// Whether an account of the current Mandant, of either kind, active or not, has the number.
// False for the empty number, without a query.
bool accountNumberTaken(const QString& number);

// The address of the current Mandant's account with that number (of the kind `creditor` names,
// else of the other kind); 0 when there is none or it has no address.
std::int32_t addressOfAccount(const QString& number, bool creditor);

// A shop number that names a template account (KtoTyp 2) or the one-time-customer account
// (KtoTyp 1) of the current Mandant counts as no number: it is emptied with the trace line
// "Kundennummer <number> ist ein Vorlagekonto und wird nicht verwendet" ("Lieferantennummer ...",
// "... ist das Einmalkundenkonto ..."), so that no order is booked on such an account and none is
// updated from an order.
void dropReservedNumber(QString& number, bool creditor);

// A shop number held by an account that is not the own account of the partner at `addressId` (an
// active ordinary account of the kind `creditor` names, at that address) counts as no number: it
// is emptied with the trace line "Kundennummer <number> <why> und wird nicht verwendet"
// ("Lieferantennummer ..."), where <why> is "ist ein Kreditorenkonto" ("ist ein Debitorenkonto"),
// "ist ein Vorlagekonto", "ist das Einmalkundenkonto", "ist inaktiv" or "gehört zu einer anderen
// Adresse (<id>)". A number no account holds stays, as does the empty number.
void dropForeignNumber(QString& number, std::int32_t addressId, bool creditor);

// A customer or supplier that would need a new address or account is refused under
// NoNewCustomers: the trace line "Neukunde E-Mail senden" ("Neuer Lieferant E-Mail senden") and
// the notice of gbMailNoNewCustomer.

// The address of a customer or supplier that recognition did not find: under NoNewCustomers the
// refusal and 0; otherwise the trace line "Adresse anlegen" and the address CreateAddress gives
// (main address; `prospect` as given), or 0 after the line "FEHLER: Adresse konnte nicht angelegt
// werden, bzw. nicht gefunden".
std::int32_t createPartnerAddress(QString& number, bool creditor, bool prospect);

// Creates the account of a new customer or supplier at the address `addressId` and returns its
// number; the empty text when none was created. The number is the next free one of the range
// (gsNextKtoNo) when `shopNumber` is empty; otherwise the shop's number, unless its length differs
// from the next free number's, an account of the Mandant holds it already, or the next free number
// begins with a letter that the presets (gbPrefixInPresets) do not list: then the next free one.
// No next free number: "FEHLER: Neue Kontonummer für Kontokorrent-Anlage konnte nicht ermittelt
// werden" ("... (Kreditor) ..."), also when the shop's number would have served. Under
// NoNewCustomers the new customer is refused instead. A failed creation logs
// "FEHLER: Kontokorrent-Anlage fehlgeschlagen, Kto: <number>"; a created account "Neue
// Adresse/Debitor angelegt, Kto: <number>" ("Neue Adresse/Kreditor angelegt, ...").
QString createPartnerAccount(std::int32_t addressId, const QString& shopNumber, bool creditor);

// With UpdateCustomerData: the trace line "Kontokorrent updaten" ("Kontokorrent updaten
// (Kreditor)") and the update of the account from the order (gbUpdateAccount). Nothing without.
void updatePartnerAccount(const QString& number, bool creditor);

}  // namespace zamo
