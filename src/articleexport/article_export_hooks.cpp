#include "articleexport/article_export_hooks.h"

#include "foundation/log.h"
#include "foundation/replace_patterns.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// The error number of an object that is not there: the piece is missing.
constexpr int kNotAvailable = 91;

[[noreturn]] void missing(const QString& what) {
  logNotAvailable(what);
  throw Error(kNotAvailable, what + QStringLiteral(" nicht verfügbar"));
}

ArticleExportHooks defaults() {
  ArticleExportHooks hooks;
  hooks.GetTradePartlistStock = [](const QString&, std::int32_t, bool) -> double {
    missing(QStringLiteral("Lagerbestand Handels-Stückliste"));
  };
  hooks.GetPurchasePrice = [](const QString&, std::int32_t, std::int16_t) -> Currency {
    missing(QStringLiteral("Einkaufspreis"));
  };
  hooks.EvalExportFunctionCSV = [](const QString& value, const QString& replacePatternFile) {
    if (value.contains(QLatin1String("$Function"))) missing(QStringLiteral("Export-Funktion"));
    QString patternFile = replacePatternFile;
    return gsApplyReplacePatterns(value, false, patternFile);
  };
  hooks.ArtExportXML = [](const QString&, const QString&, const QString&, const QString&, const QString&, bool,
                          std::int32_t, const QString&) {
    logNotAvailable(QStringLiteral("Artikel-Export (XML)"));
    return false;
  };
  hooks.SyncShopCategories = [] {
    logNotAvailable(QStringLiteral("Artikel-Kategorien-Synchronisation"));
    return false;
  };
  return hooks;
}

}  // namespace

ArticleExportHooks& articleExportHooks() {
  static ArticleExportHooks hooks = defaults();
  return hooks;
}

void resetArticleExportHooks() { articleExportHooks() = defaults(); }

}  // namespace zamo
