#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "kill_plan.h"

namespace zamo::killtest {
namespace {

// The phase times of an unkilled run of 5 orders as the log watch gives them: most of the run is
// the start and the wait of the fetch; the stock export was passed over between two looks.
std::array<qint64, kPhaseCount> measuredRun() {
  return {0, 400, 2400, 2700, 2701, 2710, 2850, 2853, 2875, 2875};
}
constexpr qint64 kRunMs = 2950;

std::size_t at(const char* name) { return phaseIndex(name); }

TEST(PhaseTimes, TakesEachPhaseFromTheRunAndTheOrderLoopPerOrder) {
  std::array<qint64, kPhaseCount> withoutStockExport = measuredRun();
  withoutStockExport[at("stock export")] = -1;
  withoutStockExport[at("end")] = -1;
  const PhaseTimes times(measuredRun(), kRunMs, 5);
  const PhaseTimes shorter(withoutStockExport, 2880, 5);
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
      {times, "orders", 12, true, 720},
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
}

TEST(PhaseTimes, FollowsThePhasesALaterRunWentAllThrough) {
  PhaseTimes times(measuredRun(), kRunMs, 5);
  // Killed in its export: the sweep had reports to send, the orders went faster.
  std::array<qint64, kPhaseCount> killed;
  killed.fill(-1);
  killed[at("start")] = 0;
  killed[at("fetch")] = 500;
  killed[at("orders")] = 2500;
  killed[at("import end")] = 2600;
  killed[at("status sweep")] = 2600;
  killed[at("export")] = 3100;
  times.observe(killed, -1, 2);
  EXPECT_EQ(times.lengthMs(at("start"), 2), 500);
  EXPECT_EQ(times.lengthMs(at("orders"), 4), 200);
  EXPECT_EQ(times.lengthMs(at("import end"), 2), 0);
  EXPECT_EQ(times.lengthMs(at("status sweep"), 2), 500);
  EXPECT_EQ(times.lengthMs(at("export"), 2), 140) << "the phase the run was killed in keeps its length";
  EXPECT_EQ(times.lengthMs(at("end"), 2), 75);

  // An unkilled run without orders: its last phase ends with it, the order loop keeps its pace.
  std::array<qint64, kPhaseCount> unkilled = measuredRun();
  unkilled[at("orders")] = -1;
  unkilled[at("import end")] = -1;
  unkilled[at("end")] = 2900;
  times.observe(unkilled, 3000, 0);
  EXPECT_EQ(times.lengthMs(at("orders"), 4), 200);
  EXPECT_EQ(times.lengthMs(at("end"), 2), 100);
  EXPECT_EQ(times.lengthMs(at("fetch"), 2), 2301) << "up to the next phase the run reached";

  // A phase the measured run did not go through stays out, whatever a later run shows.
  std::array<qint64, kPhaseCount> withoutEnd = measuredRun();
  withoutEnd[at("end")] = -1;
  PhaseTimes noEnd(withoutEnd, kRunMs, 5);
  noEnd.observe(measuredRun(), kRunMs, 5);
  EXPECT_FALSE(noEnd.passes(at("end"), 5));
}

// Plans `kills` kills of runs that find `pending` orders and counts them by phase, checking that
// each moment lies within the phase the run goes through.
std::map<std::string, int> plan(int kills, int pending, std::uint64_t seed, std::vector<KillMoment>* moments) {
  const PhaseTimes times(measuredRun(), kRunMs, 5);
  KillPlanner planner(times, seed);
  std::map<std::string, int> counts;
  for (int i = 0; i < kills; ++i) {
    const KillMoment moment = planner.next(pending);
    EXPECT_TRUE(times.passes(moment.phase, pending)) << kPhases[moment.phase].name << " with " << pending;
    EXPECT_GE(moment.afterMs, 0);
    EXPECT_LT(moment.afterMs, std::max<qint64>(1, times.lengthMs(moment.phase, pending))) << kPhases[moment.phase].name;
    ++counts[kPhases[moment.phase].name];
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
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const KillMoment& x, const KillMoment& y) { return x.phase == y.phase && x.afterMs == y.afterMs; });
  };
  EXPECT_TRUE(same(first, again));
  EXPECT_FALSE(same(first, other));
}

}  // namespace
}  // namespace zamo::killtest
