#pragma once

#include <QString>
#include <exception>

// Pieces of the export run (export_run.h) that its files share; not for other callers.

namespace zamo {

// Every line of the export run and its upload stage goes through these three, so that no password
// of the run's accounts reaches a log: XMLHTTPPassword and the FTPPassword and FTPProxyPassword of
// [DataUpload] are masked wherever they stand (foundation/password_mask.h).
void exportLog(const QString& line);          // shown in the log list
void exportLogUnlisted(const QString& line);  // log file and run log only
void exportTrace(const QString& line);        // extended log only

// Logs a statement of the run that raised: "FEHLER: gbExport-Function-Error:" + number + "-" +
// description.
void logExportFunctionError(const std::exception& error);

// Runs one statement of the run; when it raises, the error is logged (logExportFunctionError) and
// the run goes on with the next statement.
template <typename Statement>
void exportStatement(Statement&& statement) {
  try {
    statement();
  } catch (const std::exception& error) {
    logExportFunctionError(error);
  }
}

// The value of a call that is one statement of the run; `fallback` when it raised (logged).
template <typename Result, typename Call>
Result exportValue(Result fallback, Call&& call) {
  try {
    return call();
  } catch (const std::exception& error) {
    logExportFunctionError(error);
  }
  return fallback;
}

// Whether the run is to stop: STOP was pressed (gbStopRequested), or the program is to end
// (gbAbortOnClose), which an export run obeys like STOP so that closing never waits for a whole
// upload. Reads the flags only.
bool exportStopRequested();

// A stop checkpoint: lets pending events run (a click on STOP, a close request), then
// exportStopRequested().
bool exportStopCheckpoint();

}  // namespace zamo
