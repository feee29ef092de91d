#pragma once

#include <QString>
#include <functional>

class QUrl;

namespace zamo::ui {

// What the windows need of the desktop (opening a file or an address, asking for a line of
// text). Every member is callable and is called on the user-interface thread from a window's
// handler; it does its work through Qt, and tests replace it to see what would be opened or to
// give an answer.
struct WindowHooks {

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
