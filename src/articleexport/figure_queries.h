#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "platform/db/recordset.h"
#include "platform/values/variant.h"

namespace zamo {

// The queries that the figure functions share. Each reads one article variant's rows of the
// current Mandant: article numbers, variant ids and the Mandant number enter as bound parameters,
// so an article number holding a quote is just a value, and none of them reads a whole table
// (every one is served by a key or an index of the ERP tables). All raise what the database raises;
// 91 while not logged in.

// The current Mandant number as a parameter value.
Variant figureMandant();

// A parameterised statement as it is sent, for the trace lines.
struct FigureQuery {
  QString sql;
  QList<Variant> parameters;
  // The statement with its parameters behind it: "<sql> [1, 'A-1', 0]".
  QString traceText() const;
};

// The article row of a variant: KHKArtikel joined with KHKArtikelVarianten, with the columns
// Artikelnummer, Stuecklistentyp, Lagerfuehrung, UmrechnungsFaktorLME, Lagerbestand and
// LagerbestandVerfuegbar. No row for an unknown article or variant.
FigureQuery stockArticleQuery(const QString& articleNo, std::int32_t variantId);
// The same row with one column more, HatRessource: -1 when the article has a production resource
// (what HasProductionResource answers), else 0. The stock figure asks both for every record, and
// one statement is cheaper than two.
FigureQuery stockArticleResourceQuery(const QString& articleNo, std::int32_t variantId);

// The components of a part list (KHKArtikelStueckliste with Stueckliste = articleNo) as Element,
// AuspraegungID and Menge, in the table's key order. With onlyVariant the rows whose AuspraegungID
// (the component's variant) equals variantId, else every row of the part list.
FigureQuery partListQuery(const QString& articleNo, bool onlyVariant, std::int32_t variantId);

// The material of an article's production resource: the positions of Ressourcetyp 'MA' and
// Variante 1 of the head variant variantId, as Element (Ressourcenummer), AuspraegungID and Menge
// (Menge times Umrechnungsfaktor), in Position order.
FigureQuery productionMaterialQuery(const QString& articleNo, std::int32_t variantId);

// Opens the query read-only.
db::Recordset openFigureQuery(const FigureQuery& query);

// The first column of the query's first row; empty when there is no row, Null for NULL.
Variant firstFigureValue(const FigureQuery& query);

// A column of the article's KHKArtikel row (column is a name of ours, never outside input).
FigureQuery articleColumnQuery(const QString& column, const QString& articleNo);
// A column of the variant's KHKArtikelVarianten row.
FigureQuery variantColumnQuery(const QString& column, const QString& articleNo, std::int32_t variantId);

}  // namespace zamo
