#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo {

// A purchase price of one article variant of the current Mandant, read fresh on every call:
// kind 0 LetzterEK, 1 MittlererEK, 2 KalkulatorischerEK of the variant (KHKArtikelVarianten),
// 3 the Einzelpreis of the article's main supplier (KHKArtikel.Hauptlieferant) for the variant in
// KHKArtikelLieferant; any other kind gives 0.
// - A trade part list (Stuecklistentyp 2) gives the sum over its part-list rows whose AuspraegungID
//   equals variantId of the component's price of the same kind (this function) times the row's
//   Menge, rounded to four decimals after every row; 0 without rows. Its own prices play no part.
// - Any other article gives its variant's price; 0 without a variant row (also for kind 3), and for
//   kind 3 0 without a main supplier or without that supplier's row for the variant.
// Catches nothing: a failing query, a value that is no amount and a part list that contains itself
// (PartListCycle, naming the cycle) raise zamo::Error to the writer, whose own failure handling
// reports it.
Currency GetPurchasePrice(const QString& articleNo, std::int32_t variantId, std::int16_t kind);

}  // namespace zamo
