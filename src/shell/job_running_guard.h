#pragma once

#include "foundation/run_state.h"

namespace zamo {

// Holds a run's whole course (holdRunCourse, foundation/run_state.h) for as long as it lives:
// gbJobRunning is set from its construction, stays set where the runs and the status feedback
// passes inside the course end their own hold, and is cleared when the last guard goes. A starter
// takes it after its test of gbJobRunning and keeps it until after its logout and the window
// updates at the course's end, so that no event dispatched meanwhile (a web request, a click, a
// queued command) starts a second run. Guards nest.
class JobRunningGuard {
 public:
  JobRunningGuard() { holdRunCourse(); }
  ~JobRunningGuard() { releaseRunCourse(); }
  JobRunningGuard(const JobRunningGuard&) = delete;
  JobRunningGuard& operator=(const JobRunningGuard&) = delete;
};

}  // namespace zamo
