#include "shell/shell_state.h"

#include "platform/service/journal.h"
#include "platform/service/unit_installer.h"
#include "shell/cleanup.h"
#include "shell/export_hooks.h"
#include "shell/fetch_hooks.h"
#include "shell/import_run_hooks.h"
#include "shell/program_end.h"
#include "shell/schedule.h"
#include "shell/service_restart.h"
#include "shell/shell_hooks.h"
#include "transfer/connector_hooks.h"

namespace zamo {

void resetShellState() {
  resetShellHooks();
  resetImportRunHooks();
  resetExportHooks();
  resetFetchHooks();
  resetConnectorHooks();
  resetProgramEnd();
  resetServiceRestart();
  resetSchedule();
  setCleanupFileRemover(nullptr);
  service::resetServiceManager();
  service::setJournalSink(nullptr);
}

}  // namespace zamo
