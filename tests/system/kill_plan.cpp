#include "kill_plan.h"

#include <algorithm>
#include <string_view>

namespace zamo::killtest {
namespace {

constexpr std::size_t kOrders = phaseIndex("orders");
constexpr std::size_t kImportEnd = phaseIndex("import end");

// The phases where a crash can import twice, lose an order or leave a half written file or a
// recorded status or upload behind: the order loop, and the stages that follow the import.
constexpr std::string_view kAfterImport[] = {"status sweep", "export", "zip", "upload"};

bool afterImport(std::size_t phase) {
  return std::find(std::begin(kAfterImport), std::end(kAfterImport), kPhases[phase].name) != std::end(kAfterImport);
}

}  // namespace

PhaseTimes::PhaseTimes(const PhaseMoments& moments, qint64 runMs) {
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) m_passed[phase] = moments.reachedAt[phase] >= 0;
  observe(moments, runMs);
}

void PhaseTimes::observe(const PhaseMoments& moments, qint64 endMs) {
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    const qint64 begun = moments.reachedAt[phase];
    if (!m_passed[phase] || begun < 0) continue;
    qint64 end = endMs;
    for (std::size_t later = phase + 1; later < kPhaseCount; ++later) {
      if (moments.reachedAt[later] >= 0) {
        end = moments.reachedAt[later];
        break;
      }
    }
    if (end < 0) continue;  // killed in it
    const QList<qint64>& steps = moments.stepsAt[phase];
    if (kPhases[phase].step == nullptr || steps.size() == 1) {
      m_lengthMs[phase] = std::max<qint64>(0, end - begun);
    } else if (steps.size() > 1) {
      m_lengthMs[phase] = std::max<qint64>(0, steps[1] - begun);
      m_furtherStepMs[phase] = std::max<qint64>(0, end - steps[1]) / (steps.size() - 1);
    }
  }
}

bool PhaseTimes::passes(std::size_t phase, int pendingOrders) const {
  if (phase >= kPhaseCount || !m_passed[phase]) return false;
  return pendingOrders > 0 || (phase != kOrders && phase != kImportEnd);
}

qint64 PhaseTimes::lengthMs(std::size_t phase, int pendingOrders) const {
  if (!passes(phase, pendingOrders)) return 0;
  if (kPhases[phase].step == nullptr) return m_lengthMs[phase];
  return m_lengthMs[phase] + m_furtherStepMs[phase] * (pendingOrders - 1);
}

KillPlanner::KillPlanner(const PhaseTimes& times, std::uint64_t seed) : m_times(times), m_random(seed) {
  // Whether a phase belongs to a group does not depend on the orders; whether a run goes through
  // it is asked kill by kill.
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    if (!m_times.passes(phase, 1)) continue;
    m_groups[phase == kOrders ? 0 : afterImport(phase) ? 1 : 2].push_back(phase);
  }
  for (std::vector<std::size_t>& group : m_groups) std::shuffle(group.begin(), group.end(), m_random);
}

KillMoment KillPlanner::next(int pendingOrders) {
  for (std::size_t tried = 0; tried < m_groups.size(); ++tried) {
    const std::size_t group = (m_nextGroup + tried) % m_groups.size();
    const std::vector<std::size_t>& phases = m_groups[group];
    for (std::size_t turn = 0; turn < phases.size(); ++turn) {
      const std::size_t phase = phases[(m_turns[group] + turn) % phases.size()];
      if (!m_times.passes(phase, pendingOrders)) continue;
      m_turns[group] += turn + 1;
      m_nextGroup = (group + 1) % m_groups.size();
      int step = 0;
      qint64 span = m_times.lengthMs(phase, pendingOrders);
      if (kPhases[phase].step != nullptr) {
        // A phase with steps has one per waiting order.
        step = std::uniform_int_distribution<int>(0, pendingOrders - 1)(m_random);
        span = m_times.stepMs(phase, step);
      }
      const qint64 after = std::uniform_int_distribution<qint64>(0, std::max<qint64>(0, span - 1))(m_random);
      return {phase, step, after, span};
    }
  }
  // The start is in every run, and in the last group unless the measured run never began.
  return {0, 0, 0, 0};
}

}  // namespace zamo::killtest
