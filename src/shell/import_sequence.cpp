#include "shell/import_sequence.h"

#include "erp/ol_login.h"
#include "foundation/settings.h"
#include "shell/import_run.h"
#include "shell/job_running_guard.h"
#include "shell/program_end.h"
#include "shell/status_feedback_rule.h"

namespace zamo {

bool runImportSequence() {
  JobRunningGuard busy;
  if (!gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, false)) return false;
  runImportUnderLogin();
  gbOLLogout(true, false);
  return true;
}

void runImportUnderLogin() {
  // The caller's guard holds the course: the ends of the import and of the status pass leave
  // gbJobRunning set.
  gbImport();
  if (!mainWindowCloseRequested()) runStatusFeedbackRule();
}

}  // namespace zamo
