#pragma once

#include <QString>
#include <functional>

namespace zamo {

enum class MessageKind { Information, Warning, Critical };

// The ways in which code below the windows reaches them. The shell installs real handlers when its
// windows exist; until then every hook does nothing, so tests and headless runs need no widgets.
// A hook is called on the user-interface thread and may let window messages run.
struct UiHooks {
  // Adds a row to the log list (text: the time; first sub-item: the message), redraws the list and
  // scrolls it to its last row.
  std::function<void(const QString& time, const QString& message)> addLogRow;
  // Removes every row of the log list.
  std::function<void()> clearLogList;
  // Refreshes the clock in the status bar.
  std::function<void()> showClock;
  // A message box under the program's title with an OK button; returns when it is closed.
  std::function<void(const QString& text, MessageKind kind)> showMessage;
  // A yes/no question under the program's title. Where no person can answer (no windows, service
  // or run-once mode) the hook returns headlessAnswer at once: the caller passes the answer that
  // starts nothing and changes nothing.
  std::function<bool(const QString& question, bool headlessAnswer)> askYesNo;
  // Whether a loaded window of the program has this name (compared ignoring letter case).
  std::function<bool(const QString& windowName)> isWindowLoaded;
};

// The installed hooks; every member is callable (no-op defaults).
UiHooks& uiHooks();

// Puts the no-op defaults back.
void resetUiHooks();

}  // namespace zamo
