/*
 * Works out how much of an article variant is in stock. GetStock runs stockFigure under
 * loggedFigure, which deals with failures; stockFigure reads the article row and then takes either
 * the row's own figure or, for part lists and production articles, one assembled from the
 * components. The assembly calls GetStock again for each component, so nested part lists resolve
 * by recursion, and all levels share the path held by stockPath. ownFigure serves both roads.
 */
#include "articleexport/stock_figure.h"

#include "articleexport/figure_queries.h"
#include "articleexport/figure_recursion.h"
#include "articleexport/stock_sub_figures.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"

namespace zamo {
namespace {

// The running minimum over the components starts here: no component seen yet.
constexpr double kNoComponentYet = -999999.0;

// Carries the arguments of one GetStock call through the helpers. The strings are references to
// the caller's, so it must not outlive the call. It is filled by position: swapping the two
// neighbouring 16-bit members would compile and change the result.
struct StockCall {
  const QString& articleNo;
  std::int32_t variantId;
  bool useAvailable;
  std::int16_t dispoMode;
  std::int16_t dispoDays;
  const QString& stockFilter;

  QString head() const { return articleNo + u'/' + QString::number(variantId); }
};

QString numberText(double value) { return Variant(value).toText(); }

QString modeWords(std::int16_t dispoMode) {
  switch (dispoMode) {
    case 0: return QStringLiteral(" , ohne Dispo / Lagerfilter:");
    case 1: return QStringLiteral(" , mit Dispo / Lagerfilter:");
    default: return QStringLiteral(" , mit DispoVK / Lagerfilter:");
  }
}

// The own figure of the article row and, on the plain road, its trace line.
double ownFigure(const StockCall& call, const db::Recordset& article, bool traced) {
  // Modes outside 0 to 2 end here, which is why modeWords can take its default for mode 2.
  if (call.dispoMode < 0 || call.dispoMode > 2) return 0;
  const bool filtered = !oConvertHelper.isEmpty(call.stockFilter);
  const Variant stock = article.value(QStringLiteral("Lagerbestand"));
  const Variant available = article.value(QStringLiteral("LagerbestandVerfuegbar"));
  const Variant factor = article.value(QStringLiteral("UmrechnungsFaktorLME"));

  double figure = 0;
  double filteredStock = 0;
  if (filtered) {
    filteredStock = LagerbestandStockfilter(call.articleNo, call.variantId, call.stockFilter);
    figure = filteredStock;
  } else {
    figure = oConvertHelper.toDouble(call.useAvailable ? available : stock);
    const double f = oConvertHelper.toDouble(factor);
    // A factor of 0 is passed over because it would wipe out the stock. With Lagerbestand 10 a
    // factor of 12 gives 120, a factor of 0 leaves 10.
    if (f != 0 && f != 1) figure *= f;
  }
  double dispo = 0;
  if (call.dispoMode != 0) {
    // Added after the factor: stock 10, factor 12 and a dispo quantity of -5 give 115, not 60.
    dispo = GetDispoQuantity(call.articleNo, call.variantId, call.dispoMode == 2, call.dispoDays);
    figure += dispo;
  }

  if (traced && cfg.ExtendedLogging) {
    QString line = QStringLiteral("Artikelexport Lagerbestand ") + call.head() + modeWords(call.dispoMode) +
                   call.stockFilter + QStringLiteral(" , Lagerbestand:") + oConvertHelper.toText(stock) +
                   QStringLiteral(" , LagerbestandVerfuegbar:") + oConvertHelper.toText(available) +
                   QStringLiteral(" , UmrechnungsfaktorLME:") + oConvertHelper.toText(factor);
    if (call.dispoMode != 0 && filtered) line += QStringLiteral(" , gefilterter Lagerbestand:") + numberText(filteredStock);
    if (call.dispoMode != 0) line += QStringLiteral(" , Dispobestand:") + numberText(dispo);
    WriteLogExtended(gsLogFile, line + QStringLiteral(" , errechneter Bestand:") + numberText(figure));
  }
  return figure;
}

double assembledFigure(const StockCall& call, const db::Recordset& article, bool productionResource) {
  // 0 and not 999999 when no stock is kept, because this value is added to the component figure
  // and would swamp it.
  const double own =
      article.value(QStringLiteral("Lagerfuehrung")).toInt32() == 0 ? 0 : ownFigure(call, article, false);
  WriteLogExtended(gsLogFile, QStringLiteral("Artikelexport XML-Lagerbestand Produktionsstückliste ") + call.head() +
                                  QStringLiteral(" , Echt-Bestand: ") + numberText(own));

  db::Recordset components = openFigureQuery(productionResource ? productionMaterialQuery(call.articleNo, call.variantId)
                                                                : partListQuery(call.articleNo, false, 0));
  // Comes before own is added, so without components the article's own stock does not count.
  if (components.isEOF()) return 0;
  double smallest = kNoComponentYet;
  for (; !components.isEOF(); components.moveNext()) {
    const QString element = oConvertHelper.toText(components.value(QStringLiteral("Element")));
    const std::int32_t variant = oConvertHelper.toLong(components.value(QStringLiteral("AuspraegungID")));
    const double quantity = oConvertHelper.toDouble(components.value(QStringLiteral("Menge")));
    // Going through GetStock turns a failing component into 0, which then limits the whole
    // assembly. A component figure of 30 with quantity 4 gives 7.5 assemblies; a component that
    // keeps no stock brings 999999 and is divided the same way.
    double figure = GetStock(element, variant, call.useAvailable, call.dispoMode, call.dispoDays, call.stockFilter);
    if (quantity != 0) figure /= quantity;
    WriteLogExtended(gsLogFile, QStringLiteral("Artikelexport XML-Lagerbestand Bestandteil Prod.Stückliste ") + element +
                                    u'/' + QString::number(variant) + QStringLiteral(" , Bestand: ") + numberText(figure));
    if (smallest == kNoComponentYet || figure <= smallest) smallest = figure;
  }
  // Just the component part is held at 0, own stock goes in as it is: smallest -3 and own 5 give
  // 5, smallest 7.5 and own 2 give 9.5.
  const double figure = (smallest < 0 ? 0 : smallest) + own;
  WriteLogExtended(gsLogFile, QStringLiteral("Artikelexport XML-Lagerbestand Produktionsstückliste ") + call.head() +
                                  QStringLiteral(" , Errechneter Gesamt-Bestand: ") + numberText(figure));
  return figure;
}

double stockFigure(const StockCall& call) {
  const FigureQuery query = stockArticleResourceQuery(call.articleNo, call.variantId);
  db::Recordset article = openFigureQuery(query);
  if (article.isEOF()) return 0;

  const std::int32_t partListType = article.value(QStringLiteral("Stuecklistentyp")).toInt32();
  const bool productionResource = article.value(QStringLiteral("HatRessource")).toInt32() != 0;
  if (cfg.ExtendedLogging) {
    WriteLogExtended(gsLogFile, QStringLiteral("Artikelexport Lagerbestand ") + call.head() +
                                    QStringLiteral(" , Stücklistentyp:") +
                                    oConvertHelper.toText(article.value(QStringLiteral("Stuecklistentyp"))) +
                                    QStringLiteral(" , Ressourcenartikel:") + Variant(productionResource).toText() +
                                    QStringLiteral(" , SQL-Query:") + query.traceText());
  }

  const bool plain = (partListType == 0 || partListType == 3) && !productionResource;
  if (!plain) return assembledFigure(call, article, productionResource);
  // Asked before ownFigure, so neither mode, filter nor dispo quantity can alter the 999999.
  if (article.value(QStringLiteral("Lagerfuehrung")).toInt32() == 0) {
    WriteLogExtended(gsLogFile, QStringLiteral("Artikelexport Lagerbestand ") + call.head() +
                                    QStringLiteral(" , Keine SL/Keine Lagerführung , Bestand:999999"));
    return kNotStockKeptFigure;
  }
  return ownFigure(call, article, true);
}

// One path for the whole program run, created on first use; nested calls must find the same
// object, or a part list containing itself would go unnoticed.
FigurePath& stockPath() {
  static FigurePath path;
  return path;
}

}  // namespace

double GetStock(const QString& articleNo, std::int32_t variantId, bool available, std::int16_t kind, std::int16_t days,
                const QString& warehouseFilter) {
  return loggedFigure(stockPath(), articleNo, variantId, QStringLiteral("FEHLER: Lagerbestandsermittlung: Artikel '"),
                      [&] { return stockFigure(StockCall{articleNo, variantId, available, kind, days, warehouseFilter}); });
}

}  // namespace zamo
