/*
 * Keeps one process-wide set of replaceable export functions. It is filled with the defaults on
 * first use, and a reset assigns them into the same object, so references taken earlier remain
 * valid.
 */
#include "articleexport/export_function_hooks.h"

#include "foundation/log.h"

namespace zamo {
namespace {

ExportFunctionHooks defaults() {
  ExportFunctionHooks hooks;
  hooks.AppendShopCategoryNodes = [](xml::Document&, xml::Element&, const QString&, std::int32_t, bool, bool,
                                     const QString&) {
    logNotAvailable(QStringLiteral("Artikel-Export Shop-Kategorien (AppendShopCategoryNodes)"));
    return false;
  };
  return hooks;
}

}  // namespace

ExportFunctionHooks& exportFunctionHooks() {
  static ExportFunctionHooks hooks = defaults();
  return hooks;
}

void resetExportFunctionHooks() { exportFunctionHooks() = defaults(); }

}  // namespace zamo
