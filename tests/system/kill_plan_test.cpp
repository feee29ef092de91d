#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "kill_log.h"
#include "kill_plan.h"

namespace zamo::killtest {
namespace {

// The moments of an unkilled run of 5 orders as the log watch gives them: most of the run is the
// start and the wait of the fetch, the first order takes longer than the next ones, and the stock
// export was passed over between two looks. Its order files: three of one order, then a list of
// two, each archived a few ms after its last document stored; its export wrote five files, the
// third in 2 ms without a line that named it.
PhaseMoments measuredRun() {
  PhaseMoments moments;
  moments.reachedAt = {0, 400, 2400, 2700, 2701, 2710, 2850, 2860, 2875, 2875};
  moments.stepsAt[phaseIndex("orders")] = {2401, 2580, 2610, 2640, 2670};
  moments.files = {{QStringLiteral("order-0001.xml"), 1, {{0, 2570}}, 2578},
                   {QStringLiteral("order-0002.xml"), 1, {{0, 2600}}, 2606},
                   {QStringLiteral("order-0003.xml"), 1, {{0, 2630}}, 2638},
                   {QStringLiteral("order-0004.xml"), 2, {{0, 2660}, {1, 2690}}, 2700}};
  moments.writes = {{2712, 2720, false, QStringLiteral("kunden.csv")},
                    {2722, 2760, false, QStringLiteral("kunden.xml")},
                    {2762, 2764, false, QString()},
                    {2767, 2800, false, QStringLiteral("artikel.xml")},
                    {2802, 2840, false, QStringLiteral("belegstatus.xml")}};
  return moments;
}
constexpr qint64 kRunMs = 2950;
// The measured run found its orders in the pickup folder, none in the order folder.
constexpr RunStart kPickup{true, false};

// A run's outlook with `pending` orders in files as the kill test writes them: three files of one
// order, then a list of up to five, and again.
RunOutlook outlookOf(int pending, RunStart start = kPickup) {
  RunOutlook outlook;
  outlook.start = start;
  for (int file = 1; pending > 0; ++file) {
    const int orders = file % 4 == 0 ? std::min(pending, 5) : 1;
    for (int i = 0; i < orders; ++i) outlook.orders.push_back({orders, orders - 1 - i});
    pending -= orders;
  }
  return outlook;
}

std::size_t at(const char* name) { return phaseIndex(name); }

void append(const QString& file, const QByteArray& text) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::Append));
  out.write(text);
}

TEST(LogWatch, TakesThePhasesAndTheStepsAsTheLinesArrive) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  const QString plain = folder.filePath(QStringLiteral("ZAMO_2601011200.LOG"));
  append(log, "Standard: an earlier run: Start Beleg-Import\r\n");
  LogWatch watch(folder.path());
  append(log, "Standard: Start Beleg-Import ---\r\n");
  append(plain, "XML-Datei Start ---\r\n");
  append(log, "Extended: a trace: XML-Datei Start ---\r\n");
  watch.read(10);
  append(log, "Standard: XML-Datei Start ---\r\nStandard: XML-Beleg Start ---\r\nStandard: XML-Beleg St");
  watch.read(20);
  EXPECT_EQ(watch.phase(), at("orders"));
  append(log,
         "art ---\r\nStandard: Zusammenfassung ---\r\nStandard: Belegstatus-Aktualisierung wird gepr\xfc"
         "ft\r\nStandard: XML-Beleg Start\r\n");
  watch.read(30);
  const PhaseMoments& moments = watch.moments();
  EXPECT_EQ(watch.phase(), at("status sweep"));
  EXPECT_EQ(moments.reachedAt[at("start")], 0);
  EXPECT_EQ(moments.reachedAt[at("fetch")], 10);
  EXPECT_EQ(moments.reachedAt[at("orders")], 20);
  EXPECT_EQ(moments.reachedAt[at("import end")], 30);
  EXPECT_EQ(moments.reachedAt[at("status sweep")], 30);
  EXPECT_EQ(moments.reachedAt[at("export")], -1);
  EXPECT_EQ(moments.stepsAt[at("orders")], (QList<qint64>{20, 30})) << "a step line once whole, none after the loop";
}

TEST(LogWatch, TakesTheOrderFilesDocumentsStoredAndArchived) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  LogWatch watch(folder.path());
  append(log,
         "Standard: 01.01.26 12:00:00 - XML-Datei Start ---\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei laden: /job/orders/order-0004.xml\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Beleg Start ---\r\n"
         "Standard: 01.01.26 12:00:00 - Beleg wurde angelegt/gespeichert, Belegart: Web-Shop Bestellung (VPW)\r\n");
  watch.read(10);
  ASSERT_NE(watch.storedNotArchived(), nullptr) << "a document stored, its file not archived";
  EXPECT_EQ(watch.storedNotArchived()->name, QStringLiteral("order-0004.xml"));
  append(log,
         "Standard: 01.01.26 12:00:00 - XML-Beleg Start ---\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Beleg verarbeiten, Bestell-Nr: KT-5\r\n");
  watch.read(20);
  EXPECT_NE(watch.storedNotArchived(), nullptr) << "the next order of the file is still in the window";
  append(log,
         "Standard: 01.01.26 12:00:00 - Beleg (Vorverkaufsbeleg als Interessent) wurde angelegt/gespeichert, ...\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei archiviert: order-0004.xml\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei Start ---\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei laden: /job/orders/order-0005.xml\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Beleg Start ---\r\n");
  watch.read(30);
  EXPECT_EQ(watch.storedNotArchived(), nullptr) << "archived; the next file has nothing stored yet";
  append(log,
         "Standard: 01.01.26 12:00:00 - Beleg wurde angelegt/gespeichert, ...\r\n"
         "Standard: !! 01.01.26 12:00:00 - FEHLER: something after the store\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei mit Fehlern archiviert unter '/job/archive/ERRORS/' : order-0005.xml\r\n"
         "Standard: 01.01.26 12:00:00 - Zusammenfassung ---\r\n");
  watch.read(40);
  EXPECT_EQ(watch.storedNotArchived(), nullptr);
  const PhaseMoments& moments = watch.moments();
  ASSERT_EQ(moments.files.size(), 2);
  EXPECT_EQ(moments.files[0].orders, 2);
  EXPECT_EQ(moments.files[0].archivedAt, 30);
  ASSERT_EQ(moments.files[0].stored.size(), 2);
  EXPECT_EQ(moments.files[0].stored[1].order, 1);
  EXPECT_EQ(moments.files[0].stored[1].at, 30);
  EXPECT_EQ(moments.files[1].name, QStringLiteral("order-0005.xml"));
  EXPECT_EQ(moments.files[1].archivedAt, 40) << "a file with errors is archived too";
  const OrderFileMoments* file = nullptr;
  ASSERT_NE(moments.storedDocument(2, &file), nullptr);
  EXPECT_EQ(moments.storedDocument(2)->at, 40);
  EXPECT_EQ(file->name, QStringLiteral("order-0005.xml")) << "the run's third document stored";
  EXPECT_EQ(moments.storedDocument(3), nullptr);
  EXPECT_EQ(watch.errorLines().size(), 1);
}

TEST(LogWatch, TakesTheExportFilesWritesFromTheTraceBeforeEach) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  LogWatch watch(folder.path());
  append(log,
         "Extended: 01.01.26 12:00:00 - Kundenexport-RecordSource: before the export, not a write\r\n"
         "Standard: 01.01.26 12:00:00 - Start Export / Upload ---\r\n"
         "Standard: 01.01.26 12:00:00 - Start Kunden-Export ---\r\n"
         "Extended: 01.01.26 12:00:00 - Kundenexport-RecordSource: SELECT ...\r\n");
  watch.read(10);
  EXPECT_TRUE(watch.writingExportFile());
  append(log,
         "Standard: 01.01.26 12:00:00 - Kunden-Export (CSV): Datei '/job/export/_tmp_kunden.csv',14 "
         "Kundendatens\xe4tze wurden exportiert\r\n");
  watch.read(20);
  EXPECT_FALSE(watch.writingExportFile()) << "written";
  append(log,
         "Standard: 01.01.26 12:00:00 - Kunden-Export OK: Temp-Datei '/job/export/_tmp_kunden.csv' unbenannt nach ...\r\n"
         "Extended: 01.01.26 12:00:00 - Kundenexport-RecordSource: SELECT ...\r\n"
         "Standard: !! 01.01.26 12:00:00 - FEHLER: Kunden-Export (XML): failed\r\n"
         "Extended: 01.01.26 12:00:00 - Artikelexport CSV-RecordSource: SELECT ...\r\n"
         "Standard: 01.01.26 12:00:00 - Artikel-Export (CSV): Datei '/job/export/_tmp_artikel.csv', keine "
         "Datens\xe4tze f\xfcr Export gefunden\r\n"
         "Extended: 01.01.26 12:00:00 - Vorgangs-Beleg-Export-RecordSource: SELECT ...\r\n");
  watch.read(30);
  EXPECT_TRUE(watch.writingExportFile());
  append(log, "Standard: 01.01.26 12:00:00 - ZIP - Kundenexport-Datei (/job/export/kunden.csv) gezippt nach ...\r\n");
  watch.read(40);
  EXPECT_FALSE(watch.writingExportFile()) << "the export's end ends its write";
  const QList<ExportWrite>& writes = watch.moments().writes;
  ASSERT_EQ(writes.size(), 4);
  EXPECT_EQ(writes[0].begunAt, 10);
  EXPECT_EQ(writes[0].endedAt, 20);
  EXPECT_EQ(writes[0].file, QStringLiteral("kunden.csv")) << "named by its end line, without \"_tmp_\"";
  EXPECT_EQ(writes[2].file, QStringLiteral("artikel.csv"));
  EXPECT_EQ(writes[1].endedAt, -1) << "a failed write, ended by the next one's begin";
  EXPECT_EQ(writes[2].endedAt, 30) << "nothing to write ends it too";
  EXPECT_EQ(writes[3].endedAt, -1);
  EXPECT_FALSE(writes[3].open);
}

TEST(PhaseTimes, TakesEachPhaseFromTheRunAndTheOrderLoopByItsSteps) {
  PhaseMoments withoutStockExport = measuredRun();
  withoutStockExport.reachedAt[at("stock export")] = -1;
  withoutStockExport.reachedAt[at("end")] = -1;
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  const PhaseTimes shorter(withoutStockExport, 2880, kPickup);
  struct Case {
    const PhaseTimes& times;
    const char* phase;
    int pending;
    bool passes;
    qint64 lengthMs;
  };
  const Case cases[] = {
      {times, "start", 5, true, 400},
      {times, "fetch", 0, true, 2000},
      {times, "orders", 5, true, 300},
      {times, "orders", 12, true, 510},
      {times, "orders", 1, true, 180},
      {times, "orders", 0, false, 0},
      {times, "import end", 5, true, 1},
      {times, "import end", 0, false, 0},
      {times, "status sweep", 0, true, 9},
      {times, "stock export", 5, true, 0},
      {times, "end", 5, true, 75},
      {shorter, "upload", 5, true, 20},
      {shorter, "stock export", 5, false, 0},
      {shorter, "end", 5, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.times.passes(at(c.phase), c.pending), c.passes) << c.phase << " with " << c.pending;
    EXPECT_EQ(c.times.lengthMs(at(c.phase), c.pending, kPickup), c.lengthMs) << c.phase << " with " << c.pending;
  }
  EXPECT_EQ(times.stepMs(at("orders"), 0), 180);
  EXPECT_EQ(times.stepMs(at("orders"), 3), 30);
  EXPECT_EQ(times.storedWindowMs(0), 8) << "files archived 8, 6, 8 and 10 ms after their last document";
  EXPECT_EQ(times.storedWindowMs(3), 8 + 3 * 30) << "and the further orders of a list before that";
  EXPECT_EQ(times.exportFiles(), 5);
  EXPECT_EQ(times.writeMs(0), 8);
  EXPECT_EQ(times.writeMs(2), 2);
  EXPECT_EQ(times.exportFile(0), QStringLiteral("kunden.csv"));
  EXPECT_EQ(times.exportFile(2), QString()) << "the run's lines named no file";
  EXPECT_EQ(times.writeMs(5), -1);
}

TEST(PhaseTimes, KeepsTheFetchForEachKindOfRunStart) {
  PhaseTimes times(measuredRun(), kRunMs, kPickup);
  const RunStart nothing{false, false};
  const RunStart left{false, true};
  const RunStart both{true, true};
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, kPickup), 2000);
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, both), -1) << "no run has shown two waits yet";
  // A run that found files in both folders waited twice; one that found none, not at all.
  PhaseMoments twice = measuredRun();
  for (std::size_t phase = at("orders"); phase < kPhaseCount; ++phase) twice.reachedAt[phase] += 2500;
  times.observe(twice, kRunMs + 2500, both);
  PhaseMoments none = measuredRun();
  for (std::size_t phase = at("orders"); phase < kPhaseCount; ++phase) none.reachedAt[phase] -= 1900;
  times.observe(none, kRunMs - 1900, nothing);
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, both), 4500);
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, nothing), 100);
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, kPickup), 2000) << "each kind keeps its own";
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, left), -1);
  EXPECT_EQ(times.lengthMs(at("start"), 5, left), 400) << "the other phases do not depend on it";
}

TEST(PhaseTimes, FollowsThePhasesALaterRunWentAllThrough) {
  PhaseTimes times(measuredRun(), kRunMs, kPickup);
  // Killed in its export: the sweep had reports to send, the first order went faster.
  PhaseMoments killed;
  killed.reachedAt[at("fetch")] = 500;
  killed.reachedAt[at("orders")] = 2500;
  killed.reachedAt[at("import end")] = 2600;
  killed.reachedAt[at("status sweep")] = 2600;
  killed.reachedAt[at("export")] = 3100;
  killed.stepsAt[at("orders")] = {2500, 2540};
  times.observe(killed, -1, kPickup);
  EXPECT_EQ(times.lengthMs(at("start"), 2, kPickup), 500);
  EXPECT_EQ(times.lengthMs(at("orders"), 4, kPickup), 40 + 3 * 60);
  EXPECT_EQ(times.lengthMs(at("import end"), 2, kPickup), 0);
  EXPECT_EQ(times.lengthMs(at("status sweep"), 2, kPickup), 500);
  EXPECT_EQ(times.lengthMs(at("export"), 2, kPickup), 140) << "the phase the run was killed in keeps its length";
  EXPECT_EQ(times.lengthMs(at("end"), 2, kPickup), 75);
  EXPECT_EQ(times.storedWindowMs(0), 8) << "no file archived in it";
  EXPECT_EQ(times.writeMs(0), 8) << "no file written in it";

  // An unkilled run without orders: its last phase ends with it, the order loop keeps its times.
  PhaseMoments unkilled = measuredRun();
  unkilled.reachedAt[at("orders")] = -1;
  unkilled.reachedAt[at("import end")] = -1;
  unkilled.stepsAt[at("orders")].clear();
  unkilled.reachedAt[at("end")] = 2900;
  times.observe(unkilled, 3000, kPickup);
  EXPECT_EQ(times.lengthMs(at("orders"), 4, kPickup), 220);
  EXPECT_EQ(times.lengthMs(at("end"), 2, kPickup), 100);
  EXPECT_EQ(times.lengthMs(at("fetch"), 2, kPickup), 2301) << "up to the next phase the run reached";

  // A run of one order: its first step is the whole loop, the further ones keep their length.
  PhaseMoments oneOrder = measuredRun();
  oneOrder.stepsAt[at("orders")] = {2401};
  oneOrder.files = {{QStringLiteral("order-0001.xml"), 1, {{0, 2650}}, 2670}};
  oneOrder.writes[0].endedAt = 2742;
  times.observe(oneOrder, kRunMs, kPickup);
  EXPECT_EQ(times.lengthMs(at("orders"), 4, kPickup), 300 + 3 * 60);
  EXPECT_EQ(times.storedWindowMs(1), 20 + 60) << "the file of the latest run";
  EXPECT_EQ(times.writeMs(0), 8) << "written in 8, 8 and 30 ms: the shorter of the last two";
  times.observe(oneOrder, kRunMs, kPickup);
  EXPECT_EQ(times.writeMs(0), 30) << "written in 30 ms twice";

  // A phase the measured run did not go through stays out, whatever a later run shows.
  PhaseMoments withoutEnd = measuredRun();
  withoutEnd.reachedAt[at("end")] = -1;
  PhaseTimes noEnd(withoutEnd, kRunMs, kPickup);
  noEnd.observe(measuredRun(), kRunMs, kPickup);
  EXPECT_FALSE(noEnd.passes(at("end"), 5));
}

// Plans `kills` kills of runs like `outlook` and counts them by phase, checking that each moment
// lies within the phase, step or window it was drawn in.
std::map<std::string, int> plan(int kills, const RunOutlook& outlook, std::uint64_t seed,
                                std::vector<KillMoment>* moments) {
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, seed);
  const int pending = outlook.pendingOrders();
  std::map<std::string, int> counts;
  for (int i = 0; i < kills; ++i) {
    const KillMoment moment = planner.next(outlook);
    const char* name = kPhases[moment.phase].name;
    EXPECT_TRUE(times.passes(moment.phase, pending)) << name << " with " << pending;
    if (moment.window == Window::StoredInFileOfOne || moment.window == Window::StoredInFileOfSeveral) {
      EXPECT_EQ(moment.phase, at("orders"));
      EXPECT_GE(moment.occurrence, 0);
      EXPECT_LT(moment.occurrence, pending) << "one document stored per waiting order";
      const RunOutlook::WaitingOrder& order = outlook.orders.at(moment.occurrence);
      EXPECT_EQ(order.fileOrders > 1, moment.window == Window::StoredInFileOfSeveral) << "order " << moment.occurrence;
      EXPECT_EQ(moment.spanMs, times.storedWindowMs(order.after));
    } else if (moment.window == Window::ExportFileWritten) {
      EXPECT_EQ(moment.phase, at("export"));
      EXPECT_EQ(moment.spanMs, times.writeMs(moment.occurrence));
      EXPECT_EQ(moment.file, times.exportFile(moment.occurrence));
      EXPECT_EQ(moment.afterMs, 0) << "as soon as the folder shows the file written";
    } else if (kPhases[moment.phase].step != nullptr) {
      EXPECT_GE(moment.step, 0);
      EXPECT_LT(moment.step, pending) << "a step per waiting order";
      EXPECT_EQ(moment.spanMs, times.stepMs(moment.phase, moment.step));
    } else {
      EXPECT_EQ(moment.step, 0) << name;
      EXPECT_EQ(moment.spanMs, times.lengthMs(moment.phase, pending, outlook.start)) << name;
    }
    EXPECT_GE(moment.spanMs, kShortestSpanMs) << name;
    EXPECT_GE(moment.afterMs, 0);
    EXPECT_LT(moment.afterMs, moment.spanMs) << name;
    ++counts[name];
    if (moments != nullptr) moments->push_back(moment);
  }
  return counts;
}

int sum(const std::map<std::string, int>& counts, std::initializer_list<const char*> phases) {
  int total = 0;
  for (const char* phase : phases) total += counts.count(phase) != 0 ? counts.at(phase) : 0;
  return total;
}

TEST(KillPlanner, GivesTheOrderLoopAndTheStagesAfterTheImportAQuarterEach) {
  for (const int kills : {2, 3, 6, 200}) {
    for (const std::uint64_t seed : {1U, 20260203U, 77U}) {
      const std::map<std::string, int> counts = plan(kills, outlookOf(5), seed, nullptr);
      const int orders = sum(counts, {"orders"});
      const int after = sum(counts, {"status sweep", "export", "zip", "upload"});
      EXPECT_GE(orders, 1) << kills << " kills, seed " << seed;
      EXPECT_GE(after, 1) << kills << " kills, seed " << seed;
      EXPECT_GE(4 * orders, kills) << kills << " kills, seed " << seed;
      EXPECT_GE(4 * after, kills) << kills << " kills, seed " << seed;
      if (kills < 200) continue;
      for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
        // The import's end (1 ms) and the stock export (0 ms) take no measurable time.
        const bool measurable = phase != at("import end") && phase != at("stock export");
        EXPECT_EQ(counts.count(kPhases[phase].name), measurable ? 1U : 0U) << kPhases[phase].name << ", seed " << seed;
      }
      for (const char* phase : {"status sweep", "export", "zip", "upload"}) EXPECT_GE(counts.at(phase), 12) << phase;
    }
  }
}

TEST(KillPlanner, HitsEveryOrderOfARun) {
  std::vector<KillMoment> moments;
  plan(300, outlookOf(5), 20260203, &moments);
  std::map<int, int> perStep;
  std::map<int, int> perDocument;
  for (const KillMoment& moment : moments) {
    if (moment.phase != at("orders")) continue;
    if (moment.window == Window::None) ++perStep[moment.step];
    if (moment.window != Window::None) ++perDocument[moment.occurrence];
  }
  ASSERT_EQ(perStep.size(), 5U);
  for (const auto& [step, count] : perStep) EXPECT_GE(count, 3) << "order " << step + 1;
  ASSERT_EQ(perDocument.size(), 5U) << "after each one's document stored";
  for (const auto& [document, count] : perDocument) EXPECT_GE(count, 3) << "document " << document + 1;
}

TEST(KillPlanner, GivesTheOrderLoopsFirstTurnsToTheWindowAfterAStoredDocument) {
  // The suite's run of 6 kills gives the order loop 2: the window after a document stored in a file
  // of one order, then in a file of several; then an order's begin, and again.
  for (const std::uint64_t seed : {1U, 2U, 20260203U}) {
    std::vector<KillMoment> moments;
    plan(9, outlookOf(5), seed, &moments);
    std::vector<Window> orderLoop;
    for (const KillMoment& moment : moments) {
      if (moment.phase == at("orders")) orderLoop.push_back(moment.window);
    }
    const std::vector<Window> expected = {Window::StoredInFileOfOne, Window::StoredInFileOfSeveral, Window::None};
    EXPECT_EQ(orderLoop, expected) << "seed " << seed;
  }
  // Without a list among the waiting orders, its turn goes to the next.
  RunOutlook singles = outlookOf(3);
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, 1);
  EXPECT_EQ(planner.next(singles).window, Window::StoredInFileOfOne);
  planner.next(singles);
  planner.next(singles);
  const KillMoment second = planner.next(singles);
  EXPECT_EQ(second.phase, at("orders"));
  EXPECT_EQ(second.window, Window::None);
}

TEST(KillPlanner, GivesTheFirstTurnOfTheStagesAfterTheImportToAnExportFileBeingWritten) {
  for (const std::uint64_t seed : {1U, 2U, 20260203U}) {
    std::vector<KillMoment> moments;
    plan(60, outlookOf(5), seed, &moments);
    std::vector<int> files;
    bool first = true;
    for (const KillMoment& moment : moments) {
      const bool after = moment.phase >= at("status sweep") && moment.phase <= at("upload");
      if (!after) continue;
      if (first) {
        EXPECT_EQ(moment.window, Window::ExportFileWritten) << "seed " << seed;
      }
      first = false;
      if (moment.window == Window::ExportFileWritten) files.push_back(moment.occurrence);
    }
    // The files by turns in the order written, the third left out: no line named it.
    ASSERT_EQ(files.size(), 4U) << "a fifth of 20 kills, seed " << seed;
    EXPECT_EQ(files, (std::vector<int>{0, 1, 3, 4})) << "seed " << seed;
  }
}

TEST(KillPlanner, LeavesOutWhatTakesNoMeasurableTimeAndAFetchNoRunLikeItHasShown) {
  // The measured run found its orders in the pickup folder; a run that finds files a killed run left
  // in the order folder waits once more, for how long no run has shown yet.
  const std::map<std::string, int> likeMeasured = plan(200, outlookOf(5), 20260203, nullptr);
  const std::map<std::string, int> leftOver = plan(200, outlookOf(5, {true, true}), 20260203, nullptr);
  EXPECT_GE(likeMeasured.count("fetch"), 1U);
  EXPECT_EQ(leftOver.count("fetch"), 0U);
  for (const auto* counts : {&likeMeasured, &leftOver}) {
    EXPECT_EQ(counts->count("import end"), 0U) << "1 ms";
    EXPECT_EQ(counts->count("stock export"), 0U) << "0 ms";
    EXPECT_GE(counts->at("start"), 20);
    EXPECT_GE(counts->at("end"), 20);
  }
}

TEST(KillPlanner, LeavesOutTheOrderLoopWhenNoOrderWaits) {
  const std::map<std::string, int> counts = plan(12, outlookOf(0), 20260203, nullptr);
  EXPECT_EQ(sum(counts, {"orders", "import end"}), 0);
  EXPECT_EQ(sum(counts, {"status sweep", "export", "zip", "upload"}), 6) << "the turn of the order loop passes on";
}

TEST(KillPlanner, ASeedGivesTheSamePlanAgain) {
  std::vector<KillMoment> first;
  std::vector<KillMoment> again;
  std::vector<KillMoment> other;
  plan(30, outlookOf(5), 20260203, &first);
  plan(30, outlookOf(5), 20260203, &again);
  plan(30, outlookOf(5), 20260204, &other);
  const auto same = [](const std::vector<KillMoment>& a, const std::vector<KillMoment>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KillMoment& x, const KillMoment& y) {
      return x.phase == y.phase && x.step == y.step && x.window == y.window && x.occurrence == y.occurrence &&
             x.afterMs == y.afterMs;
    });
  };
  EXPECT_TRUE(same(first, again));
  EXPECT_FALSE(same(first, other));
}

}  // namespace
}  // namespace zamo::killtest
