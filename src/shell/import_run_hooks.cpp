#include "shell/import_run_hooks.h"

#include "foundation/log.h"
#include "foundation/run_state.h"

namespace zamo {
namespace {

bool unavailable(const char* name) {
  logNotAvailable(QString::fromUtf8(name));
  return false;
}

ImportRunHooks defaults() {
  ImportRunHooks hooks;
  hooks.UpdateBelegFromOrder = [](bool) { return unavailable("UpdateBelegFromOrder"); };
  hooks.ImportUpdateCSVFile = [](const QString&, int, int) { return unavailable("ImportUpdateCSVFile"); };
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
