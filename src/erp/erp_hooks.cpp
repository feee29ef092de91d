#include "erp/erp_hooks.h"

namespace zamo {
namespace {

ErpHooks defaults() {
  ErpHooks hooks;
  hooks.serviceRestart = [] {};
  hooks.isServiceRunning = [] { return true; };
  hooks.stopRequested = [] { return false; };
  hooks.logWindowHandle = [] { return std::intptr_t{0}; };
  return hooks;
}

}  // namespace

ErpHooks& erpHooks() {
  static ErpHooks hooks = defaults();
  return hooks;
}

void resetErpHooks() { erpHooks() = defaults(); }

void ServiceRestart() {
  if (erpHooks().serviceRestart) erpHooks().serviceRestart();
}

}  // namespace zamo
