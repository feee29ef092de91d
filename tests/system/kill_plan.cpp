#include "kill_plan.h"

#include <algorithm>
#include <string_view>

namespace zamo::killtest {
namespace {

// The phases where a crash can import twice, lose an order or leave a half written file or a
// recorded status or upload behind: the order loop, and the stages that follow the import.
constexpr std::string_view kAfterImport[] = {"status sweep", "export", "zip", "upload"};

bool afterImport(std::size_t phase) {
  return std::find(std::begin(kAfterImport), std::end(kAfterImport), kPhases[phase].name) != std::end(kAfterImport);
}

std::size_t startIndex(const RunStart& start) { return (start.pickupFiles ? 1 : 0) + (start.orderFolderFiles ? 2 : 0); }

}  // namespace

PhaseTimes::PhaseTimes(const PhaseMoments& moments, qint64 runMs, const RunStart& start) {
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) m_passed[phase] = moments.reachedAt[phase] >= 0;
  observe(moments, runMs, start);
}

void PhaseTimes::observe(const PhaseMoments& moments, qint64 endMs, const RunStart& start) {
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
    if (phase == kFetch) m_fetchMs[startIndex(start)] = m_lengthMs[phase];
  }

  // The files archived after their last order's document: how long each stayed unarchived.
  qint64 sum = 0;
  int files = 0;
  for (const OrderFileMoments& file : moments.files) {
    if (file.archivedAt < 0 || file.stored.isEmpty() || file.stored.last().order != file.orders - 1) continue;
    sum += std::max<qint64>(0, file.archivedAt - file.stored.last().at);
    ++files;
  }
  if (files > 0) m_archivedAfterMs = sum / files;

  for (qsizetype file = 0; file < moments.writes.size(); ++file) {
    const ExportWrite& write = moments.writes[file];
    if (static_cast<std::size_t>(file) >= m_writeMs.size()) {
      m_writeMs.resize(file + 1, -1);
      m_lastWriteMs.resize(file + 1, -1);
      m_writeFiles.resize(file + 1);
    }
    if (!write.file.isEmpty()) m_writeFiles[file] = write.file;
    if (write.endedAt < 0) continue;
    const qint64 took = std::max<qint64>(0, write.endedAt - write.begunAt);
    m_writeMs[file] = m_lastWriteMs[file] < 0 ? took : std::min(took, m_lastWriteMs[file]);
    m_lastWriteMs[file] = took;
  }
}

bool PhaseTimes::passes(std::size_t phase, int pendingOrders) const {
  if (phase >= kPhaseCount || !m_passed[phase]) return false;
  return pendingOrders > 0 || (phase != kOrders && phase != kImportEnd);
}

qint64 PhaseTimes::lengthMs(std::size_t phase, int pendingOrders, const RunStart& start) const {
  if (!passes(phase, pendingOrders)) return 0;
  if (phase == kFetch) return m_fetchMs[startIndex(start)];
  if (kPhases[phase].step == nullptr) return m_lengthMs[phase];
  return m_lengthMs[phase] + m_furtherStepMs[phase] * (pendingOrders - 1);
}

qint64 PhaseTimes::storedWindowMs(int after) const {
  if (m_archivedAfterMs < 0) return -1;
  return m_archivedAfterMs + m_furtherStepMs[kOrders] * after;
}

qint64 PhaseTimes::writeMs(int file) const {
  return file >= 0 && static_cast<std::size_t>(file) < m_writeMs.size() ? m_writeMs[file] : -1;
}

KillPlanner::KillPlanner(const PhaseTimes& times, std::uint64_t seed) : m_times(times), m_random(seed) {
  // Whether a phase belongs to a group does not depend on the orders; whether a run goes through
  // it is asked kill by kill.
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    if (!m_times.passes(phase, 1)) continue;
    m_groups[phase == kOrders ? 0 : afterImport(phase) ? 1 : 2].push_back({phase, Window::None});
  }
  for (std::vector<Turn>& group : m_groups) std::shuffle(group.begin(), group.end(), m_random);
  // The windows first: the order loop's, then its orders' begins; the export's file writes before
  // the stages after the import.
  if (!m_groups[0].empty()) {
    m_groups[0].insert(m_groups[0].begin(),
                       {{kOrders, Window::StoredInFileOfOne}, {kOrders, Window::StoredInFileOfSeveral}});
  }
  if (m_times.passes(kExport, 1)) m_groups[1].insert(m_groups[1].begin(), Turn{kExport, Window::ExportFileWritten});
}

KillMoment KillPlanner::place(const Turn& turn, const RunOutlook& outlook) {
  KillMoment moment;
  moment.phase = turn.phase;
  moment.window = turn.window;
  const int pending = outlook.pendingOrders();
  if (!m_times.passes(turn.phase, pending)) return moment;
  switch (turn.window) {
    case Window::None:
      moment.spanMs = m_times.lengthMs(turn.phase, pending, outlook.start);
      if (kPhases[turn.phase].step != nullptr) {
        // A phase with steps has one per waiting order.
        moment.step = std::uniform_int_distribution<int>(0, pending - 1)(m_random);
        moment.spanMs = m_times.stepMs(turn.phase, moment.step);
      }
      break;
    case Window::StoredInFileOfOne:
    case Window::StoredInFileOfSeveral: {
      // A drawn order of a file of that kind; the n-th waiting order is the n-th document stored.
      const bool several = turn.window == Window::StoredInFileOfSeveral;
      std::vector<int> candidates;
      for (std::size_t order = 0; order < outlook.orders.size(); ++order) {
        if ((outlook.orders[order].fileOrders > 1) == several) candidates.push_back(static_cast<int>(order));
      }
      if (candidates.empty()) return moment;
      moment.occurrence = candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(m_random)];
      moment.spanMs = m_times.storedWindowMs(outlook.orders[moment.occurrence].after);
      break;
    }
    case Window::ExportFileWritten:
      // The files by turns, each one a run was seen writing and naming. Its kill comes as soon as
      // the folder shows the file being written (Job::run), however short the write: no moment is
      // drawn in it.
      for (int tried = 0; tried < m_times.exportFiles(); ++tried) {
        const int file = (m_nextWrite + tried) % m_times.exportFiles();
        if (m_times.writeMs(file) < 0 || m_times.exportFile(file).isEmpty()) continue;
        m_nextWrite = file + 1;
        moment.occurrence = file;
        moment.file = m_times.exportFile(file);
        moment.spanMs = m_times.writeMs(file);
        return moment;
      }
      return moment;
  }
  if (moment.spanMs < kShortestSpanMs) {
    moment.spanMs = -1;
    return moment;
  }
  moment.afterMs = std::uniform_int_distribution<qint64>(0, moment.spanMs - 1)(m_random);
  return moment;
}

KillMoment KillPlanner::next(const RunOutlook& outlook) {
  for (std::size_t tried = 0; tried < m_groups.size(); ++tried) {
    const std::size_t group = (m_nextGroup + tried) % m_groups.size();
    const std::vector<Turn>& turns = m_groups[group];
    for (std::size_t turn = 0; turn < turns.size(); ++turn) {
      const KillMoment moment = place(turns[(m_turns[group] + turn) % turns.size()], outlook);
      if (!moment.drawnInPhase()) continue;
      m_turns[group] += turn + 1;
      m_nextGroup = (group + 1) % m_groups.size();
      return moment;
    }
  }
  // The start is in every run, and in the last group unless the measured run never began.
  return {0, 0, Window::None, 0, QString(), 0, 0};
}

}  // namespace zamo::killtest
