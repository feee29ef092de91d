#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zamo {

// What the start procedure and the scheduler loop need of pieces that are built on top of them:
// the windows, the service control and the two HTTP servers. Those pieces install real handlers;
// until then every member keeps its default, which suits a program without windows:
// - a display member does nothing;
// - a member that stands for work writes one "FEHLER: ..." line saying that it was not done, so
//   that a run-once start ends with exit status 1 and never counts work as done that did not
//   happen.
// Every member is called on the user-interface thread. A member may raise zamo::Error; the start
// procedure then ends the program through its unexpected-error path.
//
// The window members must keep one rule of the log: the log-list hook that WriteLog calls
// (ui_hooks.h) lets no event run, so that no click or request slips in between a log line and
// the step that wrote it.
struct ShellHooks {
  // --- Work ---

  // Start and stop of the HTTP requester (shell/http/http_requester.h), which lives above this
  // layer (it starts the runs of this layer). The program installs them at its start
  // (http::installHTTPRequester, called by main); until then, as in tests of this layer, bStart
  // writes "FEHLER: ZAMO HTTP-Requester nicht gestartet, kein HTTP-Requester eingebunden" and
  // bStop does nothing, since no requester can be running. bStop may be called while a request of the requester is still being handled
  // further down the stack: it must not delete a server or connection object under its handler.
  std::function<void()> bStart;
  std::function<void()> bStop;
  // The service control's stop event (SIGTERM in service mode). Default: what the service's Stop
  // handler does without a window: sets gbServiceStopping and asks for the main window to close
  // (program_end.h); a run in progress finishes the file in hand and takes no other, as it does
  // when the window closes (programEnding, foundation/run_state.h).
  std::function<void()> ServiceStop;

  // --- Display ---

  // Shows (loads) the main window. Default: what loading it does without a window: sets
  // gbProgramRunning and clears gbServiceStopping. (The real main window, shell/ui, also loads
  // the web interface of shell/http, which lives above this layer.)
  std::function<void()> showMainWindow;
  // Closes the main window; this ends the scheduler loop. May be called again after the window
  // closed. Default: clears gbProgramRunning.
  std::function<void()> closeMainWindow;
  // Shows the log window. Default: nothing.
  std::function<void()> showLogWindow;
  // Fills the log window's configuration fields from the settings. Default: nothing.
  std::function<void()> ShowConfiguration;
  // The next-run displays of the log window: an empty text shows "manuell", a date-time text the
  // moment, any other text (a run's status) itself. Default: nothing.
  std::function<void(const QString&)> ShowNextImportTime;
  std::function<void(const QString&)> ShowNextExportTime;
  std::function<void(const QString&)> ShowNextStockExportTime;
  // The warning and error counts of the last run in the log window. Default: nothing.
  std::function<void(std::int16_t warnings, std::int16_t errors)> showCounts;
  // Opens the configuration editor modally over the main window and returns; the editor keeps
  // gbConfigOpen set while it is open. The windows install it. Default: nothing (without windows
  // there is no editor to open).
  std::function<void()> frmConfigList;
  // Closes the open configuration editor without saving and without asking, as for a stop
  // (program_end.h); nothing when none is open. Default: clears gbConfigOpen (without windows
  // there is no editor to close).
  std::function<void()> closeConfigEditor;
  // Closes every box and dialog that is open modally over the windows, innermost first, each as
  // its Cancel (a question is answered No, a file dialog chooses nothing), and returns at once;
  // the code that opened each one goes on when control gets back to it. The configuration editor
  // is left to closeConfigEditor. Called wherever the program's end is requested (program_end.h),
  // since a box waits in an event loop of its own that would hold the stop until a person
  // answered. Default: nothing (without windows no box is open).
  std::function<void()> closeModalDialogs;
};

// The installed hooks; every member is callable.
ShellHooks& shellHooks();

// Puts the defaults back.
void resetShellHooks();

}  // namespace zamo
