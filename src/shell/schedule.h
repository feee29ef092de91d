#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace zamo {

// The schedule of the three timed runs: import, export and stock export. A run is due when its
// interval is above 0 (0 or less means manual only), today's day flag allows it and its interval
// has passed since its last start. The last starts are set by InitSchedule and by the scheduler
// loop when it starts a run (so a run is due one interval after its last start, however long that
// run took); the intervals and day flags are read afresh from the settings on every check.

// Last start of the scheduled import, export and stock export (naive wall-clock times).
extern QDateTime gdLastImport;
extern QDateTime gdLastExport;
extern QDateTime gdLastExportStock;

// Recomputes the three last starts and refreshes the next-run displays:
// - each display shows the empty text (manual) for an interval of 0 or less, else the current
//   time;
// - gdLastImport lies so far back that the first scheduled import is due on the loop's first pass;
// - gdLastExport lies on the grid of StarttimeExport + k x RepeatIntervalExport: the first export
//   runs at the start time when that is still ahead today, else at the first grid point that is
//   not in the past (the display shows it). An empty or invalid start time, or an interval of 0
//   or less, makes it due on the first pass like the import;
// - gdLastExportStock the same with StarttimeExportStock and RepeatIntervalExportStock;
// - the seconds of all three are set to 0.
// Each step is independent: a step that raises is skipped and the next one runs.
void InitSchedule();

// The import interval in seconds: RepeatIntervalImport in seconds when the setting ended in "s"
// (gbRepeatIntervalImportSeconds), else in minutes.
std::int64_t importIntervalSeconds();

// Whether a run with that interval (seconds) and last start is due at `now`: never for an
// interval of 0 or less; at once when the last start lies in the future (the clock was set back,
// as at the end of daylight saving); otherwise when `now` is at or after last start + interval.
bool runIsDue(const QDateTime& lastStart, std::int64_t intervalSeconds, const QDateTime& now);

// Whether seven day flags ("0"/"1", Monday first) allow `day`: the flag at the day's position
// converted by the conversion helper. Empty when the flags are not usable: shorter than seven
// characters, or one of the seven is not a truth value.
std::optional<bool> dayFlagsAllow(const QString& flags, const QDate& day);

// The hour and minute of a clock-time setting ("hh:nn", read by the date helper); empty when the
// text is no time. `error` (when given) gets the date helper's error number and description.
std::optional<QTime> clockTimeOf(const QString& text, QString* error = nullptr);

// A setting whose value the loop cannot use gets one "FEHLER:" line and disables its item, not one
// line per pass: the items remember the value they reported, and a changed value (a reloaded
// configuration) is judged afresh.
enum class LoopItem { ImportDays, ExportDays, ExportDaysStock, ServiceRestartTime, CleanupTime, kCount };

// Whether `value` is the value already reported as unusable for the item.
bool isReportedBadValue(LoopItem item, const QString& value);
// Logs `line` (an error line) unless `value` was already reported for the item, and remembers it.
void reportBadValue(LoopItem item, const QString& value, const QString& line);

// Forgets the schedule and the reported values (program start, tests).
void resetSchedule();

}  // namespace zamo
