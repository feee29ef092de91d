/*
 * Works out when the timed runs count as last started and whether the next one is due, and reads
 * the day flags and clock times that limit them. InitSchedule sets the three last starts from the
 * settings, and runIsDue compares such a start and an interval with the current time. Unusable
 * setting values are remembered per LoopItem, so that passes repeated with the same value log it
 * once.
 */
#include "shell/schedule.h"

#include <array>
#include <functional>

#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/date_to_minute.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"
#include "shell/shell_hooks.h"

namespace zamo {

QDateTime gdLastImport;
QDateTime gdLastExport;
QDateTime gdLastExportStock;

namespace {

constexpr int kDayFlags = 7;

// The optional keeps "nothing reported yet" apart from a reported empty text.
std::array<std::optional<QString>, static_cast<std::size_t>(LoopItem::kCount)> g_reportedBadValues;

// Far enough back for any interval a person would configure to have passed.
QDateTime longAgo() { return makeDateTime(QDate(1900, 1, 1)); }

QString displayOf(std::int32_t interval, const QDateTime& now) {
  return interval > 0 ? formatDateText(now) : QString();
}

// The last start on the grid of a start time, or longAgo() when the grid cannot be built.
QDateTime gridLastStart(const QString& starttime, std::int32_t intervalMinutes,
                        const std::function<void(const QString&)>& display) {
  // The interval check also protects the loop below, which would never end with a step of 0.
  if (intervalMinutes <= 0 || starttime.isEmpty() || !oDateHelper.isDate(Variant(starttime))) return longAgo();
  const QTime at = oDateHelper.toDate(Variant(starttime)).time();
  const QDateTime now = clock().now();
  // Widened before multiplying, as a large 32-bit minute count would overflow when turned into
  // seconds.
  const std::int64_t step = std::int64_t{intervalMinutes} * 60;
  QDateTime last = makeDateTime(now.date(), QTime(at.hour(), at.minute()));
  if (last >= now) last = last.addSecs(-step);
  // Start 08:00, interval 60, now 10:15: the steps reach 10:00, and 11:00 is displayed. At exactly
  // 11:00 the strict comparison still stops at 10:00, so the run of 11:00 is due and not skipped.
  while (last.addSecs(step) < now) {
    DoEvents();
    last = last.addSecs(step);
  }
  display(formatDateText(last.addSecs(step)));
  return last;
}

void independentStep(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error&) {
    // Each step of the schedule set-up stands alone; a failing one leaves its value as it was.
  }
}

}  // namespace

// The order matters: the displays first get the current time, then gridLastStart overwrites the
// two export displays when it finds a grid. If a step raises Error before its assignment, the
// earlier last start stays; other exceptions pass through.
void InitSchedule() {
  const QDateTime now = clock().now();
  ShellHooks& hooks = shellHooks();
  independentStep([&] { hooks.ShowNextImportTime(displayOf(cfg.RepeatIntervalImport, now)); });
  independentStep([&] { hooks.ShowNextExportTime(displayOf(cfg.RepeatIntervalExport, now)); });
  independentStep([&] { hooks.ShowNextStockExportTime(displayOf(cfg.RepeatIntervalExportStock, now)); });
  independentStep([] { gdLastImport = longAgo(); });
  independentStep([&] {
    gdLastExport = gridLastStart(cfg.StarttimeExport, cfg.RepeatIntervalExport, hooks.ShowNextExportTime);
  });
  independentStep([&] {
    gdLastExportStock =
        gridLastStart(cfg.StarttimeExportStock, cfg.RepeatIntervalExportStock, hooks.ShowNextStockExportTime);
  });
  independentStep([] { gdLastImport = gdDateToMinute(gdLastImport); });
  independentStep([] { gdLastExport = gdDateToMinute(gdLastExport); });
  independentStep([] { gdLastExportStock = gdDateToMinute(gdLastExportStock); });
}

std::int64_t importIntervalSeconds() {
  return std::int64_t{cfg.RepeatIntervalImport} * (gbRepeatIntervalImportSeconds ? 1 : 60);
}

bool runIsDue(const QDateTime& lastStart, std::int64_t intervalSeconds, const QDateTime& now) {
  if (intervalSeconds <= 0) return false;
  if (lastStart > now) return true;
  // With a last start of 10:00 and 600 seconds, 10:09:59 is too early and 10:10:00 is due.
  return now >= lastStart.addSecs(intervalSeconds);
}

std::optional<bool> dayFlagsAllow(const QString& flags, const QDate& day) {
  if (flags.size() < kDayFlags) return std::nullopt;
  bool allowed = false;
  // All seven flags are converted even after the day's own is found, so one bad flag makes the
  // setting unusable on every day. "1111100" gives false for a Saturday, position 6; characters
  // after the seventh are ignored.
  for (int position = 1; position <= kDayFlags; ++position) {
    try {
      const bool flag = oConvertHelper.toBool(Variant(flags.mid(position - 1, 1)));
      if (position == day.dayOfWeek()) allowed = flag;
    } catch (const Error&) {
      return std::nullopt;
    }
  }
  return allowed;
}

std::optional<QTime> clockTimeOf(const QString& text, QString* error) {
  try {
    const QTime time = oDateHelper.toDate(Variant(text)).time();
    // Seconds are dropped, so "04:30:45" would count as 04:30.
    return QTime(time.hour(), time.minute());
  } catch (const Error& e) {
    if (error) *error = QStringLiteral("%1-%2").arg(e.number()).arg(e.description());
    return std::nullopt;
  }
}

bool isReportedBadValue(LoopItem item, const QString& value) {
  const auto& reported = g_reportedBadValues[static_cast<std::size_t>(item)];
  return reported && *reported == value;
}

void reportBadValue(LoopItem item, const QString& value, const QString& line) {
  if (isReportedBadValue(item, value)) return;
  // Only the latest value is kept per item: a bad value that returns after a different bad one is
  // logged again.
  g_reportedBadValues[static_cast<std::size_t>(item)] = value;
  WriteLog(gsLogFile, line);
}

void resetSchedule() {
  gdLastImport = QDateTime();
  gdLastExport = QDateTime();
  gdLastExportStock = QDateTime();
  g_reportedBadValues = {};
}

}  // namespace zamo
