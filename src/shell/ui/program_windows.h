#pragma once

#include <QStringList>
#include <memory>

#include "foundation/ui_hooks.h"
#include "shell/shell_hooks.h"

namespace zamo::ui {

class frmMDIZAMO;

// Chooses the window platform before the application object exists. In service and run-once mode
// (startModeOf the command line, without the program's name) and where there is no display (no
// DISPLAY or WAYLAND_DISPLAY, and no platform chosen through QT_QPA_PLATFORM) it selects the
// "offscreen" platform: the windows exist but nobody sees them, and no box waits for an answer.
void selectWindowPlatform(const QStringList& arguments);

// The program's windows and their connection to the layers below, for the lifetime of the
// object, which must lie within that of the QApplication. Creating it makes the main window with
// the log window (not yet loaded or shown) and installs the display members of ShellHooks
// (showMainWindow loads the main window, closeMainWindow closes it without asking, the log window
// displays, frmConfigList opens the configuration editor over the main window,
// closeConfigEditor closes it without saving and closeModalDialogs closes every box open over
// the windows as its Cancel) and every member
// of UiHooks (log list, clock, boxes over the main window; the web interface's window
// "frmHTTPService" counts as loaded while it listens, the HTTP requester's "frmHTTPRequester"
// while it runs; a window name it does not know is asked of the hook installed before).
// Destroying it puts the hooks back as they were,
// unloads the web interface and deletes the windows.
class ProgramWindows {
 public:
  ProgramWindows();
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  frmMDIZAMO& mainWindow() { return *m_main; }

 private:
  bool isWindowLoaded(const QString& name) const;

  std::unique_ptr<frmMDIZAMO> m_main;
  ShellHooks m_previousShellHooks;
  UiHooks m_previousUiHooks;
};

}  // namespace zamo::ui
