#include "kill_plan.h"

#include <algorithm>
#include <cmath>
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

PhaseTimes::PhaseTimes(const std::array<qint64, kPhaseCount>& reachedAt, qint64 runMs, int orders) {
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) m_passed[phase] = reachedAt[phase] >= 0;
  observe(reachedAt, runMs, orders);
}

void PhaseTimes::observe(const std::array<qint64, kPhaseCount>& reachedAt, qint64 endMs, int orders) {
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    if (!m_passed[phase] || reachedAt[phase] < 0) continue;
    qint64 end = endMs;
    for (std::size_t later = phase + 1; later < kPhaseCount; ++later) {
      if (reachedAt[later] >= 0) {
        end = reachedAt[later];
        break;
      }
    }
    if (end < 0) continue;  // killed in it
    const qint64 length = std::max<qint64>(0, end - reachedAt[phase]);
    if (phase != kOrders) {
      m_lengthMs[phase] = length;
    } else if (orders > 0) {
      m_perOrderMs = static_cast<double>(length) / orders;
    }
  }
}

bool PhaseTimes::passes(std::size_t phase, int pendingOrders) const {
  if (phase >= kPhaseCount || !m_passed[phase]) return false;
  return pendingOrders > 0 || (phase != kOrders && phase != kImportEnd);
}

qint64 PhaseTimes::lengthMs(std::size_t phase, int pendingOrders) const {
  if (!passes(phase, pendingOrders)) return 0;
  if (phase == kOrders) return static_cast<qint64>(std::ceil(m_perOrderMs * pendingOrders));
  return m_lengthMs[phase];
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
    for (std::size_t step = 0; step < phases.size(); ++step) {
      const std::size_t phase = phases[(m_turns[group] + step) % phases.size()];
      if (!m_times.passes(phase, pendingOrders)) continue;
      m_turns[group] += step + 1;
      m_nextGroup = (group + 1) % m_groups.size();
      const qint64 length = m_times.lengthMs(phase, pendingOrders);
      return {phase, std::uniform_int_distribution<qint64>(0, std::max<qint64>(0, length - 1))(m_random), length};
    }
  }
  // The start is in every run, and in the last group unless the measured run never began.
  return {0, 0};
}

}  // namespace zamo::killtest
