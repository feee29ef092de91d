/*
 * Holds one shared hook set, created on first use and reset in place.
 */
#include "shell/import_run_hooks.h"

namespace zamo {
namespace {

ImportRunHooks defaults() {
  ImportRunHooks hooks;
  // An empty std::function would throw when called.
  hooks.archiveCopyWritten = [](const QString&) {};
  return hooks;
}

}  // namespace

ImportRunHooks& importRunHooks() {
  static ImportRunHooks hooks = defaults();
  return hooks;
}

void resetImportRunHooks() { importRunHooks() = defaults(); }

}  // namespace zamo
