#include "shell/ui/window_hooks.h"

#include <QDesktopServices>
#include <QUrl>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "shell/ui/dialogs.h"

namespace zamo::ui {
namespace {

void unavailable(const char* what) { logNotAvailable(QString::fromUtf8(what)); }

WindowHooks defaults() {
  WindowHooks hooks;
  hooks.PKInit = [](bool) { return false; };
  hooks.PKConfigureArticle = [] {
    unavailable("Produktkonfigurator");
    return false;
  };
  hooks.PKDevelop = [] { unavailable("Produktkonfigurator-Entwicklung"); };
  hooks.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  hooks.askText = [](const QString& prompt) { return askLine(prompt); };
  return hooks;
}

}  // namespace

WindowHooks& windowHooks() {
  static WindowHooks hooks = defaults();
  return hooks;
}

void resetWindowHooks() { windowHooks() = defaults(); }

}  // namespace zamo::ui
