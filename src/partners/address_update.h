#pragma once

#include <cstdint>

namespace zamo {

// Whether the customer's address in the current order differs from the stored KHKAdressen row
// `addressId` of the current Mandant: any compared element of address_fields.h (read without
// prefix; the match code is not compared) for which gbFieldChanged holds against the stored value
// as text, or any user-defined field of class "Adresse" (gbUserFieldsChanged). False for the id 0,
// for a missing row, and on any failure, without a line.
bool gbAddressChanged(std::int32_t addressId);

// Brings the stored address `addressId` in line with the order's customer address, when the order
// forces it (ForceAddressUpdate 1) or gbAddressChanged says it differs. With OLDebNoRangeProofing 1
// only when exactly one active debtor account of the address lies in the debtor range
// (gsKtoRangePrefix); else the plain line "Adressdaten update nicht ausgeführt, mehr als 1
// Debitoren-Konto gefunden ..." and false.
//
// Before writing, the stored row and every account of the address (each column but Mandant and
// Timestamp, as "name: value") are collected into a note. Then each element of address_fields.h
// with a value is written whole (a value longer than its column fails the update); "#EMPTY#"
// empties the column, except the match code, which takes any value as given. Then the
// user-defined fields of class "Adresse" are written, `changed` is set, "Adressenupdate XML,
// Adresssdaten wurden aktualisiert: <match code>" is logged, and the note is filed under the
// address id with the title "ZAMO:Adressenupdate" (gbAddNote); when that fails, a warning carries
// the old data into the log instead.
//
// True when the address was written or had nothing to write; `changed` is only ever set, never
// cleared. False when the address is missing ("FEHLER: Adressdaten update, Adresse nicht gefunden,
// Bestell-Nr: ..."), when range proofing refuses, and on any other failure, which writes no line
// of its own; what was saved before it stays. Never raises.
bool gbUpdateAddress(std::int32_t addressId, bool& changed);

}  // namespace zamo
