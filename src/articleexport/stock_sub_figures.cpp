/*
 * Supplies the smaller stock queries: stock under a warehouse filter, planned movements, the check
 * for a production resource, and the number of sets a trade part list allows. The first three run
 * one statement each; the first two answer a database error with 0, the third passes it on.
 * GetTradePartlistStock works by recursion: it runs tradePartlistFigure under loggedFigure, and
 * that calls it again for each component, with tradePartlistPath shared by all levels.
 */
#include "articleexport/stock_sub_figures.h"

#include <QList>
#include <QStringList>

#include "articleexport/figure_queries.h"
#include "articleexport/figure_recursion.h"
#include "erp/lookup_support.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/officeline/ol_database.h"

namespace zamo {
namespace {


// Falls back to "|" because splitting by an empty separator would cut the filter into single
// characters.
QString warehouseSeparator() {
  return cfg.StockFunctionSubSeperator.isEmpty() ? QStringLiteral("|") : cfg.StockFunctionSubSeperator;
}

// Decides by the first five characters in upper case, so "where ..." counts too, while a leading
// blank makes the filter a list of codes.
bool isConditionFilter(const QString& stockFilter) {
  return stockFilter.left(5).toUpper() == QStringLiteral("WHERE");
}

// The condition form: the configured condition, "$" read as "'", run as one statement.
db::Recordset openConditionSum(const QString& articleNo, std::int32_t variantId, const QString& stockFilter) {
  // The keyword is cut off because the statement brings its own WHERE. "WHERE
  // KHKLagerplaetze.PlatzID=$7$" becomes " KHKLagerplaetze.PlatzID='7'"; a literal "$" cannot be
  // written in a condition.
  const QString condition = oConvertHelper.replace(stockFilter.mid(5), QStringLiteral("$"), QStringLiteral("'"));
  // The condition stands in parentheses of its own (its line ends before the closing one, so that
  // a trailing "--" comment stays a comment): "A OR B" must not widen the article terms behind it.
  const QString sql =
      QStringLiteral("SELECT Sum(KHKLagerplatzbestaende.Bestand) AS Lagerbestand FROM KHKLagerplatzbestaende "
                     "WITH(ReadUncommitted) INNER JOIN KHKLagerplaetze ON KHKLagerplatzbestaende.Mandant = "
                     "KHKLagerplaetze.Mandant AND KHKLagerplatzbestaende.PlatzID = KHKLagerplaetze.PlatzID WHERE (") +
      condition +
      QStringLiteral("\n) AND (KHKLagerplatzbestaende.Artikelnummer = ? AND KHKLagerplatzbestaende.AuspraegungID = ? "
                     "AND KHKLagerplatzbestaende.Mandant = ?)");
  return mandantDatabase().connection().openOneStatement(sql, {Variant(articleNo), Variant(variantId), figureMandant()});
}

// The list form: the warehouse codes as parameters of an IN list.
db::Recordset openListSum(const QString& articleNo, std::int32_t variantId, const QString& stockFilter) {
  // Codes are not trimmed, so "10| 20" looks for " 20" with its blank. An empty filter still gives
  // one code, which keeps the IN list from being empty and the statement valid.
  const QStringList codes = stockFilter.split(warehouseSeparator());
  QStringList markers;
  // Parameters bind by position and must follow the markers: article, variant, the codes, then
  // Mandant. The filter "10|20" gives IN (?, ?) and five parameters.
  QList<Variant> parameters{Variant(articleNo), Variant(variantId)};
  for (const QString& code : codes) {
    markers << QStringLiteral("?");
    parameters << Variant(code);
  }
  parameters << figureMandant();
  return mandantDatabase().openRecordset(
      QStringLiteral("SELECT Sum(Bestand) AS Lagerbestand FROM KHKLagerplatzbestaende WITH(ReadUncommitted) "
                     "WHERE Artikelnummer = ? AND AuspraegungID = ? AND Lagerkennung IN (") +
          markers.join(QStringLiteral(", ")) + QStringLiteral(") AND Mandant = ?"),
      parameters, ol::kOpenKeyset, ol::kLockReadOnly);
}

// The step of one trade part-list call, on the path of the walk.
double tradePartlistFigure(const QString& articleNo, std::int32_t variantId, bool useAvailable) {
  db::Recordset article = openFigureQuery(stockArticleQuery(articleNo, variantId));
  if (article.isEOF()) return 0;
  if (article.value(QStringLiteral("Stuecklistentyp")).toInt32() != 2) {
    if (article.value(QStringLiteral("Lagerfuehrung")).toInt32() == 0) return kNotStockKeptFigure;
    const double stock = oConvertHelper.toDouble(
        article.value(useAvailable ? QStringLiteral("LagerbestandVerfuegbar") : QStringLiteral("Lagerbestand")));
    return stock * oConvertHelper.toDouble(article.value(QStringLiteral("UmrechnungsFaktorLME")));
  }

  db::Recordset components = openFigureQuery(partListQuery(articleNo, false, 0));
  if (components.isEOF()) return 0;
  double smallest = -1;  // -1: no component seen yet
  for (; !components.isEOF(); components.moveNext()) {
    const double quantity = oConvertHelper.toDouble(components.value(QStringLiteral("Menge")));
    const double factor = oConvertHelper.toDouble(article.value(QStringLiteral("UmrechnungsFaktorLME")));
    // Called through the public function so that a component's failure is logged there and enters
    // the minimum as 0. The result already contains the component's own factor; the factor applied
    // below is that of the part list.
    double figure = GetTradePartlistStock(oConvertHelper.toText(components.value(QStringLiteral("Element"))),
                                          oConvertHelper.toLong(components.value(QStringLiteral("AuspraegungID"))),
                                          useAvailable);
    // A component figure of 30, factor 2 and quantity 4 give 30 * 2 / 4 = 15 sets. A 0 in either
    // place is skipped, as it would wipe out the figure or divide by zero.
    if (factor != 0) figure *= factor;
    if (quantity != 0) figure /= quantity;
    if (smallest == -1 || figure <= smallest) smallest = figure;
  }
  return smallest >= 0 ? smallest : 0;
}

FigurePath& tradePartlistPath() {
  static FigurePath path;
  return path;
}

}  // namespace

double LagerbestandStockfilter(const QString& articleNo, std::int32_t variantId, const QString& stockFilter) {
  try {
    db::Recordset sum = isConditionFilter(stockFilter) ? openConditionSum(articleNo, variantId, stockFilter)
                                                       : openListSum(articleNo, variantId, stockFilter);
    if (sum.isEOF()) return 0;
    // Sum without GROUP BY returns one row even when nothing matches, with NULL as its value, so
    // the 0 for no match comes from this conversion and not from the EOF test.
    return oConvertHelper.toDouble(sum.value(QStringLiteral("Lagerbestand")));
  } catch (const Error& error) {
    // The caller gets the same 0 as for an empty warehouse, so this line is what tells the two
    // apart.
    WriteLogExtended(gsLogFile,
                     QStringLiteral("FEHLER: ArtikelExport (LagerbestandStockfilter) ") + QString::number(error.number()) +
                         u'/' + error.description() + QStringLiteral(" (ArtikelNr:") + articleNo +
                         QStringLiteral(" - Lagerfilter:") + stockFilter,
                     true);
    return 0;
  }
}

double GetDispoQuantity(const QString& articleNo, std::int32_t variantId, bool salesOnly, std::int16_t dispoDays) {
  try {
    // Keeps the time of day: at 14:30 with 7 days, a movement due a week later at 14:30 counts and
    // one at 15:00 does not.
    const QDateTime horizon = clock().now().addDays(dispoDays);
    db::Recordset sum = mandantDatabase().openRecordset(
        QStringLiteral("SELECT Sum(Menge) AS DispoMenge FROM KHKDispoArtikel WHERE Mandant = ? AND Liefertermin <= ? "
                       "AND Artikelnummer = ? AND AuspraegungID = ? AND ") +
            (salesOnly ? QStringLiteral("Type = 0") : QStringLiteral("Type IN (0, 1)")),
        {figureMandant(), Variant(horizon), Variant(articleNo), Variant(variantId)}, ol::kOpenStatic,
        ol::kLockReadOnly);
    if (sum.isEOF()) return 0;
    return oConvertHelper.toDouble(sum.value(QStringLiteral("DispoMenge")));
  } catch (const Error&) {
    // The dispo quantity is an addition to the stock figure: without it the stock stands alone.
    return 0;
  }
}

bool HasProductionResource(const QString& articleNo) {
  db::Recordset header = mandantDatabase().openRecordset(
      QStringLiteral("SELECT TOP 1 Artikelnummer FROM KHKPpsRessourcenkopf WHERE Artikelnummer = ? AND Mandant = ?"),
      {Variant(articleNo), figureMandant()}, ol::kOpenStatic, ol::kLockReadOnly);
  // The row test comes first, so the value is read just when a row exists. The variant plays no
  // part in the answer.
  return !header.isEOF() && !oConvertHelper.toText(header.value(0)).isEmpty();
}

double GetTradePartlistStock(const QString& articleNo, std::int32_t variantId, bool useAvailable) {
  return loggedFigure(tradePartlistPath(), articleNo, variantId,
                      QStringLiteral("FEHLER: Lagerbestand Handels-Stückliste (XML): Artikel '"),
                      [&] { return tradePartlistFigure(articleNo, variantId, useAvailable); });
}

}  // namespace zamo
