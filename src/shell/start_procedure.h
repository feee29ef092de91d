#pragma once

#include <QStringList>

#include "platform/service/systemd_unit.h"

namespace zamo {

// How the program ended, as its exit status.
enum class ExitStatus {
  Ran = 0,            // ran; in run-once mode without an error line
  RanWithErrors = 1,  // run-once mode only: at least one error line was logged, or a log line
                      // could not be written (standard error says so)
  DidNotRun = 2,      // the configuration, the run guard, the ERP login or a database update
                      // script stopped the start, or an unexpected error ended the program
  // Service mode: the program ended cleanly because a restart was asked for (service_restart.h);
  // the service's unit starts it again on this status.
  RestartService = service::kRestartExitStatus,
};

// The program: the start procedure, then run-once mode or the scheduler loop. `arguments` is the
// command line without the program's name: the configuration file's path, optionally followed by
// "/Service" or "/runonce" (configuration.h). The single argument "--help" (or "-h") prints
// usageText() on standard output and ends with Ran, without reading any file.
//
// The start: load the configuration (ends at once when that fails; the reason is in the error
// file), name the log file, register with the run guard (ends at once when it refuses), show the
// main and log windows, log the start lines and the configuration summary with a "WARNUNG:" line
// for each section of the file that the program does not read (unknownSections), write the
// service's start to the journal in service mode, log in to the ERP (forced), run the database
// update scripts, fill the configuration fields. A failed login is retried every minute in
// service mode (the configuration read anew each time); interactively the question
// "Konfiguration starten?" offers the configuration editor, and No (the answer where no person
// can answer) ends the program. A failing cache-table script is written to the error file; the
// program logs out and ends.
//
// Run-once mode (never with service mode) sets PermanentLogin for the rest of the process, runs
// one import with its status feedback pass, one export, one stock export, mails the log, logs out
// and ends: Ran, or RanWithErrors when any error line was logged since the start or a log line
// could not be written (a line on standard error tells the count and the file). Otherwise the
// scheduler loop runs until the main window closes; then the program logs out and ends with Ran,
// or with RestartService when a restart of the service was requested. In service mode the end is
// written to the journal as well.
//
// Every start that ends with DidNotRun writes its reason to the error file (and so to standard
// error): the loader's lines (with the sections it does not read, most often a misspelt one), the
// run guard's refusal, the failed login with the last error line it logged (a missing database
// file, a refused password; for a database the ERP does not know, the catalogue file that lacks
// it or is missing), a failed update script, a stop, an unexpected error. A stop while the
// configuration editor is open (waiting for a mended login, or in the scheduler loop) closes the
// editor without saving (program_end.h) and ends as any stop.
//
// Every end after the run guard accepted the start unregisters the instance again. An error that
// reaches this level (zamo::Error or another exception) shows "Programm-Fehler:" + number + "-" +
// description outside service mode, writes "Programmfehler:" + number + "-" + description with
// code -1 to the error file, and ends the program in order (DidNotRun). A stop requested through
// program_end.h before the runs began ends the start in order with DidNotRun.
ExitStatus Main(const QStringList& arguments);

// How to call the program: its arguments, the folder of ZAMO.INI and of ZAMO.ERR, and the exit
// statuses.
QString usageText();

}  // namespace zamo
