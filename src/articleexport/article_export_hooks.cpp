/*
 * Holds the one set of hooks that all callers share, filled with defaults on first use. A member
 * replaced through the returned reference is replaced for every later caller.
 */
#include "articleexport/article_export_hooks.h"

#include "foundation/log.h"

namespace zamo {
namespace {

void nodesNotAvailable(const char* member) {
  logNotAvailable(QStringLiteral("Artikel-Export (%1)").arg(QLatin1String(member)));
}

ArticleExportHooks defaults() {
  ArticleExportHooks hooks;
  hooks.AppendPricelistNodes = [](xml::Document&, xml::Element&, const QString&, std::int32_t) {
    nodesNotAvailable("AppendPricelistNodes");
  };
  hooks.AppendCustomerPriceNodes = [](xml::Document&, xml::Element&, const QString&, std::int32_t) {
    nodesNotAvailable("AppendCustomerPriceNodes");
  };
  hooks.AppendPartlistNodes = [](xml::Document&, xml::Element&, const QString&, std::int32_t) {
    nodesNotAvailable("AppendPartlistNodes");
  };
  hooks.AppendDescriptionNodes = [](xml::Document&, xml::Element&, const QString&, bool, const QString&) {
    nodesNotAvailable("AppendDescriptionNodes");
  };
  // An empty lambda rather than an unset member, since calling an empty std::function throws.
  hooks.BeginArticleXmlNodes = [] {};
  return hooks;
}

}  // namespace

ArticleExportHooks& articleExportHooks() {
  static ArticleExportHooks hooks = defaults();
  return hooks;
}

// Assigns into the same object, so references obtained earlier stay valid and see the defaults.
void resetArticleExportHooks() { articleExportHooks() = defaults(); }

}  // namespace zamo
