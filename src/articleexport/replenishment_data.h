#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// A purchasing figure of one article variant of the current Mandant from the supplier data
// (KHKArtikelLieferant), read fresh on every call: kind 0 the replenishment time in days
// (Wiederbeschaffungszeit), kind 1 the minimum order quantity (Mindestbestellmenge); any other kind
// gives 0.
// - An article of part-list type 0 or 3 without production resource header takes the first
//   supplier row of the variant, that of the variant's main supplier (KHKArtikelVarianten.
//   Hauptlieferant) when one is set; 0 without such a row.
// - Any other article is assembled: over its components (the production resource's material when
//   it has a header, else the part-list rows whose AuspraegungID equals variantId), each asked for
//   this figure of the same kind, kind 0 gives the largest as a whole number, kind 1 the smallest;
//   0 when that is negative or there are no components. The quantities play no part.
// An unknown article gives 0 without a log line.
// Never raises: a failure writes "FEHLER: Ermittlung Wiederbeschaffungszeit/Bestellmenge (XML):
// Artikel '<article> / <variant>',<description>" to the log and gives 0; a component's failure
// makes that component 0, and a part list that contains itself ends the whole walk with one such
// line from its outermost call.
double GetReplenishmentData(const QString& articleNo, std::int32_t variantId, std::int16_t kind);

}  // namespace zamo
