// The kill test: the real program, run again and again in run-once mode on a growing set of orders
// and killed with SIGKILL at drawn moments, then run to its end. Each run does the whole job:
// it imports the orders that arrived since the run before, reports delivery, invoice and payment
// states to a scripted shop, exports the customers, zips the export files and copies them into an
// upload folder through the upload cache. Between two runs the ERP's users deliver, invoice and pay
// some orders. After every run, before the next starts, no file under an export file's final name
// may be half written in the export folder or the upload folder, nor in the ZIP archive or its
// uploaded copy (the last run writes every file anew, so only this look finds one that a killed
// run left). Afterwards every order must be in the ERP exactly once and its file archived, every
// export file whole, no upload recorded that did not arrive, and no status recorded as sent that
// the shop did not accept.
//
//   zamo_kill_test --program PATH [--kills N] [--orders N] [--seed N]
//                  [--max-delay MS] [--delay MS] [--keep DIR]
//
// The kills are placed phase by phase (kill_plan.h): an unkilled run is measured first on a setup
// of its own, then the kills go by turns a third to the order import, a third to the stages after
// it (status sweep, export, ZIP, upload) and the rest to the other phases, each a drawn part of its
// phase's expected length after the log shows the phase begun (in the order import, of a drawn
// order's, after the log shows that order begun). The first turns of a group go to the moments
// where a crash does harm: in the order import, the window after a drawn order's document was
// stored and before its file is archived, in a file of one order, then in a file of several,
// counted from the log line of that document stored; after the import, the write of an export file,
// killed as soon as the export folder shows the file being written after the trace that comes just
// before it is opened (the extended log's "...-RecordSource: " line). The lengths follow the runs
// like the one planned for (the fetch's by the files waiting in the pickup and the order folder,
// each kind a wait of some seconds), so neither a long wait in the fetch nor the machine's speed
// keeps the kills from the short phases; a phase or window measured shorter than 3 ms gets no kill,
// and one that ends before its kill's moment is killed as soon as the log shows what follows
// (--max-delay draws moments up to a given time after the start instead, --delay kills every run at
// one moment). The seed is printed first; the same seed, order count and kill count give the same
// order files and the same draws, so that a failure can be replayed (the program's own speed still
// decides where a moment falls, and which orders the ERP's users find imported). Each kill that
// landed is counted in the phase of the run it hit, and in the window it hit, read from the
// program's log; a test in which no kill landed tested nothing and fails. Exit code 0 when every
// check holds, 1 when one fails, 2 on wrong usage.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <array>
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

using namespace zamo::killtest;

namespace {

int positive(const QCommandLineParser& parser, const QString& name, int fallback) {
  if (!parser.isSet(name)) return fallback;
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  return ok && value >= 0 ? value : -1;
}

// The orders of the next batch after `given` of them: `batch` more, up to `orders`.
std::pair<int, int> nextBatch(int given, int batch, int orders) { return {given + 1, std::min(given + batch, orders)}; }

// The shop order ids of the orders the ERP holds.
QStringList importedOrders(const Job& job) {
  QStringList imported;
  for (const SalesDocument& document : salesDocuments(job.companyDatabase())) {
    if (document.type == QLatin1String(kOrderType) && !imported.contains(document.orderId)) imported << document.orderId;
  }
  return imported;
}

// The orders the job has been given that the ERP does not hold yet.
int pendingOrders(const Job& job) { return job.orders() - static_cast<int>(importedOrders(job).size()); }

// Measures an unkilled run of the first batch on a setup of its own (its own ERP, folder and shop),
// so that the test's own ERP and shop see only the runs under test.
PhaseTimes calibrate(const QString& program, const QString& folder, const QString& password, int orders) {
  KillShop shop;
  shop.start(false, 0);
  Job job(program, folder);
  job.setUp(password, shop.root());
  job.addOrders(1, orders);
  const RunStart start = job.outlook({}).start;
  const int code = job.run(std::nullopt);
  if (code != 0 && code != 1) throw zamo::Error(1, QStringLiteral("the unkilled run ended with %1").arg(code));
  const PhaseTimes times(job.moments(), job.lastRunMs(), start);
  out() << "an unkilled run of " << orders << " orders takes " << job.lastRunMs() << " ms:";
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    if (!times.passes(phase, orders)) continue;
    out() << ' ' << kPhases[phase].name << ' ' << times.lengthMs(phase, orders, start);
    if (kPhases[phase].step != nullptr) {
      out() << " (" << times.stepMs(phase, 0) << " the first step, " << times.stepMs(phase, 1) << " each further)";
    }
  }
  out() << "; a file archived " << times.storedWindowMs(0)
        << " ms after its last document stored; export files written in";
  for (int file = 0; file < times.exportFiles(); ++file) out() << (file > 0 ? ", " : " ") << times.writeMs(file);
  out() << " ms\n";
  return times;
}

// Kills counted by phase, and by the window in it.
struct KillCounts {
  std::array<int, kPhaseCount> phases{};
  std::array<int, kWindowCount> windows{};

  void add(std::size_t phase, Window window) {
    ++phases[phase];
    ++windows[static_cast<std::size_t>(window)];
  }
  int total() const { return std::accumulate(phases.begin(), phases.end(), 0); }
  int in(Window window) const { return windows[static_cast<std::size_t>(window)]; }
};

// A line of counts by phase: "<head> (start a, fetch b, orders c [d after a stored document: e in
// a file of one order, f in a file of several], ..., export g [h while a file is written], ...)".
void printCounts(const QString& head, const KillCounts& counts) {
  out() << head << " (";
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    out() << (phase > 0 ? ", " : "") << kPhases[phase].name << ' ' << counts.phases[phase];
    if (phase == kOrders) {
      const int one = counts.in(Window::StoredInFileOfOne);
      const int several = counts.in(Window::StoredInFileOfSeveral);
      out() << " [" << one + several << " after a stored document: " << one << " in a file of one order, " << several
            << " in a file of several]";
    } else if (phase == kExport) {
      out() << " [" << counts.in(Window::ExportFileWritten) << " while a file is written]";
    }
  }
  out() << ")\n";
}

// The window a kill was aimed at or landed in, for the run's line; empty for none.
QString windowText(Window window) {
  switch (window) {
    case Window::StoredInFileOfOne:
      return QStringLiteral("after a stored document, in a file of one order");
    case Window::StoredInFileOfSeveral:
      return QStringLiteral("after a stored document, in a file of several orders");
    case Window::ExportFileWritten:
      return QStringLiteral("while an export file is written");
    case Window::None:
      break;
  }
  return QString();
}

// "planned <phase>[ step n] + a[ of s] ms", or for a window "planned orders: document n stored, in
// a file of one order, + a of s ms" and "planned export: file n (name) as the folder shows it
// written, of s ms".
QString planText(const KillMoment& planned) {
  QString plan = QStringLiteral("planned ") + QLatin1String(kPhases[planned.phase].name);
  if (planned.window == Window::ExportFileWritten) {
    return plan + QStringLiteral(": file %1 (%2) as the folder shows it written, of %3 ms")
                      .arg(planned.occurrence + 1)
                      .arg(planned.file)
                      .arg(planned.spanMs);
  }
  if (planned.window != Window::None) {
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
  });
  parser.process(app);
  const int kills = positive(parser, QStringLiteral("kills"), 20);
  const int orders = positive(parser, QStringLiteral("orders"), 300);
  const int maxDelay = positive(parser, QStringLiteral("max-delay"), 1);
  const int fixedDelay = positive(parser, QStringLiteral("delay"), 0);
  if (!parser.isSet(QStringLiteral("program")) || kills < 1 || orders < 1 || maxDelay < 1 || fixedDelay < 0) {
    out() << parser.helpText();
    return 2;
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
    KillShop shop;
    shop.start(true, 4 * orders + 20);
    Job job(program, QDir(folder).filePath(QStringLiteral("job")));
    job.setUp(password, shop.root());
    job.addOrders(1, nextBatch(0, batch, orders).second);

    // The kills are placed phase by phase, each phase's length taken from an unkilled run.
    std::optional<KillPlanner> planner;
    if (!parser.isSet(QStringLiteral("max-delay")) && !parser.isSet(QStringLiteral("delay"))) {
      planner.emplace(calibrate(program, QDir(folder).filePath(QStringLiteral("calibration")), password,
                                nextBatch(0, batch, orders).second),
                      seed + 2);
    }

    ErpUsers users(job.catalogue(), Job::databaseName(), seed + 1);
    const int workPerRound = std::max(2, batch);
    UploadCacheCheck uploads;
    HalfFileCheck halfFiles;
    KillCounts plannedIn;
    KillCounts killedIn;
    bool refused = false;
    bool crashed = false;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kills; ++i) {
      const RunOutlook outlook = job.outlook(importedOrders(job));
      KillMoment planned;
      planned.afterMs = fixedDelay;
      if (planner) {
        planned = planner->next(outlook);
      } else if (!parser.isSet(QStringLiteral("delay"))) {
        planned.afterMs = std::uniform_int_distribution<int>(0, maxDelay)(random);
      }
      plannedIn.add(planned.phase, planned.window);
      const QString plan = planText(planned);
      const int code = job.run(planned);
      out() << "run " << i + 1 << ": ";
      if (code == Job::kKilled) {
        killedIn.add(job.killedIn(), job.killedInWindow());
        const QString window = windowText(job.killedInWindow());
        out() << "killed in its " << kPhases[job.killedIn()].name << " phase"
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
      // The next kills go by what this run showed of its phases.
      if (planner) planner->times().observe(job.moments(), code >= 0 ? job.lastRunMs() : -1, outlook.start);
      halfFiles.check(job, QStringLiteral("after run %1").arg(i + 1));
      uploads.check(job);
      users.workOn(job.companyDatabase(), workPerRound);
      // The next batch arrives unless a batch's worth is still waiting: the shop's orders pile
      // up no further, so the order import of a run stays about as long as the one measured.
      if (pendingOrders(job) < batch) {
        const auto [first, last] = nextBatch(job.orders(), batch, orders);
        job.addOrders(first, last);
      }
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
      halfFiles.check(job, QStringLiteral("after the run without a kill"));
      uploads.check(job);
      users.workOn(job.companyDatabase(), workPerRound);
    }
    job.addOrders(job.orders() + 1, orders);
    KillShop lastShop;
    lastShop.start(false, 0);
    job.setShopRoot(lastShop.root());
    const int last = job.run(std::nullopt);
    uploads.check(job);
    out() << "last run ended with " << last << " after " << job.lastRunMs() << " ms, " << clock.elapsed() / 1000
          << " s in all\n";
    // A run of good orders writes no error line.
    bool cleanLastRun = true;
    for (const QString& line : job.errorLines()) {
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

    const bool ordersOk = checkOrders(job);
    const bool halfFilesOk = halfFiles.report();
    const bool exportsOk = checkExportFiles(job);
    const bool uploadsOk = uploads.report();
    QList<StatusReport> reports = statusReports(shop.accepted());
    reports += statusReports(lastShop.accepted());
    const QStringList statusFaultLines =
        statusFaults(salesDocuments(job.companyDatabase()), reports, users.states(), last != Job::kCrashed);
    for (const QString& fault : statusFaultLines) out() << "FAILED: " << fault << '\n';
    out() << "ERP: delivered " << users.steps().value(OrderState::Delivered) << ", invoiced "
          << users.steps().value(OrderState::Invoiced) << ", paid " << users.steps().value(OrderState::Paid)
          << ", written off " << users.steps().value(OrderState::WrittenOff) << "; the shop received "
          << shop.received() + lastShop.received() << " status reports and accepted " << reports.size() << '\n';

    const bool ok = ordersOk && halfFilesOk && exportsOk && uploadsOk && statusFaultLines.isEmpty() && cleanLastRun &&
                    !refused && !crashed && last != 2 && last != Job::kCrashed && landed > 0;
    out() << (ok ? "PASSED" : "FAILED") << ": " << landed << " kills survived (seed " << seed << ")\n";
    if (!ok && !parser.isSet(QStringLiteral("keep"))) temporary.setAutoRemove(false);
    if (!ok) out() << "the folder stays: " << folder << '\n';
    return ok ? 0 : 1;
  } catch (const zamo::Error& e) {
    out() << "FAILED: " << e.description() << " (seed " << seed << ")\n";
    temporary.setAutoRemove(false);
    return 1;
  }
}
