#include "shell/shell_state.h"

#include "shell/cleanup.h"
#include "shell/program_end.h"
#include "shell/schedule.h"
#include "shell/shell_hooks.h"

namespace zamo {

void resetShellState() {
  resetShellHooks();
  resetProgramEnd();
  resetSchedule();
  setCleanupFileRemover(nullptr);
}

}  // namespace zamo
