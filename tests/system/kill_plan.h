#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "kill_log.h"

namespace zamo::killtest {

// The moments inside a phase where a crash does the harm the test looks for: after an order's
// document was stored and before the file holding the order was archived (in a file of one order,
// or of several), and while an export file is written.
enum class Window { None, StoredInFileOfOne, StoredInFileOfSeveral, ExportFileWritten };
inline constexpr std::size_t kWindowCount = 4;

// A phase measured shorter than this gets no kill: the log is read about every millisecond and a
// kill takes about as long to land, so a kill drawn in it lands in the next phase (the import's end
// and the stock export often take 0 to 2 ms). The same holds for the window after a stored document;
// a write's kill comes when the export folder shows its file, however short the write.
inline constexpr qint64 kShortestSpanMs = 3;

// What decides the fetch's waits, read from the folders before a run starts: files in the pickup
// folder are looked at twice, some seconds apart, before they are taken; files that a killed run
// left in the order folder are looked at twice as well, in a wait of their own.
struct RunStart {
  bool pickupFiles = false;
  bool orderFolderFiles = false;

  bool operator==(const RunStart&) const = default;
};

// What the test knows of a run before starting it.
struct RunOutlook {
  // An order the ERP does not hold yet: how many orders its file holds, and how many of them come
  // after it.
  struct WaitingOrder {
    int fileOrders = 1;
    int after = 0;
  };
  // In the order the run imports them: its files by name, each one's orders in their order. Each
  // one's document is stored in that order (a good order is never left out), so the n-th of them
  // is the n-th document the run stores.
  std::vector<WaitingOrder> orders;
  RunStart start;

  int pendingOrders() const { return static_cast<int>(orders.size()); }
};

// When the test kills a run: `afterMs` after the log shows the phase `phase` begun, or in a phase
// with steps, after it shows the step `step` begun (counted from 0; the first step is counted from
// the phase's begin, which it closely follows). The start begins with the program, so a kill in it
// is a plain moment after the start. A kill in a window is counted from the window's begin instead:
// the log line of the run's `occurrence`-th document stored (from 0), or of the begin of the
// export's `occurrence`-th file write; a kill in that write comes no earlier than the export folder
// shows the file being written (it is opened some ms after the log line), and with `afterMs` 0 at
// that sight. A moment drawn in a phase is kept to it: where the log shows the run past the phase
// first, or past the window, the kill comes at once, so that a phase or window shorter than
// expected moves the kill to what follows at once, not past the run's end.
struct KillMoment {
  std::size_t phase = 0;
  int step = 0;
  Window window = Window::None;
  int occurrence = 0;
  QString file;  // while an export file is written: its name, as the runs measured showed it
  qint64 afterMs = 0;
  qint64 spanMs = -1;  // the expected length of the phase, step or window it was drawn in; -1: not drawn so

  // Drawn in its phase, so kept to it (a moment after the start is not).
  bool drawnInPhase() const { return spanMs >= 0; }
};

// How long a run spends in each phase, from the moments its phases began (a phase passed over
// between two looks at the log lasts 0 ms). A phase with steps is kept as the length of its first
// step and of each further one: the first order of a run takes far longer than the next ones. The
// fetch is kept for each kind of run start (RunStart): one wait or two of some seconds, or none,
// make it. Beside them: how long a file stays unarchived after its last document was stored, and
// how long each export file's write takes. The first figures come from an unkilled run; each later
// run replaces those it went all through, so that they follow the machine's load and the work that
// grows with the runs (the status sweep of the first run has nothing to report). A file's stay
// unarchived is the mean of the run's files; an export file's write, a few ms long and varying by
// half from run to run, the shorter of its last two.
class PhaseTimes {
 public:
  // The moments of an unkilled run, its whole length and how it started. The phases it went
  // through are those a run goes through.
  PhaseTimes(const PhaseMoments& moments, qint64 runMs, const RunStart& start);

  // Takes the lengths of what a later run went all through: the phases followed by another, and
  // with `endMs` (the moment the run ended, -1 for a killed one) the last one too; its order files
  // archived; its export files written.
  void observe(const PhaseMoments& moments, qint64 endMs, const RunStart& start);

  // Whether a run that finds `pendingOrders` orders goes through the phase: the measured run went
  // through it, and for the order loop and the import's summary, orders wait.
  bool passes(std::size_t phase, int pendingOrders) const;
  // How long the phase is expected to last in such a run, in ms (a step per order); 0 for a phase
  // it does not go through, -1 for a fetch after a start no run has shown yet.
  qint64 lengthMs(std::size_t phase, int pendingOrders, const RunStart& start) const;
  // How long a step of a phase is expected to last: the first, or each further one.
  qint64 stepMs(std::size_t phase, int step) const { return step == 0 ? m_lengthMs[phase] : m_furtherStepMs[phase]; }
  // How long an order's file is expected to stay unarchived after its document was stored, with
  // `after` orders after it in the file (each a further step of the order loop); -1 before a run
  // archived a file.
  qint64 storedWindowMs(int after) const;
  // How long writing the export's `file`-th file (from 0) is expected to take; -1 where unknown.
  qint64 writeMs(int file) const;
  // How many of the export's files a run was seen writing, and the name of the `file`-th.
  int exportFiles() const { return static_cast<int>(m_writeMs.size()); }
  QString exportFile(int file) const { return file >= 0 && file < exportFiles() ? m_writeFiles[file] : QString(); }

 private:
  std::array<bool, kPhaseCount> m_passed{};
  std::array<qint64, kPhaseCount> m_lengthMs{};       // in a phase with steps, its first step's
  std::array<qint64, kPhaseCount> m_furtherStepMs{};  // in a phase with steps
  std::array<qint64, 4> m_fetchMs{-1, -1, -1, -1};    // by RunStart
  qint64 m_archivedAfterMs = -1;                      // from a file's last document stored to its archiving
  std::vector<qint64> m_writeMs;                      // by the export's file: the shorter of the last two
  std::vector<qint64> m_lastWriteMs;                  // by the export's file: the last one
  std::vector<QString> m_writeFiles;                  // by the export's file: its name
};

// Places the kills of the runs phase by phase, not by time: a run spends most of its time waiting
// in few phases, and kills drawn over its time would seldom reach the short ones where a crash can
// do harm. The order loop gets a third of the kills, the stages after the import (status sweep,
// export, ZIP, upload) another third, the other phases the rest. A kill's group comes by turns and
// its phase by turns within the group, in an order the seed shuffles, so even a few kills cover the
// groups. Its moment is a drawn part of the phase's expected length, counted from the moment the
// log shows the phase begun, so the machine's speed does not move it into another phase; in the
// order loop a drawn order's, counted from the moment that order began, so every order of a run
// is as likely to be hit, and a slower or faster loop keeps the kill among its orders.
//
// The windows where a crash does harm come first in their group's turns, so that the suite's few
// kills reach them: the order loop's turns go to the window after a drawn order's document stored in
// a file of one order, then in a file of several, then to a drawn order's begin; the turns of the
// stages after the import begin with the write of an export file (the files by turns, in the order
// written), followed by the four stages in the shuffled order. A window's moment is a drawn part of
// its expected length, counted from the log line that opens it; a write's is the moment the export
// folder shows its file being written: the file is opened some ms after its log line and filled at
// its end, and a write of a few ms can take half as long as the last ones, so a drawn moment would
// often come after it. A phase, step or window expected shorter than kShortestSpanMs (a write: not
// seen yet), or not known for the run, gives its turn to the next.
class KillPlanner {
 public:
  KillPlanner(const PhaseTimes& times, std::uint64_t seed);

  // The moment of the next kill, in a run like `outlook`. Draws only what that run goes through; a
  // group without it gives its turn to the next.
  KillMoment next(const RunOutlook& outlook);
  PhaseTimes& times() { return m_times; }

 private:
  struct Turn {
    std::size_t phase;
    Window window;
  };
  // The moment of the turn in such a run; spanMs -1 when it cannot be placed there.
  KillMoment place(const Turn& turn, const RunOutlook& outlook);

  PhaseTimes m_times;
  std::mt19937_64 m_random;
  std::array<std::vector<Turn>, 3> m_groups;
  std::array<std::size_t, 3> m_turns{};
  std::size_t m_nextGroup = 0;
  int m_nextWrite = 0;
};

}  // namespace zamo::killtest
