#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// The stock figure of one article variant of the current Mandant, for the stock columns and stock
// functions of the article and stock-update exports. Read fresh from the ERP on every call and
// returned unrounded: rounding, number formats and clamping negative figures belong to the writers.
//
// dispoMode 0 takes the stock alone, 1 adds GetDispoQuantity of Types 0 and 1 due within dispoDays,
// 2 that of Type 0 alone; any other mode gives an own figure of 0.
// - A plain article (Stuecklistentyp 0 or 3 without production resource header) that keeps no
//   stock (Lagerfuehrung 0) gives 999999 in every mode and with any filter.
// - Any other plain article gives its own figure: with an empty stockFilter Lagerbestand
//   (LagerbestandVerfuegbar with useAvailable), times UmrechnungsFaktorLME unless that is exactly
//   0 or 1; with a filter LagerbestandStockfilter instead (neither useAvailable nor the factor
//   enter). Modes 1 and 2 add the dispo quantity as it comes, never times the factor.
// - An article of another part-list type, or with a production resource header, is assembled: its
//   components (the production resource's material when it has a header, else every part-list
//   row) each give this figure, with the same mode, days and filter, divided by their quantity (a
//   quantity of 0 divides nothing); the smallest, 0 when negative, plus its own figure (0 when it
//   keeps no stock). Without component rows it gives 0.
// An unknown article or variant gives 0 without a log line. Trace lines go to the extended log.
// Never raises: any failure writes "FEHLER: Lagerbestandsermittlung: Artikel '<article> / <variant>',
// <description>" to the log and gives 0; a component's failure makes that component 0, and a part
// list that contains itself ends the whole walk with one such line from its outermost call.
double GetStock(const QString& articleNo, std::int32_t variantId, bool available, std::int16_t kind, std::int16_t days,
                const QString& warehouseFilter);

}  // namespace zamo
