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
// export was passed over between two looks.
PhaseMoments measuredRun() {
  PhaseMoments moments;
  moments.reachedAt = {0, 400, 2400, 2700, 2701, 2710, 2850, 2853, 2875, 2875};
  moments.stepsAt[phaseIndex("orders")] = {2401, 2580, 2610, 2640, 2670};
  return moments;
}
constexpr qint64 kRunMs = 2950;

std::size_t at(const char* name) { return phaseIndex(name); }

void append(const QString& file, const QByteArray& text) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::Append));
  out.write(text);
}

TEST(LogWatch, TakesThePhasesAndTheStepsAsTheLinesArrive) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200.LOG"));
  const QString extended = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  append(log, "an earlier run: Start Beleg-Import\r\n");
  LogWatch watch(folder.path());
  append(log, "Start Beleg-Import ---\r\n");
  append(extended, "XML-Datei Start ---\r\n");
  watch.read(10);
  append(log, "XML-Datei Start ---\r\nXML-Beleg Start ---\r\nXML-Beleg St");
  watch.read(20);
  EXPECT_EQ(watch.phase(), at("orders"));
  append(log,
         "art ---\r\nZusammenfassung ---\r\nBelegstatus-Aktualisierung wird gepr\xfc"
         "ft\r\nXML-Beleg Start\r\n");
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

TEST(PhaseTimes, TakesEachPhaseFromTheRunAndTheOrderLoopByItsSteps) {
  PhaseMoments withoutStockExport = measuredRun();
  withoutStockExport.reachedAt[at("stock export")] = -1;
  withoutStockExport.reachedAt[at("end")] = -1;
  const PhaseTimes times(measuredRun(), kRunMs);
  const PhaseTimes shorter(withoutStockExport, 2880);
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
      {shorter, "upload", 5, true, 27},
      {shorter, "stock export", 5, false, 0},
      {shorter, "end", 5, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.times.passes(at(c.phase), c.pending), c.passes) << c.phase << " with " << c.pending;
    EXPECT_EQ(c.times.lengthMs(at(c.phase), c.pending), c.lengthMs) << c.phase << " with " << c.pending;
  }
  EXPECT_EQ(times.stepMs(at("orders"), 0), 180);
  EXPECT_EQ(times.stepMs(at("orders"), 3), 30);
}

TEST(PhaseTimes, FollowsThePhasesALaterRunWentAllThrough) {
  PhaseTimes times(measuredRun(), kRunMs);
  // Killed in its export: the sweep had reports to send, the first order went faster.
  PhaseMoments killed;
  killed.reachedAt[at("fetch")] = 500;
  killed.reachedAt[at("orders")] = 2500;
  killed.reachedAt[at("import end")] = 2600;
  killed.reachedAt[at("status sweep")] = 2600;
  killed.reachedAt[at("export")] = 3100;
  killed.stepsAt[at("orders")] = {2500, 2540};
  times.observe(killed, -1);
  EXPECT_EQ(times.lengthMs(at("start"), 2), 500);
  EXPECT_EQ(times.lengthMs(at("orders"), 4), 40 + 3 * 60);
  EXPECT_EQ(times.lengthMs(at("import end"), 2), 0);
  EXPECT_EQ(times.lengthMs(at("status sweep"), 2), 500);
  EXPECT_EQ(times.lengthMs(at("export"), 2), 140) << "the phase the run was killed in keeps its length";
  EXPECT_EQ(times.lengthMs(at("end"), 2), 75);

  // An unkilled run without orders: its last phase ends with it, the order loop keeps its times.
  PhaseMoments unkilled = measuredRun();
  unkilled.reachedAt[at("orders")] = -1;
  unkilled.reachedAt[at("import end")] = -1;
  unkilled.stepsAt[at("orders")].clear();
  unkilled.reachedAt[at("end")] = 2900;
  times.observe(unkilled, 3000);
  EXPECT_EQ(times.lengthMs(at("orders"), 4), 220);
  EXPECT_EQ(times.lengthMs(at("end"), 2), 100);
  EXPECT_EQ(times.lengthMs(at("fetch"), 2), 2301) << "up to the next phase the run reached";

  // A run of one order: its first step is the whole loop, the further ones keep their length.
  PhaseMoments oneOrder = measuredRun();
  oneOrder.stepsAt[at("orders")] = {2401};
  times.observe(oneOrder, kRunMs);
  EXPECT_EQ(times.lengthMs(at("orders"), 4), 300 + 3 * 60);

  // A phase the measured run did not go through stays out, whatever a later run shows.
  PhaseMoments withoutEnd = measuredRun();
  withoutEnd.reachedAt[at("end")] = -1;
  PhaseTimes noEnd(withoutEnd, kRunMs);
  noEnd.observe(measuredRun(), kRunMs);
  EXPECT_FALSE(noEnd.passes(at("end"), 5));
}

// Plans `kills` kills of runs that find `pending` orders and counts them by phase, checking that
// each moment lies within the phase the run goes through.
std::map<std::string, int> plan(int kills, int pending, std::uint64_t seed, std::vector<KillMoment>* moments) {
  const PhaseTimes times(measuredRun(), kRunMs);
  KillPlanner planner(times, seed);
  std::map<std::string, int> counts;
  for (int i = 0; i < kills; ++i) {
    const KillMoment moment = planner.next(pending);
    const char* name = kPhases[moment.phase].name;
    EXPECT_TRUE(times.passes(moment.phase, pending)) << name << " with " << pending;
    if (kPhases[moment.phase].step != nullptr) {
      EXPECT_GE(moment.step, 0);
      EXPECT_LT(moment.step, pending) << "a step per waiting order";
      EXPECT_EQ(moment.spanMs, times.stepMs(moment.phase, moment.step));
    } else {
      EXPECT_EQ(moment.step, 0) << name;
      EXPECT_EQ(moment.spanMs, times.lengthMs(moment.phase, pending)) << name;
    }
    EXPECT_GE(moment.afterMs, 0);
    EXPECT_LT(moment.afterMs, std::max<qint64>(1, moment.spanMs)) << name;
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
      const std::map<std::string, int> counts = plan(kills, 5, seed, nullptr);
      const int orders = sum(counts, {"orders"});
      const int after = sum(counts, {"status sweep", "export", "zip", "upload"});
      EXPECT_GE(orders, 1) << kills << " kills, seed " << seed;
      EXPECT_GE(after, 1) << kills << " kills, seed " << seed;
      EXPECT_GE(4 * orders, kills) << kills << " kills, seed " << seed;
      EXPECT_GE(4 * after, kills) << kills << " kills, seed " << seed;
      if (kills < 200) continue;
      for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
        EXPECT_GE(counts.count(kPhases[phase].name), 1U) << kPhases[phase].name << ", seed " << seed;
      }
      for (const char* phase : {"status sweep", "export", "zip", "upload"}) EXPECT_GE(counts.at(phase), 12) << phase;
    }
  }
}

TEST(KillPlanner, HitsEveryOrderOfARun) {
  std::vector<KillMoment> moments;
  plan(150, 5, 20260203, &moments);
  std::map<int, int> perStep;
  for (const KillMoment& moment : moments) {
    if (moment.phase == at("orders")) ++perStep[moment.step];
  }
  ASSERT_EQ(perStep.size(), 5U);
  for (const auto& [step, count] : perStep) EXPECT_GE(count, 3) << "order " << step + 1;
}

TEST(KillPlanner, LeavesOutTheOrderLoopWhenNoOrderWaits) {
  const std::map<std::string, int> counts = plan(12, 0, 20260203, nullptr);
  EXPECT_EQ(sum(counts, {"orders", "import end"}), 0);
  EXPECT_EQ(sum(counts, {"status sweep", "export", "zip", "upload"}), 6) << "the turn of the order loop passes on";
}

TEST(KillPlanner, ASeedGivesTheSamePlanAgain) {
  std::vector<KillMoment> first;
  std::vector<KillMoment> again;
  std::vector<KillMoment> other;
  plan(30, 5, 20260203, &first);
  plan(30, 5, 20260203, &again);
  plan(30, 5, 20260204, &other);
  const auto same = [](const std::vector<KillMoment>& a, const std::vector<KillMoment>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KillMoment& x, const KillMoment& y) {
      return x.phase == y.phase && x.step == y.step && x.afterMs == y.afterMs;
    });
  };
  EXPECT_TRUE(same(first, again));
  EXPECT_FALSE(same(first, other));
}

}  // namespace
}  // namespace zamo::killtest
