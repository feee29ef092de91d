#include "platform/officeline/price_lists.h"

#include <QList>
#include <QStringList>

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
    for (const std::int32_t variant : {variantId, 0}) {
      db::Recordset row = connection.openRecordset(
          QStringLiteral("SELECT TOP 1 Einzelpreis FROM KHKPreislistenArtikel WHERE Mandant = ? AND ListeID = ? AND "
                         "Artikelnummer = ? AND AuspraegungID = ? AND AbMenge <= ? ORDER BY AbMenge DESC"),
          {Variant::fromInt16(mandant), Variant(list), Variant(article), Variant(variant), Variant(quantity.toDouble())});
      if (!row.isEOF()) {
        return ListPrice{list, row.value(0).toCurrency(), header.value(0).toBool(), header.value(2).toInt16()};
      }
      if (variantId == 0) break;
    }
    list = header.value(1).toInt32();
  }
  return std::nullopt;
}

}  // namespace zamo::ol
