#include "shell/import_sequence.h"

#include "erp/ol_login.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/import_run.h"
#include "shell/program_end.h"
#include "shell/status_feedback_rule.h"

namespace zamo {
namespace {

// Holds gbJobRunning for the whole sequence; each run clears it at its own end.
class SequenceBusy {
 public:
  SequenceBusy() { gbJobRunning = true; }
  ~SequenceBusy() { gbJobRunning = false; }
  SequenceBusy(const SequenceBusy&) = delete;
  SequenceBusy& operator=(const SequenceBusy&) = delete;

  void renew() { gbJobRunning = true; }
};

}  // namespace

bool runImportSequence() {
  SequenceBusy busy;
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
