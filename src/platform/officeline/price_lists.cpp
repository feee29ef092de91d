/*
 * Looks up a price by walking from one price list to its base list until a list yields a matching
 * row. For each list it reads the header first, then the article's quantity breaks, and picks the
 * best break in memory. A miss without an error leaves the problem text empty, which is how a
 * caller tells it from a broken chain.
 */
#include "platform/officeline/price_lists.h"

#include <QList>
#include <QStringList>
#include <utility>

#include "platform/db/connection.h"

namespace zamo::ol {

std::optional<ListPrice> findListPrice(db::Connection& connection, std::int16_t mandant, std::int32_t listId,
                                       const QString& article, std::int32_t variantId, Currency quantity,
                                       QString& problem) {
  problem.clear();
  QList<std::int32_t> visited;
  for (std::int32_t list = listId; list > 0;) {
    if (visited.contains(list)) {
      QStringList chain;
      for (const std::int32_t id : visited) chain << QString::number(id);
      // With lists 3 and 5 visited and 3 coming up again, the text shows 3 -> 5 -> 3.
      problem = QStringLiteral("Preisliste %1: Kreislauf der Basislisten (%2 -> %1), kein Preis ermittelt")
                    .arg(list)
                    .arg(chain.join(QStringLiteral(" -> ")));
      return std::nullopt;
    }
    visited.append(list);
    db::Recordset header = connection.openRecordset(
        QStringLiteral("SELECT IstBruttopreis, Basisliste, DezimalstellenPreis FROM KHKPreislisten WHERE Mandant = ? AND ID = ?"),
        {Variant::fromInt16(mandant), Variant(list)});
    if (header.isEOF()) {
      problem = QStringLiteral("Preisliste %1 nicht gefunden, kein Preis ermittelt").arg(list);
      return std::nullopt;
    }
    // Every break of the variant and of the article in this list, read at once: the positions of
    // an order ask for the same article with other quantities.
    db::Recordset breaks = connection.openRecordset(
        QStringLiteral("SELECT AuspraegungID, AbMenge, Einzelpreis FROM KHKPreislistenArtikel WHERE Mandant = ? AND "
                       "ListeID = ? AND Artikelnummer = ? AND AuspraegungID IN (?, 0)"),
        {Variant::fromInt16(mandant), Variant(list), Variant(article), Variant(variantId)});
    // The variant's own rows go first, so any break that fits there wins over the article's rows,
    // even one with a higher AbMenge.
    for (const std::int32_t variant : {variantId, 0}) {
      std::optional<std::pair<Currency, Currency>> best;  // AbMenge, Einzelpreis
      for (breaks.moveFirst(); !breaks.isEOF(); breaks.moveNext()) {
        const Currency from = breaks.value(1).toCurrency();
        // For breaks at 1, 10 and 50 and a quantity of 20, 50 is skipped and 10 replaces 1,
        // whatever the row order.
        if (breaks.value(0).toInt32() != variant || from > quantity) continue;
        if (!best || from > best->first) best = std::make_pair(from, breaks.value(2).toCurrency());
      }
      if (best) return ListPrice{list, best->second, header.value(0).toBool(), header.value(2).toInt16()};
      // Without a variant both passes would look for the same rows.
      if (variantId == 0) break;
    }
    // A base list of 0 or below ends the loop.
    list = header.value(1).toInt32();
  }
  return std::nullopt;
}

}  // namespace zamo::ol
