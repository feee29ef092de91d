#include "orderimport/orderimport_hooks.h"

namespace zamo {

namespace {

OrderImportHooks defaults() { return OrderImportHooks{}; }

}  // namespace

OrderImportHooks& orderImportHooks() {
  static OrderImportHooks hooks = defaults();
  return hooks;
}

void resetOrderImportHooks() { orderImportHooks() = defaults(); }

}  // namespace zamo
