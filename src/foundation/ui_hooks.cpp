/*
 * Holds the one set of window callbacks that lower code calls, filled with do-nothing defaults
 * until others are assigned.
 */
#include "foundation/ui_hooks.h"

namespace zamo {
namespace {

UiHooks defaultHooks() {
  UiHooks hooks;
  hooks.addLogRow = [](const QString&, const QString&) {};
  hooks.clearLogList = [] {};
  hooks.showClock = [] {};
  hooks.showMessage = [](const QString&, MessageKind) {};
  hooks.askYesNo = [](const QString&, bool headlessAnswer) { return headlessAnswer; };
  hooks.isWindowLoaded = [](const QString&) { return false; };
  return hooks;
}

UiHooks g_hooks = defaultHooks();

}  // namespace

UiHooks& uiHooks() { return g_hooks; }

// Assigns into the same object, so references from uiHooks() stay valid.
void resetUiHooks() { g_hooks = defaultHooks(); }

}  // namespace zamo
