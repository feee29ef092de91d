// The kill test: the real program, run again and again in run-once mode on a growing set of orders
// and killed with SIGKILL, then run to its end. The orders come by every intake a shop can
// configure: order files in a pickup folder and on the shop's FTP server, and the shop's order
// export, asked by HTTP for the orders above the last one imported. Each run does the whole job:
// it fetches the orders (from the shop's order export every run, and by turns copying the pickup
// folder's files or downloading the FTP server's, each deleting the file it took or renaming it as
// taken) and imports them (by turns of their own into the archive and its ERRORS folder, without an
// archive folder, or into an archive without ERRORS), reports delivery, invoice and payment states
// to the shop, exports the customers, the order states and the catalogue (marking documents and
// counting articles' exports), zips the export files and uploads them to the FTP server (an
// archive of the XML files, the CSV files one by one) and copies them into an upload folder, the
// upload cache recording what it sent. It runs with a temporary folder of the job's own and without
// XDG_RUNTIME_DIR, as a service or a timer starts it, beside a person's files (Job::personFiles);
// the count of running instances a killed run leaves is the next start's to recognise. Every
// second run finds the configuration's name a symbolic link into a folder of its own. The orders
// in order files (a marketplace's, say) carry transaction ids far above the shop's own; every
// fifth order names a delivering document type, so that its only document reports its delivery.
// Between two runs the ERP's users deliver, invoice and pay some orders, or close one by hand, and
// correct a customer's e-mail address, so that the customers' file changes its size every run.
// After every run, before the next starts, no file under an export file's final name may be half
// written in the export folder or the upload folder, nor in the ZIP archives or the uploaded copy,
// no output once seen under its final name may be gone unless the run's log names it removed by
// the program's rule, the configuration must hold all it was given, its link must still be a link
// to its target, which after a whole run holds the run's count of running instances and as
// LastOrderID the last of the shop's orders the run stored, every order offered must be in the ERP at
// most once and otherwise still offered or waiting whole in the order folder, every order file (the
// shop's, and those the program wrote of the shop's answer) where it was offered, in the order
// folder or where the import puts it, whole, no temporary file of the program's or runtime folder
// may be left that the run should have removed, each of the person's files must be as it was, no
// upload may be recorded that did not arrive whole, no file on the FTP server may be another than
// the version its record names (a transfer cut short), no mark that no file under its final name
// stands for and no status flag without a report of its order the shop accepted before it (the
// last run writes every file anew, so only this look finds one that a killed run left).
// Afterwards every good order must be in the ERP exactly once and no bad one, its file archived
// whole, every export file whole, and no status recorded as sent that the shop did not accept.
//
//   zamo_kill_test --program PATH [--kills N] [--orders N] [--seed N]
//                  [--max-delay MS] [--delay MS] [--keep DIR] [--time-limit S]
//
// Most kills come at an exact file step: a library of the test's own, preloaded into the program
// (kill_steps.h), sees every call that changes a file in the places the test watches (pickup and
// order folder, archive and ERRORS folders, each with the shop's answers apart, export folder and
// the files of the exports that mark, ZIP and upload folder, upload cache, configuration) and
// kills the program as it is about to make the n-th step of a kind in a place; a window however
// short is reached so. The moments only a peer sees are the peers' to time (kill_plan.h,
// PeerWindow): the FTP server kills the program at the n-th upload, download, deletion or rename of
// a kind, the shop at the n-th report of a kind (a delivery through an order's only document
// apart) or order request, at its arrival or once it has answered it, by turns; and the FTP server
// cuts the upload of a file midway, keeping a part of it, as it kills. Four unkilled runs on a
// setup of their own, one of each intake turn, show the kinds of step and how many of each a run
// makes, by the calls that changed a file (the test fails when a place shows none), the peers'
// events and the phases' lengths. Three of four kills then go to the kind of step or the peer's window with
// the fewest kills so far, at a drawn one of the steps or events the run is expected to make, so
// that a plan of enough kills (printed) reaches each kind in each place and each window (the test
// fails when one got none); the fourth goes to the moments no file step and no peer marks, by the
// log (kill_plan.h): in the order import the window after a drawn order's document was stored and
// before its file is archived, in files of one order and of several, counted from the log line of
// that document stored, and the order loop, the status sweep and the other phases by turns, each a
// drawn part of its expected length after the log shows it begun (--max-delay draws moments up to a
// given time after the start instead, --delay kills every run at one moment). The seed is printed
// first; the same seed, order count and kill count give the same order files and the same draws, so
// that a failure can be replayed (the program's own speed still decides where a moment by the log
// falls, and which orders the ERP's users find imported). Each kill by the log that landed is
// counted in the phase of the run it hit and in the window it hit, read from the program's log;
// each at a file step in the place and at the kind of that step; each by a peer in its window at
// its moment; a test in which no kill landed tested nothing and fails. Exit code 0 when every check
// holds, 1 when one fails, 2 on wrong usage, 3 when the test could not start its own peers (the
// shop, the FTP server), which is no fault of the program: then "NO RESULT: " and why, not
// "FAILED: ". A peer's start is waited for as long as the machine needs (test::Peer::start), up to
// the test's time left when --time-limit gives the time the test has (the suite's own limit; ten
// seconds before it, so that the test can still end and say why).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <numeric>
#include <optional>
#include <random>

#include "kill_checks.h"
#include "kill_erp.h"
#include "kill_job.h"
#include "kill_log.h"
#include "kill_plan.h"
#include "kill_shop.h"
#include "kill_support.h"
#include "platform/values/error.h"
#include "support/ftp_peer.h"

using namespace zamo::killtest;

namespace {

int positive(const QCommandLineParser& parser, const QString& name, int fallback) {
  if (!parser.isSet(name)) return fallback;
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  return ok && value >= 0 ? value : -1;
}

// The shop's FTP server, with the folder the job uploads into. Raises PeerStartError when it does
// not come up.
FtpDrop startFtp(zamo::test::FtpPeer& peer) {
  if (!peer.start()) throw PeerStartError(1, QStringLiteral("the FTP peer did not start: ") + peer.error());
  peer.makeFolder(QString::fromLatin1(kFtpFolder));
  return {peer.server(), QString::fromLatin1(zamo::test::FtpPeer::kFull),
          QString::fromLatin1(zamo::test::FtpPeer::kPassword), peer.root()};
}

// Whether an error line belongs to a bad order: its unknown article, its document not made, or its
// file moved into the order folder's ERRORS folder by a run without archive folder (the order
// check finds a good file there).
bool badOrderLine(const QString& line) {
  if (line.contains(QLatin1String(kUnknownArticle))) return true;
  if (line.contains(QLatin1String("Datei mit Fehlern in den Ordner ERRORS des Import-Verzeichnisses verschoben: "))) {
    return true;
  }
  static const QRegularExpression order(QStringLiteral("Bestell-Nr: ") + QLatin1String(kShopId) + QStringLiteral("(\\d+)"));
  const QRegularExpressionMatch match = order.match(line);
  return match.hasMatch() && badOrder(match.captured(1).toInt());
}

// How many orders the next batch after `given` of them brings: `batch` more, up to `orders`.
int nextBatch(int given, int batch, int orders) { return std::max(0, std::min(batch, orders - given)); }

// How the n-th run (from 0) takes orders beside the shop's order export: copied from the pickup
// folder, downloaded from the FTP server, each deleting the file it took; then each renaming it;
// shifted by one every four runs, so that each comes in turn with the planner's turn for the log,
// every fourth run. And where it puts them, by turns of their own: into the archive and its ERRORS
// folder, without archive folder, into an archive without ERRORS folder.
ImportTurn turnOf(int run) {
  constexpr ArchiveLayout kLayouts[] = {ArchiveLayout::WithErrors, ArchiveLayout::NoArchive, ArchiveLayout::NoErrorsFolder};
  const int intake = (run + run / 4) % 4;
  return {intake % 2 == 1, intake / 2 == 1, kLayouts[run % 3]};
}

// Whether the n-th run (from 0) finds its configuration's name a symbolic link to a file in a folder
// of its own (Job::setConfigurationLinked): every second run, so that the program's saves are
// killed through a link and without one alike.
bool linkedIn(int run) { return run % 2 == 1; }

// Where the n-th batch of orders (from 0) is offered: every third by the shop's order export, the
// others where the turn of the next run takes them, the pickup folder or the FTP server, so that
// every turn finds files to take.
OrderSource sourceOf(int batch, const ImportTurn& next) {
  if (batch % 3 == 2) return OrderSource::Shop;
  return next.ftp ? OrderSource::FtpServer : OrderSource::Pickup;
}

// The shop order ids of the orders the ERP holds.
QStringList importedOrders(const Job& job) {
  QStringList imported;
  for (const SalesDocument& document : salesDocuments(job.companyDatabase())) {
    if (isOrderDocument(document) && !imported.contains(document.orderId)) imported << document.orderId;
  }
  return imported;
}

// Whether an order still waits for a run: an order file in the pickup folder, on the FTP server
// or in the order folder, or an order the shop's order export offers that the ERP does not hold.
bool ordersWait(const Job& job) {
  const RunOutlook outlook = job.outlook(importedOrders(job));
  return outlook.pickupFiles + outlook.remoteFiles + outlook.shopFiles > 0 || outlook.start.orderFolderFiles;
}

// The good orders the job has been given that the ERP does not hold yet and a run may still
// import (a bad one it never holds; one an intake lost, which the order check names, no run
// brings).
int pendingOrders(const Job& job) {
  const QStringList imported = importedOrders(job);
  int pending = 0;
  for (const int order : job.ordersOnOffer()) {
    if (!badOrder(order) && !imported.contains(QString::fromLatin1(kShopId) + QString::number(order))) ++pending;
  }
  return pending;
}

// What unkilled runs showed on a setup of their own (its own ERP, folder, shop and FTP server), so
// that the test's own ERP and peers see only the runs under test: the phases, the file steps and
// the peers' events of one run of each intake turn (a later one removes what an earlier one left,
// the archive of the ZIP step among them), and the records of the CSV export files that the job
// never changes in number.
struct Calibration {
  PhaseTimes times;
  StepCounts steps;
  PeerCounts peers;
  RecordCounts unchanging;
  QStringList faults;
};

// The unkilled runs of the calibration: one of each intake turn.
constexpr int kCalibrationRuns = 4;

// "pickup remove final 5, orders open aside 6, ...": the steps of each kind, in the order first
// seen.
QString stepText(const QList<StepKey>& keys, const std::function<int(const StepKey&)>& count) {
  QStringList parts;
  for (const StepKey& key : keys) parts << QStringLiteral("%1 %2").arg(key.text()).arg(count(key));
  return parts.join(QStringLiteral(", "));
}

Calibration calibrate(const QString& program, const QString& folder, const QString& password, int batch,
                      std::uint64_t seed) {
  Job job(program, folder);
  KillShop shop;
  shop.start(false, 0, job.shopOrderFolder());
  zamo::test::FtpPeer ftp;
  job.setUp(password, shop.root(), startFtp(ftp));
  job.setPeers(&ftp, &shop);
  ErpUsers users(job.catalogue(), Job::databaseName(), seed);
  StepCounts steps;
  PeerCounts peers;
  std::optional<PhaseTimes> times;
  QMap<StepKey, int> seen;
  QList<StepKey> order;
  PeerEvents events{};
  RunOutlook outlook;
  for (int run = 0; run < kCalibrationRuns; ++run) {
    // Each run finds a batch where its turn takes it, of seven orders at least, one of which is
    // bad; the first and the third also orders of the shop's order export. Between the runs the
    // ERP's users take orders further, so that the status sweeps report.
    job.setTurn(turnOf(run));
    job.setConfigurationLinked(linkedIn(run));
    job.addOrders(std::max(batch, 7), turnOf(run).ftp ? OrderSource::FtpServer : OrderSource::Pickup);
    if (run % 2 == 0) job.addOrders(batch, OrderSource::Shop);
    outlook = job.outlook(importedOrders(job));
    const int code = job.run(std::nullopt);
    if (code != 0 && code != 1) throw zamo::Error(1, QStringLiteral("an unkilled run ended with %1").arg(code));
    steps.observe(job.steps(), std::nullopt, outlook);
    peers.observe(job.peerEvents(), std::nullopt, outlook);
    for (std::size_t window = 0; window < kPeerWindowCount; ++window) events[window] += job.peerEvents()[window];
    // A call that failed changed no file: it shows no kind of step.
    for (const RunStep& step : job.steps()) {
      if (!step.traced.changed()) continue;
      if (!seen.contains(step.traced.key)) order << step.traced.key;
      ++seen[step.traced.key];
    }
    if (times) {
      times->observe(job.moments(), job.lastRunMs(), outlook.start);
    } else {
      times.emplace(job.moments(), job.lastRunMs(), outlook.start);
    }
    if (run + 1 < kCalibrationRuns) users.workOn(job.companyDatabase(), 2 * std::max(2, batch));
  }
  out() << "an unkilled run of " << batch << " orders takes " << job.lastRunMs() << " ms:";
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    if (!times->passes(phase, batch)) continue;
    out() << ' ' << kPhases[phase].name << ' ' << times->lengthMs(phase, batch, outlook.start);
    if (kPhases[phase].step != nullptr) {
      out() << " (" << times->stepMs(phase, 0) << " the first step, " << times->stepMs(phase, 1) << " each further)";
    }
  }
  out() << "; a file archived " << times->storedWindowMs(0) << " ms after its last document stored; the FTP uploads "
        << times->transferMs(Transfer::Archive) << " ms of an archive, " << times->transferMs(Transfer::Files)
        << " ms of files\n";
  out() << "file steps of " << kCalibrationRuns
        << " unkilled runs: " << stepText(order, [&](const StepKey& key) { return seen.value(key); }) << '\n';
  QStringList eventTexts;
  for (std::size_t window = 0; window < kPeerWindowCount; ++window) {
    eventTexts << QStringLiteral("%1 %2").arg(QLatin1String(kPeerWindows[window].name)).arg(events[window]);
  }
  out() << "peer events of the unkilled runs: " << eventTexts.join(QStringLiteral(", ")) << '\n';
  Calibration calibration{*times, steps, peers, writtenRecords(job), {}};
  for (const QString& place : Job::places()) {
    const bool any = std::any_of(order.begin(), order.end(), [&](const StepKey& key) { return key.place == place; });
    if (!any) calibration.faults << QStringLiteral("the unkilled runs changed no file in the place ") + place;
  }
  // The records the ERP gives must be those the unkilled run wrote, or the half-file check would
  // take whole files for cut ones, or cut ones for whole.
  const RecordCounts byErp = recordCounts(job, calibration.unchanging);
  const RecordCounts written = writtenRecords(job);
  for (auto it = byErp.begin(); it != byErp.end(); ++it) {
    if (written.value(it.key(), -1) != it.value()) {
      calibration.faults << QStringLiteral("the ERP gives %1 records of %2, the unkilled run wrote %3")
                                .arg(it.value())
                                .arg(it.key())
                                .arg(written.value(it.key(), -1));
    }
  }
  return calibration;
}

// Kills by the log counted by phase and by the window in it; kills at file steps by the place of
// their step and by its kind; kills by a peer by its window and moment.
struct KillCounts {
  std::array<int, kPhaseCount> phases{};
  std::array<int, kWindowCount> windows{};
  QMap<StepKey, int> steps;
  QList<StepKey> order;
  std::array<std::array<int, kPeerMomentCount>, kPeerWindowCount> peers{};

  void add(std::size_t phase, Window window, const std::optional<StepKey>& step,
           const std::optional<PeerKill>& peer = std::nullopt) {
    if (step) {
      if (!steps.contains(*step)) order << *step;
      ++steps[*step];
      return;
    }
    if (peer) {
      ++peers[static_cast<std::size_t>(peer->window)][static_cast<std::size_t>(peer->moment)];
      return;
    }
    ++phases[phase];
    ++windows[static_cast<std::size_t>(window)];
  }
  int byLog() const { return std::accumulate(phases.begin(), phases.end(), 0); }
  int atSteps() const { return std::accumulate(steps.begin(), steps.end(), 0); }
  int in(PeerWindow window) const {
    const auto& moments = peers[static_cast<std::size_t>(window)];
    return std::accumulate(moments.begin(), moments.end(), 0);
  }
  int byPeers() const {
    int count = 0;
    for (std::size_t window = 0; window < kPeerWindowCount; ++window) count += in(static_cast<PeerWindow>(window));
    return count;
  }
  int total() const { return byLog() + atSteps() + byPeers(); }
  int in(Window window) const { return windows[static_cast<std::size_t>(window)]; }
  int in(const QString& place) const {
    int count = 0;
    for (auto it = steps.begin(); it != steps.end(); ++it) count += it.key().place == place ? it.value() : 0;
    return count;
  }
};

// A line of counts: "<head> (by the log a: start b, fetch c, orders d [e after a stored document: f
// in a file of one order, g in a file of several], ..., upload h [i during an FTP upload: j of an
// archive, k of files], ...; at file steps l: pickup m, orders n, ...: pickup remove under a final
// name o, ...; by the peers p: FTP upload of an archive q (r at its arrival, s once answered),
// ...)".
void printCounts(const QString& head, const KillCounts& counts) {
  out() << head << " (by the log " << counts.byLog() << ": ";
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    out() << (phase > 0 ? ", " : "") << kPhases[phase].name << ' ' << counts.phases[phase];
    if (phase == kOrders) {
      const int one = counts.in(Window::StoredInFileOfOne);
      const int several = counts.in(Window::StoredInFileOfSeveral);
      out() << " [" << one + several << " after a stored document: " << one << " in a file of one order, " << several
            << " in a file of several]";
    } else if (phase == kUpload) {
      const int archive = counts.in(Window::FtpArchive);
      const int files = counts.in(Window::FtpFiles);
      out() << " [" << archive + files << " during an FTP upload: " << archive << " of an archive, " << files
            << " of files]";
    }
  }
  out() << "; at file steps " << counts.atSteps();
  if (counts.atSteps() > 0) {
    QStringList places;
    for (const QString& place : Job::places()) places << QStringLiteral("%1 %2").arg(place).arg(counts.in(place));
    out() << ": " << places.join(QStringLiteral(", ")) << ": "
          << stepText(counts.order, [&](const StepKey& key) { return counts.steps.value(key); });
  }
  out() << "; by the peers " << counts.byPeers() << ": ";
  for (std::size_t window = 0; window < kPeerWindowCount; ++window) {
    const auto& moments = counts.peers[window];
    QStringList each;
    // In the order arrival, answered, midway, as the window has them.
    for (std::size_t moment = 0; moment < kPeerMomentCount; ++moment) {
      if (!peerMoments(static_cast<PeerWindow>(window)).contains(static_cast<PeerMoment>(moment))) continue;
      each << QStringLiteral("%1 %2").arg(moments[moment]).arg(QLatin1String(peerMomentText(static_cast<PeerMoment>(moment))));
    }
    out() << (window > 0 ? ", " : "") << kPeerWindows[window].name << ' ' << counts.in(static_cast<PeerWindow>(window))
          << " (" << each.join(QStringLiteral(", ")) << ')';
  }
  out() << ")\n";
}

// "the shop's payment report 2 once answered".
QString peerText(const PeerKill& kill) {
  return QStringLiteral("%1 %2 %3")
      .arg(QLatin1String(peerWindow(kill.window).name))
      .arg(kill.count)
      .arg(QLatin1String(peerMomentText(kill.moment)));
}

// The window a kill was aimed at or landed in, for the run's line; empty for none.
QString windowText(Window window) {
  switch (window) {
    case Window::StoredInFileOfOne:
      return QStringLiteral("after a stored document, in a file of one order");
    case Window::StoredInFileOfSeveral:
      return QStringLiteral("after a stored document, in a file of several orders");
    case Window::FtpArchive:
      return QStringLiteral("during the FTP upload of an archive");
    case Window::FtpFiles:
      return QStringLiteral("during the FTP upload of files");
    case Window::None:
      break;
  }
  return QString();
}

// "planned <phase>[ step n] + a[ of s] ms", for a window "planned orders: document n stored, in a
// file of one order, + a of s ms", for a file step "planned export write aside 2 of 4".
QString planText(const KillMoment& planned) {
  if (planned.peer) return QStringLiteral("planned %1 of %2").arg(peerText(*planned.peer)).arg(planned.peer->expected);
  if (planned.fileStep) {
    return QStringLiteral("planned %1 %2 of %3")
        .arg(planned.fileStep->key.text())
        .arg(planned.fileStep->count)
        .arg(planned.fileStep->expected);
  }
  QString plan = QStringLiteral("planned ") + QLatin1String(kPhases[planned.phase].name);
  if (planned.window == Window::FtpArchive || planned.window == Window::FtpFiles) {
    plan += u' ' + windowText(planned.window) + u',';
  } else if (planned.window != Window::None) {
    plan += QStringLiteral(": document %1 stored, in a file of %2,")
                .arg(planned.occurrence + 1)
                .arg(planned.window == Window::StoredInFileOfOne ? QStringLiteral("one order")
                                                                 : QStringLiteral("several"));
  } else if (kPhases[planned.phase].step != nullptr) {
    plan += QStringLiteral(" step %1").arg(planned.step + 1);
  }
  plan += QStringLiteral(" + %1").arg(planned.afterMs);
  if (planned.drawnInPhase()) plan += QStringLiteral(" of %1").arg(planned.spanMs);
  return plan + QStringLiteral(" ms");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Kills the program at drawn moments of each phase of its runs in turn, then checks that no order was lost or "
      "imported twice, no export file is left half written, no upload and no status report is recorded that did not "
      "arrive."));
  parser.addHelpOption();
  parser.addOptions({
      {QStringLiteral("program"), QStringLiteral("The program."), QStringLiteral("path")},
      {QStringLiteral("kills"), QStringLiteral("How many runs to plan a kill for (default 20, at least 1)."),
       QStringLiteral("n")},
      {QStringLiteral("orders"), QStringLiteral("How many orders (default 300)."), QStringLiteral("n")},
      {QStringLiteral("seed"), QStringLiteral("Seed of the kill moments (default: a random one)."), QStringLiteral("n")},
      {QStringLiteral("max-delay"),
       QStringLiteral("Draw the kill moments up to this long after the start instead of phase by phase, ms."),
       QStringLiteral("ms")},
      {QStringLiteral("delay"),
       QStringLiteral("Kill every run this long after its start instead of phase by phase, ms."),
       QStringLiteral("ms")},
      {QStringLiteral("keep"), QStringLiteral("Work in this folder and keep it."), QStringLiteral("dir")},
      {QStringLiteral("time-limit"),
       QStringLiteral("The time the test has, s: its peers' starts are waited for until then at the latest."),
       QStringLiteral("s")},
  });
  parser.process(app);
  const int kills = positive(parser, QStringLiteral("kills"), 20);
  const int orders = positive(parser, QStringLiteral("orders"), 300);
  const int maxDelay = positive(parser, QStringLiteral("max-delay"), 1);
  const int fixedDelay = positive(parser, QStringLiteral("delay"), 0);
  const int timeLimit = positive(parser, QStringLiteral("time-limit"), 0);
  if (!parser.isSet(QStringLiteral("program")) || kills < 1 || orders < 1 || maxDelay < 1 || fixedDelay < 0 ||
      timeLimit < 0) {
    out() << parser.helpText();
    return 2;
  }
  // Ten seconds before the time is up the test still has time to stop its peers and say why.
  if (timeLimit > 0) {
    zamo::test::setPeerStartDeadline(QDeadlineTimer(std::chrono::seconds(std::max(1, timeLimit - 10))));
  }
  std::uint64_t seed = std::random_device{}();
  if (parser.isSet(QStringLiteral("seed"))) seed = parser.value(QStringLiteral("seed")).toULongLong();
  out() << "seed " << seed << ", " << kills << " kills, " << orders << " orders\n";
  out().flush();

  QTemporaryDir temporary;
  QString folder = temporary.path();
  if (parser.isSet(QStringLiteral("keep"))) {
    folder = QDir(parser.value(QStringLiteral("keep"))).absolutePath();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
  }
  const QString program = parser.value(QStringLiteral("program"));
  std::mt19937_64 random(seed);
  try {
    std::uniform_int_distribution<int> letters(0, 25);
    QString password = QStringLiteral("Kill-");
    for (int i = 0; i < 12; ++i) password += QChar(u'a' + letters(random));
    // The orders arrive in batches, one before each run (see below), the rest before the last.
    const int batch = (orders + kills) / (kills + 1);

    // While runs are killed, every fifth status report fails at the shop; the last run's shop
    // accepts every report, so that all that is owed gets through.
    Job job(program, QDir(folder).filePath(QStringLiteral("job")));
    KillShop shop;
    shop.start(true, 4 * orders + 20, job.shopOrderFolder());
    zamo::test::FtpPeer ftp;
    job.setUp(password, shop.root(), startFtp(ftp));
    job.setPeers(&ftp, &shop);
    int batches = 0;
    job.addOrders(nextBatch(0, batch, orders), sourceOf(batches++, turnOf(0)));

    // The kills are placed by file steps, by the peers and by the log, from what unkilled runs
    // showed.
    std::optional<KillPlanner> planner;
    RecordCounts unchanging;
    bool calibrated = true;
    int fullRound = 0;
    QList<StepKey> calibratedSteps;
    if (!parser.isSet(QStringLiteral("max-delay")) && !parser.isSet(QStringLiteral("delay"))) {
      Calibration calibration =
          calibrate(program, QDir(folder).filePath(QStringLiteral("calibration")), password, batch, seed + 3);
      for (const QString& fault : calibration.faults) out() << "FAILED: " << fault << '\n';
      calibrated = calibration.faults.isEmpty();
      unchanging = calibration.unchanging;
      calibratedSteps = calibration.steps.keys();
      planner.emplace(calibration.times, calibration.steps, seed + 2, calibration.peers);
      fullRound = planner->fullRound();
      out() << "a plan of " << fullRound << " kills reaches each of the " << calibratedSteps.size()
            << " kinds of file step and each of the " << kPeerWindowCount << " peers' windows once\n";
    }

    ErpUsers users(job.catalogue(), Job::databaseName(), seed + 1);
    const int workPerRound = std::max(2, batch);
    UploadCacheCheck uploads;
    HalfFileCheck halfFiles;
    OrderCheck orderChecks;
    OutputCheck outputs;
    LeftoverCheck leftovers;
    PersonFileCheck persons;
    MarkCheck marks;
    FlagCheck flags;
    ConfigurationCheck configuration;
    // `code`: what the run returned (Job::run).
    const auto checkAfter = [&](const QString& when, int code) {
      const QList<SalesDocument> documents = salesDocuments(job.companyDatabase());
      users.noteImported(documents);
      halfFiles.check(job, when, recordCounts(job, unchanging));
      orderChecks.check(job, when, documents);
      outputs.check(job, when, job.removedByRule());
      leftovers.check(job, when, code == 0 || code == 1);
      persons.check(job, when);
      uploads.check(job, when);
      marks.check(job, when);
      flags.check(job, when, documents);
      configuration.check(job, when, documents, code == 0 || code == 1 ? job.runningCount() : -1);
    };
    KillCounts plannedIn;
    KillCounts killedIn;
    bool refused = false;
    bool crashed = false;
    QElapsedTimer clock;
    clock.start();
    // The reports the ERP's users made owed since the run before: delivery, invoice, payment.
    std::array<int, 3> owed{};
    for (int i = 0; i < kills; ++i) {
      job.setTurn(turnOf(i));
      job.setConfigurationLinked(linkedIn(i));
      RunOutlook outlook = job.outlook(importedOrders(job));
      outlook.reportsOwed = owed;
      KillMoment planned;
      planned.afterMs = fixedDelay;
      if (planner) {
        planned = planner->next(outlook);
      } else if (!parser.isSet(QStringLiteral("delay"))) {
        planned.afterMs = std::uniform_int_distribution<int>(0, maxDelay)(random);
      }
      const std::optional<StepKey> plannedStep =
          planned.fileStep ? std::optional<StepKey>(planned.fileStep->key) : std::nullopt;
      plannedIn.add(planned.phase, planned.window, plannedStep, planned.peer);
      const QString plan = planText(planned);
      const int code = job.run(planned);
      out() << "run " << i + 1 << ": ";
      const std::optional<TracedStep> step = job.killedAtStep();
      const std::optional<PeerKill>& byPeer = job.killedByPeer();
      if (code == Job::kKilled) {
        killedIn.add(job.killedIn(), job.killedInWindow(), step ? std::optional<StepKey>(step->key) : std::nullopt,
                     byPeer);
        const QString window = windowText(job.killedInWindow());
        out() << "killed";
        if (step) out() << " at its " << step->key.text() << ' ' << step->count << " (" << step->path << ")";
        if (byPeer) out() << " by the peer at its " << peerText(*byPeer);
        out() << " in its " << kPhases[job.killedIn()].name << " phase"
              << (window.isEmpty() ? QString() : QStringLiteral(" ") + window) << " after " << job.lastRunMs()
              << " ms, " << plan << '\n';
      } else if (code == Job::kCrashed) {
        crashed = true;
        out() << "FAILED: it crashed before its kill (" << plan << ")\n";
      } else {
        refused = refused || code == 2;
        out() << "ended with " << code << " after " << job.lastRunMs() << " ms, before its kill (" << plan << ")\n";
      }
      out().flush();
      // The next kills go by what this run showed of its phases and its file steps.
      if (planner) {
        const std::optional<std::size_t> killedPhase =
            code == Job::kKilled ? std::optional(job.killedIn()) : std::nullopt;
        planner->landed(planned, planned.peer ? byPeer.has_value() : step.has_value());
        planner->times().observe(job.moments(), code >= 0 ? job.lastRunMs() : -1, outlook.start);
        planner->steps().observe(job.steps(), killedPhase, outlook);
        planner->peers().observe(job.peerEvents(), killedPhase, outlook);
      }
      checkAfter(QStringLiteral("after run %1").arg(i + 1), code);
      const QMap<OrderState, int> before = users.steps();
      users.workOn(job.companyDatabase(), workPerRound);
      const auto made = [&](OrderState state) { return users.steps().value(state) - before.value(state); };
      owed = {made(OrderState::Delivered), made(OrderState::Invoiced) + made(OrderState::Closed),
              made(OrderState::Paid) + made(OrderState::WrittenOff)};
      // The next batch arrives unless a batch's worth is still waiting: the shop's orders pile
      // up no further, so the order import of a run stays about as long as the one measured.
      if (pendingOrders(job) < batch) job.addOrders(nextBatch(job.orders(), batch, orders), sourceOf(batches++, turnOf(i + 1)));
    }
    // Where every kill landed before the first order reached the ERP (a slow machine stretches the
    // start), the users had nothing to work on and the last run nothing to report: one run without
    // a kill imports what waits, so that the status reports are put to the test all the same.
    if (users.steps().isEmpty()) {
      const int code = job.run(std::nullopt);
      refused = refused || code == 2;
      crashed = crashed || code == Job::kCrashed;
      out() << "run without a kill (no order had reached the ERP): ended with " << code << " after "
            << job.lastRunMs() << " ms\n";
      checkAfter(QStringLiteral("after the run without a kill"), code);
      users.workOn(job.companyDatabase(), workPerRound);
    }
    job.addOrders(orders - job.orders(), sourceOf(batches++, turnOf(kills)));
    KillShop lastShop;
    lastShop.start(false, 0, job.shopOrderFolder());
    job.setShopRoot(lastShop.root());
    job.setPeers(&ftp, &lastShop);
    // The last run imports what waits and reports what is owed. The orders its turn does not take
    // (a pickup file in a turn that downloads, or the other way round) go with the run after, as
    // does a file that the fetch left where it was, since a killed run had brought it into the
    // order folder and not yet removed it, as with the shop's next scheduled runs.
    int last = 0;
    int lastRuns = 0;
    QStringList lastErrors;
    do {
      // With the archive and both ERRORS folders in the configuration, so that the last run sweeps
      // every folder a killed run may have left a file of its own in.
      ImportTurn turn = turnOf(kills + lastRuns);
      turn.archive = ArchiveLayout::WithErrors;
      job.setTurn(turn);
      job.setConfigurationLinked(linkedIn(kills + lastRuns));
      last = job.run(std::nullopt);
      ++lastRuns;
      refused = refused || last == 2;
      checkAfter(lastRuns == 1 ? QStringLiteral("after the last run")
                               : QStringLiteral("after run %1 after the last").arg(lastRuns - 1),
                 last);
      lastErrors += job.errorLines();
    } while (lastRuns < 4 && last >= 0 && last != 2 && ordersWait(job));
    out() << "last run ended with " << last << " after " << job.lastRunMs() << " ms, " << lastRuns
          << (lastRuns == 1 ? " run" : " runs") << " until nothing waited, " << clock.elapsed() / 1000 << " s in all\n";
    // A run writes no error line but those of the bad orders.
    bool cleanLastRun = true;
    for (const QString& line : lastErrors) {
      if (badOrderLine(line)) continue;
      out() << "FAILED: the last run logged " << line << '\n';
      cleanLastRun = false;
    }
    if (refused) out() << "FAILED: a start was refused (exit status 2)\n";
    if (last == Job::kCrashed) out() << "FAILED: the last run crashed\n";
    const int landed = killedIn.total();
    // Moments after the start (--delay, --max-delay) have no phase of their own to count.
    if (planner) printCounts(QStringLiteral("kills planned: %1").arg(kills), plannedIn);
    printCounts(QStringLiteral("kills landed: %1 of %2").arg(landed).arg(kills), killedIn);
    // Runs that all ended before their kill moments prove nothing about surviving a kill.
    if (landed == 0) out() << "FAILED: no run was killed\n";
    // Every kind of step the unkilled runs made and every peer's window must have got a kill: one
    // with none is a place or a moment no run was killed at, where no fault could show.
    QStringList unkilled;
    for (const StepKey& key : calibratedSteps) {
      if (!killedIn.steps.contains(key)) unkilled << key.text();
    }
    for (std::size_t window = 0; planner && window < kPeerWindowCount; ++window) {
      if (killedIn.in(static_cast<PeerWindow>(window)) == 0) unkilled << QLatin1String(kPeerWindows[window].name);
    }
    const bool covered = unkilled.isEmpty();
    if (!covered) out() << "FAILED: no kill at " << unkilled.join(QStringLiteral(", ")) << '\n';
    if (planner) {
      out() << "kills planned beyond a run's last step or event of their kind: " << planner->stepsMissed()
            << " at file steps, " << planner->peerEventsMissed() << " by the peers\n";
    }
    const bool ordersOk = checkOrders(job);
    const bool halfFilesOk = halfFiles.report();
    const bool orderChecksOk = orderChecks.report();
    const bool outputsOk = outputs.report();
    const bool leftoversOk = leftovers.report();
    const bool personsOk = persons.report();
    const bool exportsOk = checkExportFiles(job);
    const bool uploadsOk = uploads.report();
    const bool marksOk = marks.report();
    const bool flagsOk = flags.report();
    const bool configurationOk = configuration.report();
    QList<StatusReport> reports = statusReports(shop.accepted());
    reports += statusReports(lastShop.accepted());
    const QStringList statusFaultLines =
        statusFaults(salesDocuments(job.companyDatabase()), reports, users.states(), last != Job::kCrashed);
    for (const QString& fault : statusFaultLines) out() << "FAILED: " << fault << '\n';
    out() << "ERP: delivered " << users.steps().value(OrderState::Delivered) << ", invoiced "
          << users.steps().value(OrderState::Invoiced) << ", paid " << users.steps().value(OrderState::Paid)
          << ", written off " << users.steps().value(OrderState::WrittenOff) << ", closed by hand "
          << users.steps().value(OrderState::Closed) << ", delivered at once by the import " << users.deliveredAtOnce()
          << "; the shop received "
          << shop.received() + lastShop.received() << " status reports and accepted " << reports.size() << '\n';

    const bool ok = ordersOk && halfFilesOk && orderChecksOk && outputsOk && leftoversOk && personsOk && exportsOk &&
                    uploadsOk && marksOk && flagsOk && configurationOk && statusFaultLines.isEmpty() && cleanLastRun &&
                    !refused && !crashed && last != 2 && last != Job::kCrashed && landed > 0 && calibrated && covered;
    out() << (ok ? "PASSED" : "FAILED") << ": " << landed << " kills survived (seed " << seed << ")\n";
    if (!ok && !parser.isSet(QStringLiteral("keep"))) temporary.setAutoRemove(false);
    if (!ok) out() << "the folder stays: " << folder << '\n';
    return ok ? 0 : 1;
  } catch (const PeerStartError& e) {
    out() << "NO RESULT: the test's own peers could not be started, so the program was not tested: "
          << e.description() << " (seed " << seed << ")\n";
    temporary.setAutoRemove(false);
    return 3;
  } catch (const zamo::Error& e) {
    out() << "FAILED: " << e.description() << " (seed " << seed << ")\n";
    temporary.setAutoRemove(false);
    return 1;
  }
}
