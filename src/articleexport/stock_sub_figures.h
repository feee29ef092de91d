#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Small stock figures of one article variant of the current Mandant, read fresh from the ERP on
// every call (nothing is cached). They run inside export runs, while the ERP login holds a Mandant;
// article numbers, warehouse codes, variant ids and dates enter the statements as bound parameters.

// The variant's stock (KHKLagerplatzbestaende.Bestand) summed over the warehouse places that the
// filter selects; 0 when no place matches.
// - A filter whose first five characters, upper-cased, read "WHERE" is a condition that the
//   configuration supplies, over the columns of KHKLagerplatzbestaende and KHKLagerplaetze, in which
//   every "$" stands for a single quote. It is run as written, in parentheses of its own so that an
//   OR in it cannot reach other articles' rows, and must be one statement: a second one is refused.
// - Any other filter is a list of warehouse codes (Lagerkennung) separated by
//   StockFunctionSubSeperator, taken as written; the empty filter is the one empty code.
// Never raises: a failure (a condition the database refuses, a second statement) writes
// "FEHLER: ArtikelExport (LagerbestandStockfilter) <number>/<description> (ArtikelNr:<article>
// - Lagerfilter:<filter>" to the extended log, shown in the log list, and gives 0.
double LagerbestandStockfilter(const QString& articleNo, std::int32_t variantId, const QString& stockFilter);

// The variant's planned stock movements (KHKDispoArtikel.Menge, signed) due at or before now plus
// dispoDays calendar days (the time of day counts; negative days reach into the past): of Type 0
// alone with salesOnly, of Types 0 and 1 without. 0 when there are none. Never raises and logs
// nothing: a failing query gives 0.
double GetDispoQuantity(const QString& articleNo, std::int32_t variantId, bool salesOnly, std::int16_t dispoDays);

// Whether the article has a production resource header (KHKPpsRessourcenkopf) in the current
// Mandant. Raises what the database raises, so the caller's own error handling reports it.
bool HasProductionResource(const QString& articleNo);

// The stock of a trade part list (Stuecklistentyp 2) as the number of complete sets its components
// allow, unrounded: over every row of its part list, the component's own figure (this function,
// nested trade part lists included) times the part list's UmrechnungsFaktorLME (a factor of 0
// counts as 1), divided by the row's Menge (0 counts as 1); the smallest of these, 0 when it is
// negative or the part list has no rows. Any other article gives 999999 when it keeps no stock
// (Lagerfuehrung 0), else Lagerbestand (LagerbestandVerfuegbar with useAvailable) times its
// UmrechnungsFaktorLME as it stands. An unknown article or variant gives 0.
// Never raises: a failure, and a part list that contains itself (one line for the outermost call,
// naming the cycle), writes "FEHLER: Lagerbestand Handels-Stückliste (XML): Artikel '<article> /
// <variant>',<description>" to the log and gives 0; a component's failure makes that component 0.
double GetTradePartlistStock(const QString& articleNo, std::int32_t variantId, bool useAvailable);

}  // namespace zamo
