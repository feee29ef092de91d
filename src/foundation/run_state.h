#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zamo {

// Program-wide state that the foundation reads or writes. It lives as long as the program and is
// touched from the one user-interface thread only.

// Full path of the configuration file; every read and write of the configuration uses it. Set by
// gbInitConfiguration, later changed only by the configuration editor.
extern QString gsINIFile;
// Full path of the current log file, passed to every WriteLog call; empty until the start
// procedure names the first log file.
extern QString gsLogFile;
// The moment the current log file name was made (gsLogFileName).
extern QDateTime gdLogFileDate;
// Full path of the error file (the program's folder and "ZAMO.ERR"), set by gbInitConfiguration.
extern QString gsErrorFile;
// The log lines of the current run, each behind CR LF. The log only appends; the runs empty it.
extern QString gsRunLog;
// Error and warning lines since the last reset (the log never resets them); they stop at 32767.
extern std::int16_t gnErrorCount;
extern std::int16_t gnWarningCount;
// An error line was logged since the last reset; the log mail of option 1 goes out only then.
extern bool gbErrorSinceMail;

// Run as a service ("/Service" on the command line): no message boxes.
extern bool gbServiceMode;
// Run once and end ("/runonce" on the command line): no message boxes either.
extern bool gbRunOnce;
// Set while the main window is loaded; the log list gets rows only then.
extern bool gbProgramRunning;

// The run flags that the windows, the scheduler loop, the service control and the runs share; each
// is read only at the points its readers name, between the steps of a run (one thread, no locks).
// An import run, an export run or a status feedback pass is in progress: no second run starts.
// The runs and the passes set it at their start and end their hold at every end (endJobRunning);
// a starter holds it over a run's whole course (holdRunCourse), so that it stays set from the
// starter's login to its logout and the window updates after the run.
extern bool gbJobRunning;
// STOP was pressed; the runs clear it when they start and test it between their stages.
extern bool gbStopRequested;
// The main window is closing during a run: the import run leaves its file loops at the next file.
// Never cleared while the program lives.
extern bool gbAbortOnClose;
// The configuration editor is open: the scheduler loop starts nothing.
extern bool gbConfigOpen;
// The service control asked the service to stop: the windows let the program end.
extern bool gbServiceStopping;

// The program is to end: its main window closes (gbAbortOnClose: a person's Yes, SIGTERM or
// SIGINT outside service mode) or the service stops (gbServiceStopping). A run in progress
// finishes the file in hand and takes no other.
bool programEnding();

// A stop of the run in progress: STOP (gbStopRequested) or programEnding(). The order intake looks
// at it in its waits and before each file, and fetches nothing once it is set.
bool runStopRequested();

// A run's whole course, as the starters of a run hold it (the scheduler loop, the buttons, the
// HTTP servers, every import with its status feedback pass): from before its login, through the
// run and the status feedback pass that follows an import, to after its logout and the window
// updates at its end. The window updates and the waits let pending events run, and with them
// web requests, clicks and queued commands; a run they started there would share the course's
// ERP login and could log it out under the run in hand. So while a course is held gbJobRunning
// stays set, also where the runs and the passes inside it end their own hold, and every starter
// that tests the flag refuses or waits.
//
// holdRunCourse sets gbJobRunning; holds nest. The first hold, taken while no run is in progress,
// begins a run for the sweeps of leftovers (beginLeftoverSweeps, folder_files.h): every starter
// of a run goes through it (a run-once start's import sequence begins its one run). releaseRunCourse
// ends one hold and clears gbJobRunning when it was the last, as the very last step of the course.
// A release without a hold does nothing. Use them through JobRunningGuard
// (shell/job_running_guard.h).
void holdRunCourse();
void releaseRunCourse();

// The end of a run's or a status feedback pass's own hold on gbJobRunning, at each of its ends
// and after everything the end shows or logs: clears the flag unless a course is held, in which
// case the holder clears it when the course has ended.
void endJobRunning();

// Puts every piece of program-wide foundation state back to its state at program start: the run
// state above (no course held), the settings (cfg), the window hooks, the program-folder
// override, the loaded replace patterns, the upload file table, the order payment data of the
// mask and the files written whole (folder_files.h). For tests.
void resetFoundationState();

}  // namespace zamo
