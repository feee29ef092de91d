#pragma once

namespace zamo {

// One import as every starter runs it (the scheduler loop, run-once mode, the import button, the
// HTTP servers): log in (not forced; under PermanentLogin only a dash line), the import run
// (gbImport, import_run.h), the status feedback rule (status_feedback_rule.h), log out (not
// forced, with logging). When the login fails nothing else happens and the result is false; the
// login has logged why. When the program was asked to end during the import (program_end.h), the
// status feedback pass is left out: the program ends without starting another run. True when the
// login succeeded. Errors of the status pass reach the caller.
//
// The sequence holds the run's course (JobRunningGuard) from before the login to after the
// logout: gbJobRunning stays set where the import and the status pass end their own hold, since
// events run during the login's retries, the runs' displays, the pass and the logout, and no
// second run may start from them inside this one's login. The caller starts the sequence only
// while gbJobRunning is clear; unless the caller holds a course of its own (for the window
// updates after the sequence), the flag is clear again when the sequence returns.
bool runImportSequence();

// The middle of that sequence, for a starter that holds an ERP login of its own (a request of the
// HTTP requester, which logs in before and out after its function): the import run and, unless the
// program was asked to end, the status feedback rule; no login, no logout. The caller holds the
// course around it (JobRunningGuard), so gbJobRunning is still set when this returns.
void runImportUnderLogin();

}  // namespace zamo
