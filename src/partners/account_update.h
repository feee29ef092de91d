#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Brings the stored account `accountNumber` of the current Mandant (of either kind; the row of the
// kind `creditor` names first, where a database holds both) up to date with the order's account
// elements, read behind "Deb" (`creditor` 0) or "Kred" (any other value), by the rules of
// account_elements.h: only a given and accepted element changes its column; an empty or refused one
// leaves it as stored, some with a warning (a price list that does not exist among them). The
// match code comes from Matchcode (first 50 characters, trimmed), EUUStID from EUUstID for any
// country, EULand from Country when it is an EU country ("EL" for "GR"); Aktiv becomes 0 for
// "0" and -1 for "1" or "-1", any other text leaves it. The representative is read for debtors
// only. "#EMPTY#" is an ordinary text here. Kto, Adresse, KtoArt and KtoTyp never change. Then
// the account's user-defined fields (class "Kontokorrent") are written and "Adressenupdate XML,
// Kontokorrentdaten wurden aktualisiert: <number>" is logged.
//
// True when the row was found and written. False, without a line, when no account has the number,
// and on any failure (a conversion that fails, a value too long, a database error), which leaves
// the row as it was; warnings, groups and representatives made before it remain. Never raises.
bool gbUpdateAccount(const QString& accountNumber, std::int16_t creditor);

}  // namespace zamo
