/*
 * Keeps one shared set of desktop hooks, filled with the Qt defaults on first use.
 */
#include "shell/ui/window_hooks.h"

#include <QDesktopServices>
#include <QUrl>

#include "shell/ui/dialogs.h"

namespace zamo::ui {
namespace {

WindowHooks defaults() {
  WindowHooks hooks;
  hooks.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  hooks.askText = [](const QString& prompt) { return askLine(prompt); };
  return hooks;
}

}  // namespace

WindowHooks& windowHooks() {
  static WindowHooks hooks = defaults();
  return hooks;
}

// Assigns into the same object, so references obtained earlier stay valid.
void resetWindowHooks() { windowHooks() = defaults(); }

}  // namespace zamo::ui
