#pragma once

#include "foundation/run_state.h"

namespace zamo {

// Holds gbJobRunning for a whole sequence of steps around a run (login, run, status pass, logout):
// events run during the login's retries and the logout, and no second run may start from them in
// between. The runs themselves clear the flag at their ends, so the sequence renews it after each.
// The flag is clear again when the guard goes.
class JobRunningGuard {
 public:
  JobRunningGuard() { gbJobRunning = true; }
  ~JobRunningGuard() { gbJobRunning = false; }
  JobRunningGuard(const JobRunningGuard&) = delete;
  JobRunningGuard& operator=(const JobRunningGuard&) = delete;

  void renew() { gbJobRunning = true; }
};

}  // namespace zamo
