#include "shell/fetch_hooks.h"

#include "foundation/log.h"
#include "foundation/run_state.h"

namespace zamo {
namespace {

FetchHooks defaults() {
  FetchHooks hooks;
  hooks.gbPlentyInit = [](bool) {
    logNotAvailable(QStringLiteral("PLENTY-Connector Initialisierung"));
    return false;
  };
  hooks.GetOrders = [] {
    logNotAvailable(QStringLiteral("PLENTY-Connector GetOrders"));
    return QString();
  };
  return hooks;
}

}  // namespace

FetchHooks& fetchHooks() {
  static FetchHooks hooks = defaults();
  return hooks;
}

// Assigns into the same object, so references already taken from fetchHooks() stay valid and see
// the defaults.
void resetFetchHooks() { fetchHooks() = defaults(); }

}  // namespace zamo
