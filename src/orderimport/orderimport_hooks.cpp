/*
 * Keeps one program-wide set of replaceable import steps, filled with its defaults on first use.
 */
#include "orderimport/orderimport_hooks.h"

#include "orderimport/sales_document_hooks.h"

namespace zamo {

namespace {

OrderImportHooks defaults() {
  OrderImportHooks hooks;
  setSalesDocumentHookDefaults(hooks);
  return hooks;
}

}  // namespace

OrderImportHooks& orderImportHooks() {
  static OrderImportHooks hooks = defaults();
  return hooks;
}

// Assigns into the same object, so references already handed out stay valid.
void resetOrderImportHooks() { orderImportHooks() = defaults(); }

}  // namespace zamo
