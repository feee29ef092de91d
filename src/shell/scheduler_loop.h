#pragma once

#include <QDate>
#include <QDateTime>

namespace zamo {

// The scheduler loop: the only driver of timed work (scheduled imports, exports and stock
// exports, the daily clean-up, the new log file after midnight, the service's daily restart). It
// runs on the user-interface thread and lets events run at least three times per pass; a run it
// starts runs to its end inside the pass, so its own runs never overlap.

// What the loop carries from pass to pass.
struct SchedulerLoopState {
  QDateTime nextCleanup;     // the clean-up is called when this moment has come
  bool mailPending = false;  // a scheduled run ended since the last log mail
  QDate lastServiceRestart;  // the service restarts at most once a day
};

// The loop preparation: traces "Logout" and logs out (not forced: without PermanentLogin each run
// logs in for itself), traces "Datum und Zeit initialisieren" and runs InitSchedule, traces
// "HTTP-Requester prüfen" and starts the HTTP requester with HTTPRequesterAutostart (else stops
// it). The clean-up is next due one minute from now.
SchedulerLoopState prepareSchedulerLoop();

// One pass, in this order: let events run and pause 100 ms (deferred deletions run here, at the
// top level only); refresh the clock, waiting while the configuration editor is open; while no
// run is in progress, the service restart (service mode with ServiceRestartTime: once a day in
// that minute, unless the log file began in that very minute, as it does for the instance the
// restart started; the program then ends, service_restart.h) and, unless the restart came, the
// new log file after midnight; the counter reset; the scheduled import (login, import,
// status feedback rule, logout), export and stock export, each when due and while the program
// runs, and each holding its run's course (job_running_guard.h) up to its counts and next-run
// display, so that no event those let run starts a run inside it; the log mails; the clean-up
// once a minute. A requested close (program_end.h) closes the main window as soon as no run is
// in progress, and no scheduled run starts after it.
//
// A setting the pass cannot use (day flags shorter than seven characters or holding no truth
// value, a ServiceRestartTime that is no clock time) logs one "FEHLER:" line and disables its
// item until the value changes; the program goes on.
void runSchedulerPass(SchedulerLoopState& state);

// Passes until gbProgramRunning is cleared (the main window closed); at least one pass.
void runSchedulerLoop(SchedulerLoopState& state);

}  // namespace zamo
