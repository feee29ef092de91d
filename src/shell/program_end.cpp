/*
 * Records a request to end the program and carries it out later: requestMainWindowClose sets the
 * flag, and closeMainWindowWhenIdle, called repeatedly, closes the window once gbJobRunning is
 * clear.
 */
#include "shell/program_end.h"

#include "foundation/run_state.h"
#include "shell/shell_hooks.h"

namespace zamo {
namespace {

bool g_closeRequested = false;
bool g_closed = false;

}  // namespace

void requestProgramEnd() {
  if (gbServiceMode) {
    shellHooks().ServiceStop();
    return;
  }
  gbAbortOnClose = true;
  requestMainWindowClose();
}

void requestMainWindowClose() {
  g_closeRequested = true;
  shellHooks().closeModalDialogs();
}

bool mainWindowCloseRequested() { return g_closeRequested; }

bool closeMainWindowWhenIdle() {
  if (!g_closeRequested) return false;
  if (g_closed) return true;
  if (gbJobRunning) return false;
  // Set before the hook runs, so a nested or later call cannot close the window twice.
  g_closed = true;
  shellHooks().closeMainWindow();
  return true;
}

void closeConfigEditorWhenStopping() {
  if (g_closeRequested && gbConfigOpen) shellHooks().closeConfigEditor();
}

void resetProgramEnd() {
  g_closeRequested = false;
  g_closed = false;
}

}  // namespace zamo
