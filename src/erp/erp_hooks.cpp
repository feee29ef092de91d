/*
 * Keeps one program-wide set of hooks with callable defaults, because an empty std::function
 * throws when called.
 */
#include "erp/erp_hooks.h"

namespace zamo {
namespace {

ErpHooks defaults() {
  ErpHooks hooks;
  hooks.serviceRestart = [] {};
  hooks.logWindowHandle = [] { return std::intptr_t{0}; };
  return hooks;
}

}  // namespace

ErpHooks& erpHooks() {
  static ErpHooks hooks = defaults();
  return hooks;
}

void resetErpHooks() { erpHooks() = defaults(); }

}  // namespace zamo
