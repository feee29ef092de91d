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
#include <variant>
#include <vector>

#include "kill_log.h"
#include "kill_steps.h"

namespace zamo::killtest {

// The moments inside a phase where a crash does the harm the test looks for and which no file step
// marks: after an order's document was stored and before the file holding the order was archived
// (in a file of one order, or of several); while an upload folder's archive or files go to the FTP
// server (the upload cache must not record what has not arrived). The writes of files are reached
// by file steps instead. Kills by the log are planned in the first two; the FTP transfers are
// the FTP peer's to time (PeerWindow), and the log only tells when a kill landed in one.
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

// The places whose steps grow with the order files a run finds (kill_job.h names the places): the
// pickup folder's, and those of the order folder, the archive and the ERRORS folders, each once
// for the shop's order files and those of the pickup folder and the FTP server, and once for the
// files the program writes of the shop's answers ("XMLHTTP_*.XML"): a kind of step that both
// made would reach an answer's step only when it happened to be the kind's next, as the answer
// comes last in a run.
inline constexpr const char* kPickupPlace = "pickup";
inline constexpr const char* kOrderFolderPlace = "orders";
inline constexpr const char* kArchivePlace = "archive";
inline constexpr const char* kErrorsPlace = "errors";
inline constexpr const char* kAnswerPlace = "answers";
inline constexpr const char* kAnswerArchivePlace = "answer-archive";
inline constexpr const char* kAnswerErrorsPlace = "answer-errors";

// What decides the fetch's waits, read from the folders before a run starts: files the fetch takes
// from the pickup folder or the FTP server are looked at twice, some seconds apart, before they are
// taken; files that a killed run left in the order folder are looked at twice as well, in a wait
// of their own. What the shop's order export answers is fetched without a wait.
struct RunStart {
  bool fetchFiles = false;
  bool orderFolderFiles = false;

  bool operator==(const RunStart&) const = default;
};

// Where the import puts an order file it is done with: into the archive, or with errors into its
// ERRORS folder; without an archive folder a done file is deleted and one with errors goes into
// ERRORS below the order folder; with an archive folder that lacks ERRORS a file with errors goes
// into the archive itself.
enum class ArchiveLayout { WithErrors, NoArchive, NoErrorsFolder };

// How a run takes orders beside the shop's order export, which every run asks: from the pickup
// folder by copy, or from the FTP server by download; a file taken is deleted at its source, or
// with `rename` renamed with the prefix that marks it as taken. And where it puts them once
// imported.
struct ImportTurn {
  bool ftp = false;
  bool rename = false;
  ArchiveLayout archive = ArchiveLayout::WithErrors;

  bool operator==(const ImportTurn&) const = default;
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
  ImportTurn turn;
  // The order files in the pickup folder and on the FTP server (not renamed as taken), the file
  // the shop's order export gives (1 when it offers orders the ERP does not hold, else 0), the
  // files the import will take (those of the order folder and those the fetch brings) and of
  // those the ones that hold a bad order (the import puts them into ERRORS); of each of the last
  // two, those that are the shop's answers.
  int pickupFiles = 0;
  int remoteFiles = 0;
  int shopFiles = 0;
  int waitingFiles = 0;
  int badFiles = 0;
  int waitingAnswers = 0;
  int badAnswers = 0;
  // The status reports the run owes at least, of delivery, invoice and payment (a payment or a
  // write-off): one for each order the ERP's users took into that state since the run before.
  std::array<int, 3> reportsOwed{};
  // Of the good orders the ERP does not hold yet, those delivered at once (kill_orders.h), whose
  // delivery the run reports through their only document once it stored them.
  int deliveredAtOnce = 0;
  // Whether the upload cache holds records of the CSV files on the FTP server: an upload of one, and
  // a cut one, goes over the record of an earlier version.
  bool filesRecorded = false;

  int pendingOrders() const { return static_cast<int>(orders.size()); }
  // The files the fetch brings into the order folder: the shop's, and those of the pickup folder
  // or the FTP server, as the turn takes them.
  int fetchedFiles() const { return shopFiles + (turn.ftp ? remoteFiles : pickupFiles); }
};

// The moments that only a peer sees, which no file step and no log line marks closely enough: the
// FTP server's uploads of an upload folder's archive and of its files one by one (the upload cache
// records each after the server's answer), its downloads of order files and their deletion or
// rename after the local copy has its name, and the shop's status reports (the flag is recorded
// after its answer) and order requests; among the delivery reports apart, those through an
// order's only document (an order delivered at once), whose flag no report through another
// document of the order can cover; and the upload of a CSV file cut midway, a part of it left on
// the server under its name (the customers' file, whose size the ERP's users change back and forth,
// then goes on having versions of the size recorded before): the upload cache must not go on
// standing for the version before. The peer kills the program at the
// n-th event of the window in a run (counted as the run goes), at its arrival or once answered
// (the FTP server: carried out, killed just before its reply goes out, so that the program cannot
// have acted on it), or for the cut, as it closes the data connection once the file's first piece
// arrived, keeping half of it.
enum class PeerWindow {
  ArchiveUpload,
  FileUpload,
  OrderDownload,
  OrderDelete,
  OrderRename,
  DeliveredReport,
  InvoicedReport,
  PaidReport,
  OrderRequest,
  OnlyDocumentDeliveredReport,
  CutUpload,
};
inline constexpr std::size_t kPeerWindowCount = 11;
enum class PeerMoment { Arrival, Answered, Midway };
inline constexpr std::size_t kPeerMomentCount = 3;

struct PeerWindowKind {
  const char* name;     // "FTP upload of an archive"
  bool shop;            // the scripted shop's, else the FTP server's
  const char* command;  // the FTP command; nullptr for the shop's
  const char* pattern;  // of the base name the FTP command names, or of the request's path
  std::size_t phase;    // the phase of the run its events come in
  // The moment whose kill shows a fault first: where the program acts on the peer's answer (an
  // upload or report recorded, a remote file given up for its local copy), the moment before it
  // (the arrival) shows a record made too early; a remote file deleted or renamed before its local
  // copy has its name shows once the peer answered. A cut upload has its one moment, midway.
  PeerMoment first;
};
inline constexpr PeerWindowKind kPeerWindows[kPeerWindowCount] = {
    {"FTP upload of an archive", false, "STOR", "daten.zip", phaseIndex("upload"), PeerMoment::Arrival},
    {"FTP upload of a file", false, "STOR", "*.csv", phaseIndex("upload"), PeerMoment::Arrival},
    {"FTP download of an order file", false, "RETR", "*.xml", phaseIndex("fetch"), PeerMoment::Answered},
    {"FTP deletion of an order file", false, "DELE", "*.xml", phaseIndex("fetch"), PeerMoment::Answered},
    {"FTP rename of an order file", false, "RNTO", "*.xml", phaseIndex("fetch"), PeerMoment::Answered},
    {"shop's delivery report", true, nullptr, "/status?pass=delivered*", phaseIndex("status sweep"), PeerMoment::Arrival},
    {"shop's invoice report", true, nullptr, "/status?pass=invoiced*", phaseIndex("status sweep"), PeerMoment::Arrival},
    {"shop's payment report", true, nullptr, "/status?pass=paid*", phaseIndex("status sweep"), PeerMoment::Arrival},
    {"shop's order request", true, nullptr, "/orders?*", phaseIndex("fetch"), PeerMoment::Answered},
    {"shop's delivery report through an order's only document", true, nullptr, "/status?pass=delivered*&Belegart=VSS*",
     phaseIndex("status sweep"), PeerMoment::Arrival},
    {"FTP upload of a file cut", false, "STOR", "*.csv", phaseIndex("upload"), PeerMoment::Midway},
};
constexpr const PeerWindowKind& peerWindow(PeerWindow window) { return kPeerWindows[static_cast<std::size_t>(window)]; }
// "at its arrival", "once answered", "midway".
const char* peerMomentText(PeerMoment moment);
// The moments of the window: its first, and the other of arrival and answered for a window that
// has both.
QList<PeerMoment> peerMoments(PeerWindow window);

// The windows an FTP command with its argument (a path), or a request's path with its query, is an
// event of (a delivery report through an order's only document is a delivery report too); none
// for another.
QList<PeerWindow> ftpWindowsOf(const QString& command, const QString& argument);
QList<PeerWindow> shopWindowsOf(const QString& path);

// How many events a run has in each peer window.
using PeerEvents = std::array<int, kPeerWindowCount>;

// A kill at a file step: the run is killed as it is about to make the `count`-th step of `key`
// (kill_steps.h), of `expected` such steps the runs measured let expect.
struct StepKill {
  StepKey key;
  int count = 1;
  int expected = 1;
};

// A kill by a peer: at the `count`-th event of the window in the run, of `expected` the runs
// measured let expect, at that moment.
struct PeerKill {
  PeerWindow window = PeerWindow::OrderRequest;
  PeerMoment moment = PeerMoment::Arrival;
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
// `phase` is the phase such a step came in before. By a peer (`peer` set): the peer kills it, and
// `phase` is the window's.
struct KillMoment {
  std::size_t phase = 0;
  int step = 0;
  Window window = Window::None;
  int occurrence = 0;
  qint64 afterMs = 0;
  qint64 spanMs = -1;  // the expected length of the phase, step or window it was drawn in; -1: not drawn so
  std::optional<StepKill> fileStep;
  std::optional<PeerKill> peer;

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
// files it finds (the pickup folder's removals to those in the pickup folder in a turn that copies
// and deletes, its renames in one that copies and renames; the order folder's new files to those
// the fetch brings, its removals to all that wait, the archive's to all that wait where there is
// an archive folder, the ERRORS folders' to the waiting files that hold a bad order where there is
// one); in the other places, as many as that run made. A run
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

// How many events of each peer window a run has, as StepCounts keeps the file steps: from runs
// that went all through the window's phase, the fewer of what the last two such runs that had any
// give; the FTP server's downloads in proportion to the order files on it in a turn that downloads,
// its deletions in one that deletes and its renames in one that renames (none in another turn).
// A window is planned only once a run showed one of its events. A kind of status report is
// expected as often as the run owes it at least (RunOutlook::reportsOwed): how many a run makes
// swings with the ERP's users' work, and a kill planned beyond its last report never lands; a
// delivery report through an order's only document as often as the run stores orders delivered at
// once (RunOutlook::deliveredAtOnce); a cut upload of a file only where the upload cache records
// earlier versions (RunOutlook::filesRecorded).
class PeerCounts {
 public:
  void observe(const PeerEvents& events, std::optional<std::size_t> killedIn, const RunOutlook& outlook);
  int expected(PeerWindow window, const RunOutlook& outlook) const;

 private:
  struct Figure {
    int count = 0;
    int files = -1;
  };
  static int filesFor(PeerWindow window, const RunOutlook& outlook);

  std::array<QList<Figure>, kPeerWindowCount> m_figures;
};

// Places the kills of the runs. Three of four turns go to a file step or a peer's window: the kind
// of step or the window with the fewest kills landed so far (and of those the one the runs so far
// were least often expected to reach, as a window that only one turn of the intake brings, so that
// it takes the turns that bring it, a missed one again; then the one with the fewest turns, then in
// an order the seed shuffles), so that a plan of kills() >= fullRound() reaches every kind of step
// in every place and every peer window once before any twice; its step or event is a drawn one of
// those the run is expected to make. A kind of step
// that only a later run showed (a killed run's leftover removed, a namesake kept) counts as one
// kill more: it follows those the unkilled runs showed. A window's kill comes at the moment of it with
// fewer kills landed, its first moment (PeerWindowKind) on a tie, so that its moments take turns.
// A kind or window the run is not expected to reach gives its turn to the next, and when there is
// none, the turn goes to the log. The fourth turn goes to the moments no file step and no peer
// marks, by the log and phase by phase, not by time: a run spends most of its time waiting in few
// phases, and kills drawn over its time would seldom reach the short ones. Those turns go by turns
// to the order loop, the status sweep and the other phases (start, fetch, import's end, stock
// export, end), each group's phases in an order the seed shuffles; the export and ZIP stages,
// whose every moment a file step marks, and the upload stage, whose transfers the FTP peer times,
// get no kill by the log. In the order loop the turns go
// first to the window after a drawn order's document stored in a file of one order, then in a file
// of several, then to a drawn order's begin, counted from the moment that order began, so every
// order of a run is as likely to be hit. A moment is a drawn part of the phase's, step's or
// window's expected length, counted from the log line that opens it, so the machine's speed does
// not move it elsewhere. A phase, step or window expected shorter than kShortestSpanMs, or not
// known for the run, gives its turn to the next.
class KillPlanner {
 public:
  KillPlanner(const PhaseTimes& times, const StepCounts& steps, std::uint64_t seed,
              const PeerCounts& peers = PeerCounts());

  // The moment of the next kill, in a run like `outlook`.
  KillMoment next(const RunOutlook& outlook);
  // Whether the kill planned last landed where it was planned (a file step: the program killed
  // itself at it; a peer's window: the peer killed it there; neither does when the run made fewer
  // such steps or events).
  void landed(const KillMoment& planned, bool landed);

  // How many kills give each kind of step seen so far and each peer window one turn, the log's
  // turns between them.
  int fullRound() const;
  // The kills landed at each kind of step and at each moment of each peer window, and the kills
  // at file steps or peer events planned that did not land (the run made fewer than planned).
  const QMap<StepKey, int>& stepKills() const { return m_landed; }
  int peerKills(PeerWindow window, PeerMoment moment) const;
  int stepsMissed() const { return m_missed; }
  int peerEventsMissed() const { return m_peerMissed; }

  PhaseTimes& times() { return m_times; }
  StepCounts& steps() { return m_steps; }
  PeerCounts& peers() { return m_peers; }

 private:
  struct Turn {
    std::size_t phase;
    Window window;
  };
  // A kind of file step or a peer window: what a turn of three of four is given to.
  using Target = std::variant<StepKey, PeerWindow>;
  // The moment of the turn in such a run; spanMs -1 when it cannot be placed there.
  KillMoment place(const Turn& turn, const RunOutlook& outlook);
  std::optional<KillMoment> nextTarget(const RunOutlook& outlook);
  KillMoment nextByLog(const RunOutlook& outlook);
  int expected(const Target& target, const RunOutlook& outlook) const;
  // Its kills landed, one more for a kind of step the unkilled runs did not show.
  int landedAt(const Target& target) const;
  int turnsOf(const Target& target) const;

  PhaseTimes m_times;
  StepCounts m_steps;
  PeerCounts m_peers;
  std::mt19937_64 m_random;
  // The order loop, the status sweep and the other phases.
  std::array<std::vector<Turn>, 3> m_groups;
  std::array<std::size_t, 3> m_turns{};
  std::size_t m_nextGroup = 0;
  int m_turn = 0;          // the turns planned so far
  QList<Target> m_order;   // the kinds of step and the windows in the order the seed shuffled, new kinds after
  QList<StepKey> m_measured;     // the kinds the unkilled runs showed
  QMap<Target, int> m_expectedIn;  // how many turns found a run expected to reach it
  QMap<StepKey, int> m_landed;
  QMap<StepKey, int> m_stepTurns;
  std::array<std::array<int, kPeerMomentCount>, kPeerWindowCount> m_peerLanded{};  // by window and moment
  std::array<int, kPeerWindowCount> m_peerTurns{};
  int m_missed = 0;
  int m_peerMissed = 0;
};

}  // namespace zamo::killtest
