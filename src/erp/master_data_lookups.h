#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/variant.h"

namespace zamo {

// Small questions about the ERP's master data, each answered by one or two lookups on the
// database object of oMandant. A lookup reads one column of the first row its filter selects; a
// missing row gives false, 0 or the empty text. Values enter the SQL as quoted literals (or
// escaped LIKE patterns); the Mandant number as a number.
//
// Except gbCreateGroup, none of these catches a failure: while not logged in they raise
// zamo::Error 91, and a database failure raises its db::DatabaseError, for the caller's handler.

// Whether a payment condition with that code exists (shared by all Mandants).
bool gbPayCondExists(const QString& condition);

// Whether the payment condition's collection kind is flagged as a card payment (Kreditkarte not
// 0). False for a missing condition or one without a collection kind.
bool gbPayCondIsCreditCard(const Variant& condition);

// The code of the first credit-card company (group type 31, any Mandant) whose code contains the
// text, else of the first whose name contains it; empty when none does. The text matches
// literally: "%", "_" and "[" in it are no wildcards.
QString gsFindCardCompany(const Variant& text);

// Whether the current Mandant has a representative with that number.
bool gbRepExists(const QString& number);

// The number of the current Mandant's representative with that matchcode; empty when none.
QString gsRepNoByMatchcode(const QString& matchcode);

// Whether a group of that type and code exists: among the rows of Mandant 0 when `shared` is
// set, else among the current Mandant's. A code that exists only under another type does not
// count.
bool gbGroupExists(const QString& code, std::int32_t type, bool shared);

// Makes sure the current Mandant has a group of that type with the code: adds one (Gruppe the
// first 10 characters of the code, Bezeichnung the first 50 of the name, both trimmed) unless a
// row of that type with that stored code is there already. True when the row exists afterwards;
// false, without a log line, on any failure.
bool gbCreateGroup(const QString& code, const QString& name, std::int32_t type);

// Whether the current Mandant has an active (Aktiv -1) customer account with that number. False
// for an empty number, without a query.
bool gbDebitorExists(const QString& account);
// The same for supplier accounts.
bool gbKreditorExists(const QString& account);

// The ID of the current Mandant's price list named by the text: by ID when the text converts to
// a whole number above 0, else by its name (Bezeichnung) as given. 0 when there is none.
std::int32_t gnPriceListId(const QString& numberOrName);

// The price list of the current Mandant's account with that number (customer or supplier); 0
// when the account is missing.
std::int32_t gnKtoPriceList(const QString& account);

// The price decimals of a price list of the current Mandant: the stored value; for 255 the price
// decimals of the Mandant's currency in `period` (a missing currency raises); `defaultDecimals`
// for 0 or a missing price list.
std::int16_t gnPriceListDecimals(std::int32_t priceListId, std::int32_t period, std::int16_t defaultDecimals);

// The PlatzID of the current Mandant's stock place whose Kurzbezeichnung is the text, else of the
// first (in no particular order) whose Lagerkennung is the text; `shortName` receives that
// place's Kurzbezeichnung. 0 and "" when none matches.
std::int32_t gnStoragePlaceId(const QString& text, QString& shortName);

// Whether the current Mandant has that cost centre (cost objectives are kept there too). False
// for an empty code, without a query.
bool gbCostCentreExists(const QString& code);

// Whether the current Mandant has that general ledger account. False for an empty number,
// without a query.
bool gbGLAccountExists(const QString& account);

}  // namespace zamo
