#pragma once

#include <QString>
#include <functional>

class QUrl;

namespace zamo::ui {

// What the windows need of pieces built elsewhere (the product configurator) and of the desktop (opening a file or an address, asking for a line of text).
// Every member is callable and is called on the user-interface thread from a window's handler.
// - A member that stands for work writes one "FEHLER: ... nicht verfügbar" line (shown in the log
//   list) and reports that nothing was done.
// - A desktop member does its work through Qt; tests replace it to see what would be opened or to
//   give an answer.
struct WindowHooks {
  // --- Work ---

  // Loads and initialises the product configurator module; true when it is ready. With logIt it
  // logs its outcome. Default: false without a line, as for a module that is missing.
  std::function<bool(bool logIt)> PKInit;
  // The configurator's test run for the current order line, with neither document nor position;
  // true when it succeeded. Default: "FEHLER: Produktkonfigurator nicht verfügbar", false.
  std::function<bool()> PKConfigureArticle;
  // Runs the configurator's development environment until it is closed. Default: "FEHLER:
  // Produktkonfigurator-Entwicklung nicht verfügbar".
  std::function<void()> PKDevelop;

  // --- Desktop ---

  // Opens a local file or a web address with the desktop's handler for it (started with an
  // argument list, never through a shell); true when it was handed over. Default:
  // QDesktopServices::openUrl.
  std::function<bool(const QUrl& url)> openUrl;
  // Asks for a line of free text under the program's title; the empty text when cancelled or
  // where no person can answer (service or run-once mode, no display). Default: an input dialog.
  std::function<QString(const QString& prompt)> askText;
};

// The installed hooks; every member is callable.
WindowHooks& windowHooks();

// Puts the defaults back.
void resetWindowHooks();

}  // namespace zamo::ui
