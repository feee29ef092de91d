#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo {

namespace ol {
struct PartListComponent;
}  // namespace ol

// Small ERP questions of the sales positions: stock of serial numbers and batches at a stock
// place, the stock place of part-list components, and the Mandant setting 411.

// Whether the serial number lies in stock at the place: a stock row of the current Mandant at that
// place holds it. The number is compared as it is (a parameter, never part of the statement).
// Raises what the database raises.
bool IsSerialNoInStock(const QString& serialNo, std::int32_t placeId);

// Whether the place holds at least `quantity` of the batch, summed over all its stock rows there.
// Raises what the database raises.
bool IsBatchInStock(const QString& batch, std::int32_t placeId, Currency quantity);

// Puts the stock place on a part-list component and everything below it: a part list (kind 2)
// passes it to its components in order and stops at the first that fails, with "WARNUNG:
// Lagerplatz für Stücklisten-Artikel '<article>' konnte nicht gesetzt werden"; a component without
// stock flag needs none; a stock-managed one gets the place on its first stock entry, or, for a
// place id below 1, logs "WARNUNG: Stücklisten-Pos. '<article>, angegebener Lagerplatz
// '<StockLocation>' nicht gefunden, Lagerplatz konnte nicht gesetzt werden". True when the
// component and everything below it has the place or needs none; false on any error, which it
// does not log.
bool SetPartlistStockLocation(ol::PartListComponent& component, std::int32_t placeId);

// The Mandant setting 411 as a Boolean: while it reads False, the positions of variant articles
// are marked for the ERP's variant matrix. False when the setting is missing or cannot be read
// (not logged in, a value that is no Boolean). Never raises.
bool GetMandantOption411();

}  // namespace zamo
