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
  gbImport();
  busy.renew();
  if (!mainWindowCloseRequested()) {
    runStatusFeedbackRule();
    busy.renew();
  }
  gbOLLogout(true, false);
  return true;
}

}  // namespace zamo
