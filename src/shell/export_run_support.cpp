/*
 * Gives the run's source files their shared logging and stop tests; each log line is masked before
 * it is handed to the log writers.
 */
#include "shell/export_run_support.h"

#include "foundation/log.h"
#include "foundation/password_mask.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/function_error.h"

namespace zamo {
namespace {

// Each mask works on the result of the one before, so a line with all three passwords loses all
// three.
QString masked(const QString& line) {
  QString text = maskPassword(line, cfg.XMLHTTPPassword);
  text = maskPassword(text, cfg.DataUpload.FTPPassword);
  return maskPassword(text, cfg.DataUpload.FTPProxyPassword);
}

}  // namespace

void exportLog(const QString& line) { WriteLog(gsLogFile, masked(line)); }

void exportLogUnlisted(const QString& line) { WriteLog(gsLogFile, masked(line), false); }

void exportTrace(const QString& line) { WriteLogExtended(gsLogFile, masked(line)); }

void logExportFunctionError(const std::exception& error) {
  exportLog(QStringLiteral("FEHLER: gbExport-Function-Error:") + functionErrorReason(error));
}

bool exportStopRequested() { return gbStopRequested || gbAbortOnClose; }

bool exportStopCheckpoint() {
  // Events run before the flags are read, so a click handled here already counts at this
  // checkpoint.
  DoEvents();
  return exportStopRequested();
}

}  // namespace zamo
