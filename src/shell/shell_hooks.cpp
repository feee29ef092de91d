/*
 * Keeps the one program-wide table of shell callbacks, filled on first use with defaults that work
 * without windows. showMainWindow and closeMainWindow then just set and clear gbProgramRunning,
 * the flag that keeps the scheduler loop going.
 */
#include "shell/shell_hooks.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "shell/program_end.h"

namespace zamo {
namespace {

ShellHooks defaults() {
  ShellHooks hooks;
  hooks.bStart = [] {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: ZAMO HTTP-Requester nicht gestartet, kein HTTP-Requester eingebunden"));
  };
  hooks.bStop = [] {};
  hooks.ServiceStop = [] {
    // Set first, so whatever the close request runs already sees the stop.
    gbServiceStopping = true;
    requestMainWindowClose();
  };

  hooks.showMainWindow = [] {
    gbProgramRunning = true;
    gbServiceStopping = false;
  };
  hooks.closeMainWindow = [] { gbProgramRunning = false; };
  hooks.showLogWindow = [] {};
  hooks.ShowConfiguration = [] {};
  hooks.ShowNextImportTime = [](const QString&) {};
  hooks.ShowNextExportTime = [](const QString&) {};
  hooks.ShowNextStockExportTime = [](const QString&) {};
  hooks.showCounts = [](std::int16_t, std::int16_t) {};
  hooks.frmConfigList = [] {};
  hooks.closeConfigEditor = [] { gbConfigOpen = false; };
  hooks.closeModalDialogs = [] {};
  return hooks;
}

}  // namespace

ShellHooks& shellHooks() {
  static ShellHooks hooks = defaults();
  return hooks;
}

// Assigns into the same object, so references obtained earlier stay valid.
void resetShellHooks() { shellHooks() = defaults(); }

}  // namespace zamo
