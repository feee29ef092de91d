#include "shell/scheduler_loop.h"

#include <QCoreApplication>
#include <QEvent>

#include "erp/ol_login.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/log_configuration.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/values/date_text.h"
#include "shell/cleanup.h"
#include "shell/export_run.h"
#include "shell/import_sequence.h"
#include "shell/job_running_guard.h"
#include "shell/program_end.h"
#include "shell/schedule.h"
#include "shell/service_restart.h"
#include "shell/shell_hooks.h"
#include "transfer/mail.h"

namespace zamo {
namespace {

constexpr int kPassPauseMs = 100;
constexpr int kClockPauseMs = 1;
constexpr int kCleanupEverySeconds = 60;

void trace(const QString& line) { WriteLogExtended(gsLogFile, line); }

QDateTime now() { return clock().now(); }

void letEventsRun() {
  DoEvents();
  closeMainWindowWhenIdle();
}

// Whether today's day flag allows the item; unusable flags are reported once and allow nothing.
bool dayAllows(LoopItem item, const char* key, const QString& flags) {
  if (isReportedBadValue(item, flags)) return false;
  const std::optional<bool> allowed = dayFlagsAllow(flags, now().date());
  if (!allowed) {
    reportBadValue(item, flags,
                   QStringLiteral("FEHLER: ") + QString::fromLatin1(key) + QStringLiteral(" '") + flags +
                       QStringLiteral("' ungültig (sieben Zeichen 0 oder 1 erwartet), zeitgesteuerter Lauf "
                                      "deaktiviert"));
    return false;
  }
  return *allowed;
}

// The restart time of the service, or empty when the service does not restart itself (not in
// service mode, no ServiceRestartTime, or one that was reported as unusable).
std::optional<QTime> serviceRestartTime() {
  const QString setting = cfg.ServiceRestartTime;
  if (!gbServiceMode || setting.isEmpty() || isReportedBadValue(LoopItem::ServiceRestartTime, setting)) {
    return std::nullopt;
  }
  QString error;
  const std::optional<QTime> at = clockTimeOf(setting, &error);
  if (!at) {
    reportBadValue(LoopItem::ServiceRestartTime, setting,
                   QStringLiteral("FEHLER: ServiceRestartTime '") + setting +
                       QStringLiteral("' ist keine Uhrzeit, Dienst-Neustart deaktiviert: ") + error);
  }
  return at;
}

// True when the restart was asked for in this pass.
bool restartServiceWhenDue(const QTime& at, SchedulerLoopState& state) {
  const QDateTime current = now();
  if (current.time().hour() != at.hour() || current.time().minute() != at.minute()) return false;
  // The instance that the restart started has its log begun in this very minute. Date, hour and
  // minute all count: the log that changed at 00:00 must not suppress a restart at 03:00.
  if (gdLogFileDate.date() == current.date() && gdLogFileDate.time().hour() == current.time().hour() &&
      gdLogFileDate.time().minute() == current.time().minute()) {
    return false;
  }
  if (state.lastServiceRestart == current.date()) return false;
  state.lastServiceRestart = current.date();
  ServiceRestart();
  // No scheduled run starts in the rest of this pass: the program ends now.
  closeMainWindowWhenIdle();
  return true;
}

void changeLogFileAfterMidnight() {
  const QDateTime current = now();
  if (current.time().hour() != 0 || gdLogFileDate.date().day() == current.date().day()) return;
  trace(QStringLiteral("LOG-File-Wechsel ..."));
  ClearLogList();
  gsLogFile = gsLogFileName();
  shellHooks().ShowConfiguration();
  WriteLog(gsLogFile, QStringLiteral("LOG-File-Wechsel: Neues LOG-File wurde initialisiert"));
  LogConfiguration();
}

void showCounts() { shellHooks().showCounts(gnWarningCount, gnErrorCount); }

void scheduledImport(SchedulerLoopState& state) {
  const std::int64_t interval = importIntervalSeconds();
  if (interval <= 0 || !dayAllows(LoopItem::ImportDays, "ImportDays", cfg.ImportDays)) return;
  if (!runIsDue(gdLastImport, interval, now()) || !gbProgramRunning) return;
  trace(QStringLiteral("Import-Zeit erreicht"));
  gdLastImport = now();
  trace(QStringLiteral("Aktuelle Uhrzeit:") + formatDateText(now()) + QStringLiteral(" / Startzeit Import:") +
        formatDateText(gdLastImport));
  // The course ends after the displays, which let events run.
  JobRunningGuard course;
  runImportSequence();
  showCounts();
  shellHooks().ShowNextImportTime(formatDateText(gdLastImport.addSecs(interval)));
  state.mailPending = true;
}

void scheduledExport(SchedulerLoopState& state, bool stock) {
  const std::int64_t interval = std::int64_t{stock ? cfg.RepeatIntervalExportStock : cfg.RepeatIntervalExport} * 60;
  if (interval <= 0) return;
  const bool allowed = stock ? dayAllows(LoopItem::ExportDaysStock, "ExportDaysStock", cfg.ExportDaysStock)
                             : dayAllows(LoopItem::ExportDays, "ExportDays", cfg.ExportDays);
  if (!allowed) return;
  QDateTime& last = stock ? gdLastExportStock : gdLastExport;
  if (!runIsDue(last, interval, now()) || !gbProgramRunning) return;
  trace(stock ? QStringLiteral("Lager-Export-Zeit erreicht") : QStringLiteral("Export-Zeit erreicht"));
  last = now();
  trace(QStringLiteral("Aktuelle Uhrzeit:") + formatDateText(now()) +
        (stock ? QStringLiteral(" / Startzeit ExportStock:") : QStringLiteral(" / Startzeit Export:")) +
        formatDateText(last));
  JobRunningGuard course;
  gbExport(stock);
  showCounts();
  const QString next = formatDateText(last.addSecs(interval));
  if (stock) {
    shellHooks().ShowNextStockExportTime(next);
  } else {
    shellHooks().ShowNextExportTime(next);
  }
  state.mailPending = true;
}

void sendPendingMail(SchedulerLoopState& state, bool traced) {
  if (!state.mailPending) return;
  if (traced) trace(QStringLiteral("Send LOGFile"));
  SendLogEMail(gsLogFile);
  state.mailPending = false;
}

}  // namespace

SchedulerLoopState prepareSchedulerLoop() {
  trace(QStringLiteral("Logout"));
  gbOLLogout(true, false);
  trace(QStringLiteral("Datum und Zeit initialisieren"));
  InitSchedule();
  trace(QStringLiteral("HTTP-Requester prüfen"));
  if (cfg.HTTPRequesterAutostart) {
    shellHooks().bStart();
  } else {
    shellHooks().bStop();
  }
  SchedulerLoopState state;
  state.nextCleanup = now().addSecs(kCleanupEverySeconds);
  return state;
}

void runSchedulerPass(SchedulerLoopState& state) {
  letEventsRun();
  // Objects released with deleteLater go here, outside every handler that may still use them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  oConvertHelper.pause(kPassPauseMs);

  do {
    uiHooks().showClock();
    oConvertHelper.pause(kClockPauseMs);
    letEventsRun();
    closeConfigEditorWhenStopping();
  } while (gbConfigOpen);
  uiHooks().showClock();

  if (!gbJobRunning) {
    const std::optional<QTime> restartAt = serviceRestartTime();
    // A service that restarts at its time still starts a new log file after midnight.
    if (!(restartAt && restartServiceWhenDue(*restartAt, state))) changeLogFileAfterMidnight();
  }

  if (!gbJobRunning && gbErrorSinceMail) {
    gbErrorSinceMail = false;
    gnErrorCount = 0;
    gnWarningCount = 0;
  }

  scheduledImport(state);
  letEventsRun();
  scheduledExport(state, false);
  sendPendingMail(state, false);
  letEventsRun();
  scheduledExport(state, true);

  const QDateTime current = now();
  // A due moment more than a minute ahead means the clock was set back since it was set.
  if (state.nextCleanup <= current || state.nextCleanup > current.addSecs(kCleanupEverySeconds)) {
    gbCleanup();
    state.nextCleanup = now().addSecs(kCleanupEverySeconds);
  }
  sendPendingMail(state, true);
}

void runSchedulerLoop(SchedulerLoopState& state) {
  do {
    runSchedulerPass(state);
  } while (gbProgramRunning);
}

}  // namespace zamo
