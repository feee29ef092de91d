#include "shell/fetch_hooks.h"

#include "foundation/log.h"
#include "foundation/run_state.h"

namespace zamo {
namespace {

FetchHooks defaults() {
  FetchHooks hooks;
  hooks.gbPlentyInit = [](bool) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: PLENTY-Connector Initialisierung nicht verfügbar"));
    return false;
  };
  hooks.GetOrders = [] {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: PLENTY-Connector GetOrders nicht verfügbar"));
    return QString();
  };
  return hooks;
}

}  // namespace

FetchHooks& fetchHooks() {
  static FetchHooks hooks = defaults();
  return hooks;
}

void resetFetchHooks() { fetchHooks() = defaults(); }

}  // namespace zamo
