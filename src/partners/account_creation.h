#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Creates the account `accountNumber` of the address `addressId` (a KHKAdressen id) for a new
// debtor (`creditor` 0) or creditor (any other value) of the current order: one KHKKontokorrent
// row with KtoTyp 0, the address's match code (first 50 characters, trimmed), IstGesperrt 0 and
// EUDreiecksgeschaeft 0; the columns Bebuchbarkeit, Zahlungsverkehr, Zahlungsavis, GegenKto,
// Teillieferungen and Provisionsfaehig copied from the template account of the kind
// (gsTemplateKto); every other column from the order's account elements by the rules of
// account_elements.h, or from the template where the order gives none. Without a Taxation
// element the taxation follows the country (gnTaxationByCountry of Country and EUUstID, the
// template's taxation deciding for other countries); EULand is the EU country of Country ("EL" for
// "GR"); an EU VAT id given for another country is stored with a warning. Elements taken "in full"
// are not cut: one longer than its column fails the creation. Then the account's user-defined
// fields (class "Kontokorrent") are written from the order.
//
// The caller makes sure the number is free. True when the row was written. False, without a line
// of its own and without a row, on any failure: no template row, a conversion that fails, a value
// too long, a database error; warnings, groups and representatives made before it remain. Never
// raises.
bool gbCreateAccount(std::int32_t addressId, const QString& accountNumber, std::int16_t creditor);

}  // namespace zamo
