#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "kill_log.h"
#include "kill_steps.h"

namespace zamo::killtest {

// The moments inside a phase where a crash does the harm the test looks for and which no file step
// marks: after an order's document was stored and before the file holding the order was archived
// (in a file of one order, or of several); while an upload folder's archive or files go to the FTP
// server (the upload cache must not record what has not arrived). The writes of files are reached
// by file steps instead.
enum class Window { None, StoredInFileOfOne, StoredInFileOfSeveral, FtpArchive, FtpFiles };
inline constexpr std::size_t kWindowCount = 5;

// The window of a transfer of that kind.
constexpr Window transferWindow(Transfer kind) {
  return kind == Transfer::Archive ? Window::FtpArchive : Window::FtpFiles;
}

// A phase measured shorter than this gets no kill by the log: the log is read about every
// millisecond and a kill takes about as long to land, so a kill drawn in it lands in the next
// phase (the import's end and the stock export often take 0 to 2 ms). The same holds for the
// window after a stored document.
inline constexpr qint64 kShortestSpanMs = 3;

// The places whose steps grow with the order files a run finds (kill_job.h names the places).
inline constexpr const char* kPickupPlace = "pickup";
inline constexpr const char* kOrderFolderPlace = "orders";
inline constexpr const char* kArchivePlace = "archive";
inline constexpr const char* kErrorsPlace = "errors";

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
  // A good order the ERP does not hold yet (a bad one's document is never stored): how many orders
  // its file holds, and how many of them come after it.
  struct WaitingOrder {
    int fileOrders = 1;
    int after = 0;
  };
  // In the order the run imports them: its files by name, each one's orders in their order. Each
  // one's document is stored in that order (a good order is never left out), so the n-th of them
  // is the n-th document the run stores.
  std::vector<WaitingOrder> orders;
  RunStart start;
  // The order files in the pickup folder, and in the pickup and the order folder together, and of
  // those the ones that hold a bad order (the import puts them into ERRORS).
  int pickupFiles = 0;
  int waitingFiles = 0;
  int badFiles = 0;

  int pendingOrders() const { return static_cast<int>(orders.size()); }
};

// A kill at a file step: the run is killed as it is about to make the `count`-th step of `key`
// (kill_steps.h), of `expected` such steps the runs measured let expect.
struct StepKill {
  StepKey key;
  int count = 1;
  int expected = 1;
};

// When the test kills a run. By the log: `afterMs` after the log shows the phase `phase` begun, or
// in a phase with steps, after it shows the step `step` begun (counted from 0; the first step is
// counted from the phase's begin, which it closely follows). The start begins with the program, so
// a kill in it is a plain moment after the start. A kill in a window is counted from the window's
// begin instead: the log line of the run's `occurrence`-th document stored (from 0), or the trace
// that begins the run's first FTP transfer of the window's kind. A moment drawn
// in a phase is kept to it: where the log shows the run past the phase first, or past the window,
// the kill comes at once, so that a phase or window shorter than expected moves the kill to what
// follows at once, not past the run's end.
// At a file step (`fileStep` set): the program kills itself as it is about to make that step, and
// `phase` is the phase such a step came in before.
struct KillMoment {
  std::size_t phase = 0;
  int step = 0;
  Window window = Window::None;
  int occurrence = 0;
  qint64 afterMs = 0;
  qint64 spanMs = -1;  // the expected length of the phase, step or window it was drawn in; -1: not drawn so
  std::optional<StepKill> fileStep;

  // Drawn in its phase, so kept to it (a moment after the start is not).
  bool drawnInPhase() const { return spanMs >= 0; }
};

// How long a run spends in each phase, from the moments its phases began (a phase passed over
// between two looks at the log lasts 0 ms). A phase with steps is kept as the length of its first
// step and of each further one: the first order of a run takes far longer than the next ones. The
// fetch is kept for each kind of run start (RunStart): one wait or two of some seconds, or none,
// make it. Beside them: how long a file stays unarchived after its last document was stored. The
// first figures come from an unkilled run; each later run replaces those it went all through, so
// that they follow the machine's load and the work that grows with the runs (the status sweep of
// the first run has nothing to report). A file's stay unarchived is the mean of the run's files; an
// FTP transfer's length that of the run's first of its kind.
class PhaseTimes {
 public:
  // The moments of an unkilled run, its whole length and how it started. The phases it went
  // through are those a run goes through.
  PhaseTimes(const PhaseMoments& moments, qint64 runMs, const RunStart& start);

  // Takes the lengths of what a later run went all through: the phases followed by another, and
  // with `endMs` (the moment the run ended, -1 for a killed one) the last one too; its order files
  // archived.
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
  // How long an FTP transfer of that kind is expected to last; -1 before a run ended one.
  qint64 transferMs(Transfer kind) const { return m_transferMs[static_cast<std::size_t>(kind)]; }

 private:
  std::array<bool, kPhaseCount> m_passed{};
  std::array<qint64, kPhaseCount> m_lengthMs{};       // in a phase with steps, its first step's
  std::array<qint64, kPhaseCount> m_furtherStepMs{};  // in a phase with steps
  std::array<qint64, 4> m_fetchMs{-1, -1, -1, -1};    // by RunStart
  qint64 m_archivedAfterMs = -1;                      // from a file's last document stored to its archiving
  std::array<qint64, kTransferCount> m_transferMs{-1, -1};
};

// A file step of a run as its trace and its log show it: the step, and the phase it came in.
struct RunStep {
  TracedStep traced;
  std::size_t phase = 0;
};

// How many steps of each kind (kill_steps.h) a run makes in each place, and in which phases. A
// kind's figures come from the runs that went all through its steps: runs that ended, and runs
// killed in a phase after the last one its steps came in. In the places of the order files a figure
// is kept with the files its run found, and a run is expected to make steps in proportion to the
// files it finds (the pickup folder's steps and the order folder's copies to those in the pickup
// folder, the order folder's removals and the archive's to all that wait, the ERRORS folder's to
// the waiting files that hold a bad order); in the other places, as many as that run made. A run
// is expected to make the fewer of what the last two such runs that made any give: how many a run
// makes varies with its work (a run that finds orders a killed run left saves its configuration
// more often; the upload copies only what changed), and a kill planned beyond a run's last step of
// its kind never lands. A kind is known, and planned, only once a step of it changed a file: a call
// that failed counts for the numbering, which the step library keeps, but reaches nothing.
class StepCounts {
 public:
  // Takes the steps of a run in their order; `killedIn` the phase it was killed in, none for a run
  // that ended; `outlook` what it found waiting.
  void observe(const QList<RunStep>& steps, std::optional<std::size_t> killedIn, const RunOutlook& outlook);

  // The kinds of step seen so far, in the order first seen.
  const QList<StepKey>& keys() const { return m_keys; }
  // How many steps of the kind a run like `outlook` is expected to make; 0 for a kind not seen.
  int expected(const StepKey& key, const RunOutlook& outlook) const;
  // The phase the `count`-th step of the kind came in (from 1), in the latest run that went all
  // through them.
  std::size_t phaseOf(const StepKey& key, int count) const;

 private:
  struct Figure {
    int count = 0;
    int files = -1;  // the files its run found, for a kind whose steps go with them
  };
  struct Known {
    QList<Figure> figures;       // the last two, the latest last
    QList<std::size_t> phases;   // of each step, in the latest
    std::size_t lastPhase = 0;   // the latest phase a step of the kind came in, in any run
  };
  // The files a run finds that the kind's steps go with; -1 for a kind whose do not.
  static int filesFor(const StepKey& key, const RunOutlook& outlook);

  QMap<StepKey, Known> m_known;
  QList<StepKey> m_keys;
};

// Places the kills of the runs. Three of four turns go to a file step, the kind of step with the
// fewest kills landed so far (and of those the one with the fewest turns, in an order the seed
// shuffles), so that a plan of kills() >= fullRound() reaches every kind of step in every place
// once before any twice; its step is a drawn one of the steps the run is expected to make. A kind
// of step the run is not expected to make gives its turn to the next, and when there is none, the
// turn goes to the log. The fourth turn goes to the moments no file step marks, by the log and
// phase by phase, not by time: a run spends most of its time waiting in few phases, and kills drawn
// over its time would seldom reach the short ones. Those turns go by turns to the order loop, the
// status sweep, the other phases (start, fetch, import's end, stock export, end), each group's
// phases in an order the seed shuffles, and the upload stage's FTP transfers (an upload folder's
// archive and its files, the one with the fewest kills landed in it first, the archive on a tie); the export and ZIP stages, whose every moment a file step marks, and
// the upload stage outside its transfers get no kill by the log. In the order loop the turns go
// first to the window after a drawn order's document stored in a file of one order, then in a file
// of several, then to a drawn order's begin, counted from the moment that order began, so every
// order of a run is as likely to be hit. A moment is a drawn part of the phase's, step's or
// window's expected length, counted from the log line that opens it, so the machine's speed does
// not move it elsewhere. A phase, step or window expected shorter than kShortestSpanMs, or not
// known for the run, gives its turn to the next.
class KillPlanner {
 public:
  KillPlanner(const PhaseTimes& times, const StepCounts& steps, std::uint64_t seed);

  // The moment of the next kill, in a run like `outlook`.
  KillMoment next(const RunOutlook& outlook);
  // Whether the kill planned last landed where it was planned (a file step: the program killed
  // itself at it; it does not when the run made fewer such steps), and the window it landed in.
  void landed(const KillMoment& planned, bool landed, Window in = Window::None);

  // How many kills give each kind of step seen so far one turn, the log's turns between them.
  int fullRound() const;
  // The kills landed at each kind of step, and the file steps planned that did not land (the run
  // made fewer steps of the kind than planned).
  const QMap<StepKey, int>& stepKills() const { return m_landed; }
  int stepsMissed() const { return m_missed; }

  PhaseTimes& times() { return m_times; }
  StepCounts& steps() { return m_steps; }

 private:
  struct Turn {
    std::size_t phase;
    Window window;
  };
  // The moment of the turn in such a run; spanMs -1 when it cannot be placed there.
  KillMoment place(const Turn& turn, const RunOutlook& outlook);
  std::optional<KillMoment> nextFileStep(const RunOutlook& outlook);
  KillMoment nextByLog(const RunOutlook& outlook);

  PhaseTimes m_times;
  StepCounts m_steps;
  std::mt19937_64 m_random;
  // The order loop, the status sweep, the other phases and the FTP transfers.
  static constexpr std::size_t kTransferGroup = 3;
  std::array<std::vector<Turn>, 4> m_groups;
  std::array<std::size_t, 4> m_turns{};
  QMap<Window, int> m_windowKills;  // the kills that landed in each window
  std::size_t m_nextGroup = 0;
  int m_turn = 0;                 // the turns planned so far
  QList<StepKey> m_stepOrder;     // the kinds of step in the order the seed shuffled, new ones after
  QMap<StepKey, int> m_landed;
  QMap<StepKey, int> m_stepTurns;
  int m_missed = 0;
};

}  // namespace zamo::killtest
