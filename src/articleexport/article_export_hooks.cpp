#include "articleexport/article_export_hooks.h"

#include "foundation/log.h"

namespace zamo {
namespace {

ArticleExportHooks defaults() {
  ArticleExportHooks hooks;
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
