/*
 * Keeps one program-wide set of order field hooks, filled on first use with functions that return
 * empty text, so that a lookup can call them before any reader is installed.
 */
#include "erp/order_field_hooks.h"

namespace zamo {
namespace {

OrderFieldHooks defaultHooks() {
  OrderFieldHooks hooks;
  hooks.headField = [](const QString&, bool) { return QString(); };
  hooks.positionField = [](const QString&, bool, bool) { return QString(); };
  return hooks;
}

}  // namespace

OrderFieldHooks& orderFieldHooks() {
  static OrderFieldHooks hooks = defaultHooks();
  return hooks;
}

void resetOrderFieldHooks() { orderFieldHooks() = defaultHooks(); }

}  // namespace zamo
