#include "shell/import_sequence.h"

#include "erp/ol_login.h"
#include "foundation/settings.h"
#include "shell/program_end.h"
#include "shell/shell_hooks.h"
#include "shell/status_feedback_rule.h"

namespace zamo {

bool runImportSequence() {
  if (!gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, false)) return false;
  shellHooks().gbImport();
  if (!mainWindowCloseRequested()) runStatusFeedbackRule();
  gbOLLogout(true, false);
  return true;
}

}  // namespace zamo
