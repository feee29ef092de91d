/*
 * Keeps the run flags and log counters as plain globals and guards the job flag with a count of
 * nested holds. Taking a hold sets the flag, and neither a run's own end nor an inner release
 * clears it while a hold remains. The stop queries only combine flags, so a request takes effect
 * when a run next asks.
 */
#include "foundation/run_state.h"

#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/program_info.h"
#include "foundation/replace_patterns.h"
#include "foundation/run_guard.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "foundation/upload_files.h"

namespace zamo {

QString gsINIFile;
QString gsLogFile;
QDateTime gdLogFileDate;
QString gsErrorFile;
QString gsRunLog;
std::int16_t gnErrorCount = 0;
std::int16_t gnWarningCount = 0;
bool gbErrorSinceMail = false;
bool gbServiceMode = false;
bool gbRunOnce = false;
bool gbProgramRunning = false;
bool gbJobRunning = false;
bool gbStopRequested = false;
bool gbAbortOnClose = false;
bool gbConfigOpen = false;
bool gbServiceStopping = false;

namespace {

// Number of course holds not yet released; the check in releaseRunCourse keeps it from going below
// 0.
int g_runCourseHolds = 0;

}  // namespace

bool programEnding() { return gbAbortOnClose || gbServiceStopping; }

bool runStopRequested() { return gbStopRequested || programEnding(); }

void holdRunCourse() {
  // A course that begins with no run in progress is a run of its own: the leftovers of runs killed
  // since the last one (beside this program, or before its start) go at its first writes.
  if (g_runCourseHolds == 0 && !gbJobRunning) beginLeftoverSweeps();
  ++g_runCourseHolds;
  gbJobRunning = true;
}

void releaseRunCourse() {
  if (g_runCourseHolds == 0) return;
  // With two nested holds the first release leaves 1 and the flag set; the second reaches 0 and
  // clears it.
  if (--g_runCourseHolds == 0) gbJobRunning = false;
}

void endJobRunning() {
  if (g_runCourseHolds == 0) gbJobRunning = false;
}

void resetFoundationState() {
  gsINIFile.clear();
  gsLogFile.clear();
  gdLogFileDate = QDateTime();
  gsErrorFile.clear();
  gsRunLog.clear();
  gnErrorCount = 0;
  gnWarningCount = 0;
  gbErrorSinceMail = false;
  gbServiceMode = false;
  gbRunOnce = false;
  gbProgramRunning = false;
  gbJobRunning = false;
  gbStopRequested = false;
  gbAbortOnClose = false;
  gbConfigOpen = false;
  gbServiceStopping = false;
  g_runCourseHolds = 0;
  cfg = Settings{};
  // Lives outside Settings, so the fresh cfg above does not reset it.
  gbRepeatIntervalImportSeconds = false;
  resetUiHooks();
  setProgramFolderOverride(QString());
  resetReplacePatterns();
  resetUploadFiles();
  resetRunGuard();
  setOrderPaymentData({});
  resetLogReports();
  forgetFilesWritten();
}

}  // namespace zamo
