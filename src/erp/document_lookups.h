#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Lookups of ERP documents (BelID) and their processes (VorID) within the current Mandant, for
// the order import. Sales tables KHKVKBelege, KHKVKBelegeVorgaenge, KHKVKVorgaenge; purchase
// twins KHKEK... where a function says so. Outside values enter the statements as bound
// parameters. All require a login (oMandant).

// The highest BelID of the sales documents of `recipient` (A0Empfaenger); with onlyOpen only
// among documents linked to a process that is not fulfilled (GGErfuellt 0). Always the sales
// tables. 0 when there is none. Failures raise zamo::Error.
std::int32_t gnLastBelID(const QString& recipient, bool onlyOpen);

// The highest VorID of the processes of `recipient` (Empfaenger), with onlyOpen only those not
// fulfilled; purchase processes while gbEKBeleg is set. 0 when there is none. Failures raise.
std::int32_t gnLastVorID(const QString& recipient, bool onlyOpen);

// The newest document (highest BelID, read uncommitted) that an order's reference names, with
// `processId` set to its VorID; 0 and processId 0 when there is none. Only documents linked to a
// process are found. Purchase tables with `purchase`.
//
// - A reference holding the entry "BelID:=<id>" (entries "name:=value" separated by ";") with an
//   id above 0 names that document, whatever `docTypes` says.
// - Otherwise the shop order id column (USER_ZAMOWebCommerceID when that user field is registered
//   for "VKBeleg" or "EKBeleg", else WebCommerceID or, for purchases, Zessionar) must equal
//   ShopID + reference, or the reference itself (one that carries the ShopID already), alone or
//   followed by "|" and anything (the status flags). The reference matches only itself: "%", "_"
//   and "[" in it are no wildcards.
// - A reference of at least 10 characters whose first four read as this year, last year or next
//   year also names the document of that Belegjahr and Belegnummer: the rest from the fifth
//   character when that is a digit 1 to 9, else from the sixth ("2026-00017" is number 17). A
//   rest that is no number names no number.
// - `docTypes`, a list of Belegkennzeichen separated by ",", restricts the last two searches when
//   it is not empty.
// Failures of the database raise zamo::Error.
std::int32_t gnFindDocument(const QString& reference, const QString& docTypes, std::int32_t& processId, bool purchase);

// Sets GGErfuellt of the process to -1 (fulfilled) or 0; purchase processes while gbEKBeleg is
// set. Every failure is skipped silently; always True.
bool gbSetGGErfuellt(std::int32_t processId, bool fulfilled);

// Whether the process is fulfilled; purchase processes while gbEKBeleg is set. False for a
// missing process and on any failure, silently.
bool gbGetGGErfuellt(std::int32_t processId);

}  // namespace zamo
