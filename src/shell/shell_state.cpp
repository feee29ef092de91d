/*
 * Resets the shell by calling each module's own reset, or its setter with nullptr where one is
 * used; new program-wide shell state needs its call added here.
 */
#include "shell/shell_state.h"

#include "platform/service/journal.h"
#include "platform/service/unit_installer.h"
#include "shell/cleanup.h"
#include "shell/import_run_hooks.h"
#include "shell/program_end.h"
#include "shell/schedule.h"
#include "shell/service_restart.h"
#include "shell/shell_hooks.h"

namespace zamo {

void resetShellState() {
  resetShellHooks();
  resetImportRunHooks();
  resetProgramEnd();
  resetServiceRestart();
  resetSchedule();
  setCleanupFileRemover(nullptr);
  service::resetServiceManager();
  service::setJournalSink(nullptr);
}

}  // namespace zamo
