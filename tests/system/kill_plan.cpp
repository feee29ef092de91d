#include "kill_plan.h"

#include <algorithm>
#include <string_view>

namespace zamo::killtest {
namespace {

// The stages after the import: the status sweep, whose moments no file step marks, and those whose
// every moment a file step marks, which get no kill by the log.
constexpr std::string_view kStatusSweep = "status sweep";
constexpr std::string_view kMarkedByFileSteps[] = {"export", "zip", "upload"};

bool markedByFileSteps(std::size_t phase) {
  return std::find(std::begin(kMarkedByFileSteps), std::end(kMarkedByFileSteps), kPhases[phase].name) !=
         std::end(kMarkedByFileSteps);
}

// One turn in this many goes to the log, the others to file steps.
constexpr int kTurnsPerLogTurn = 4;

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

  for (std::size_t kind = 0; kind < kTransferCount; ++kind) {
    const TransferMoments* transfer = moments.transfer(static_cast<Transfer>(kind));
    if (transfer != nullptr && transfer->endedAt >= 0) m_transferMs[kind] = transfer->endedAt - transfer->begunAt;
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

int StepCounts::filesFor(const StepKey& key, const RunOutlook& outlook) {
  if (key.place == QLatin1String(kPickupPlace)) return outlook.pickupFiles;
  if (key.place == QLatin1String(kOrderFolderPlace)) {
    return key.kind == StepKind::Remove ? outlook.waitingFiles : outlook.pickupFiles;
  }
  if (key.place == QLatin1String(kArchivePlace)) return outlook.waitingFiles;
  if (key.place == QLatin1String(kErrorsPlace)) return outlook.badFiles;
  return -1;
}

void StepCounts::observe(const QList<RunStep>& steps, std::optional<std::size_t> killedIn, const RunOutlook& outlook) {
  QMap<StepKey, QList<std::size_t>> run;
  for (const RunStep& step : steps) {
    if (step.traced.killed) continue;  // the step that did not happen
    if (!m_known.contains(step.traced.key)) m_known.insert(step.traced.key, Known{});
    if (step.traced.changed() && !m_keys.contains(step.traced.key)) m_keys.append(step.traced.key);
    run[step.traced.key].append(step.phase);
  }
  for (auto it = m_known.begin(); it != m_known.end(); ++it) {
    Known& known = it.value();
    const QList<std::size_t> phases = run.value(it.key());
    known.lastPhase = std::max(known.lastPhase, phases.isEmpty() ? 0 : phases.last());
    // A killed run may have had more of them to make.
    if (killedIn && *killedIn <= known.lastPhase) continue;
    const int files = filesFor(it.key(), outlook);
    // A run without such files tells nothing of how many steps a file takes.
    if (files == 0) continue;
    known.figures.append({static_cast<int>(phases.size()), files});
    if (known.figures.size() > 2) known.figures.removeFirst();
    known.phases = phases;
  }
}

int StepCounts::expected(const StepKey& key, const RunOutlook& outlook) const {
  const auto it = m_known.constFind(key);
  if (!m_keys.contains(key) || it == m_known.constEnd() || it->figures.isEmpty()) return 0;
  const int files = filesFor(key, outlook);
  // A run that made none (an upload with nothing changed, a ZIP step with no archive to replace)
  // says nothing of how many the next one makes.
  int fewest = 0;
  for (const Figure& figure : it->figures) {
    if (figure.count == 0) continue;
    const int count = files < 0 || figure.files <= 0
                          ? figure.count
                          : static_cast<int>(static_cast<qint64>(figure.count) * files / figure.files);
    fewest = fewest == 0 ? count : std::min(fewest, count);
  }
  return fewest;
}

std::size_t StepCounts::phaseOf(const StepKey& key, int count) const {
  const auto it = m_known.constFind(key);
  if (it == m_known.constEnd() || it->phases.isEmpty()) return 0;
  return it->phases[std::clamp<qsizetype>(count, 1, it->phases.size()) - 1];
}

KillPlanner::KillPlanner(const PhaseTimes& times, const StepCounts& steps, std::uint64_t seed)
    : m_times(times), m_steps(steps), m_random(seed) {
  // Whether a phase belongs to a group does not depend on the orders; whether a run goes through
  // it is asked kill by kill.
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    if (!m_times.passes(phase, 1) || markedByFileSteps(phase)) continue;
    m_groups[phase == kOrders ? 0 : kPhases[phase].name == kStatusSweep ? 1 : 2].push_back({phase, Window::None});
  }
  // The upload stage's moments that no file step marks: its FTP transfers.
  if (m_times.passes(kUpload, 1)) {
    m_groups[kTransferGroup] = {{kUpload, Window::FtpArchive}, {kUpload, Window::FtpFiles}};
  }
  for (std::size_t group = 0; group < kTransferGroup; ++group) {
    std::shuffle(m_groups[group].begin(), m_groups[group].end(), m_random);
  }
  // The windows first, then its orders' begins.
  if (!m_groups[0].empty()) {
    m_groups[0].insert(m_groups[0].begin(),
                       {{kOrders, Window::StoredInFileOfOne}, {kOrders, Window::StoredInFileOfSeveral}});
  }
  m_stepOrder = m_steps.keys();
  std::shuffle(m_stepOrder.begin(), m_stepOrder.end(), m_random);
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
    case Window::FtpArchive:
    case Window::FtpFiles:
      moment.spanMs = m_times.transferMs(turn.window == Window::FtpArchive ? Transfer::Archive : Transfer::Files);
      break;
  }
  if (moment.spanMs < kShortestSpanMs) {
    moment.spanMs = -1;
    return moment;
  }
  moment.afterMs = std::uniform_int_distribution<qint64>(0, moment.spanMs - 1)(m_random);
  return moment;
}

std::optional<KillMoment> KillPlanner::nextFileStep(const RunOutlook& outlook) {
  // Kinds a later run showed first join the turns after those known.
  for (const StepKey& key : m_steps.keys()) {
    if (!m_stepOrder.contains(key)) m_stepOrder.append(key);
  }
  const StepKey* chosen = nullptr;
  int expected = 0;
  for (const StepKey& key : m_stepOrder) {
    const int steps = m_steps.expected(key, outlook);
    if (steps <= 0) continue;
    if (chosen != nullptr) {
      const auto fewer = [&](const StepKey& a, const StepKey& b) {
        return std::pair(m_landed.value(a), m_stepTurns.value(a)) < std::pair(m_landed.value(b), m_stepTurns.value(b));
      };
      if (!fewer(key, *chosen)) continue;
    }
    chosen = &key;
    expected = steps;
  }
  if (chosen == nullptr) return std::nullopt;
  ++m_stepTurns[*chosen];
  KillMoment moment;
  moment.fileStep = StepKill{*chosen, std::uniform_int_distribution<int>(1, expected)(m_random), expected};
  moment.phase = m_steps.phaseOf(*chosen, moment.fileStep->count);
  return moment;
}

KillMoment KillPlanner::nextByLog(const RunOutlook& outlook) {
  for (std::size_t tried = 0; tried < m_groups.size(); ++tried) {
    const std::size_t group = (m_nextGroup + tried) % m_groups.size();
    std::vector<Turn> turns = m_groups[group];
    if (group == kTransferGroup) {
      // A transfer is short, and a kill that comes after it says nothing of it: the one with the
      // fewest kills landed in it comes first, the archive before the files.
      std::stable_sort(turns.begin(), turns.end(), [&](const Turn& a, const Turn& b) {
        return m_windowKills.value(a.window) < m_windowKills.value(b.window);
      });
      m_turns[group] = 0;
    }
    for (std::size_t turn = 0; turn < turns.size(); ++turn) {
      const KillMoment moment = place(turns[(m_turns[group] + turn) % turns.size()], outlook);
      if (!moment.drawnInPhase()) continue;
      m_turns[group] += turn + 1;
      m_nextGroup = (group + 1) % m_groups.size();
      return moment;
    }
  }
  // The start is in every run, and in the last group unless the measured run never began.
  KillMoment start;
  start.spanMs = 0;
  return start;
}

KillMoment KillPlanner::next(const RunOutlook& outlook) {
  const bool logTurn = m_turn++ % kTurnsPerLogTurn == kTurnsPerLogTurn - 1;
  if (!logTurn) {
    if (std::optional<KillMoment> step = nextFileStep(outlook)) return *step;
  }
  return nextByLog(outlook);
}

void KillPlanner::landed(const KillMoment& planned, bool landed, Window in) {
  if (in != Window::None) ++m_windowKills[in];
  if (!planned.fileStep) return;
  if (landed) {
    ++m_landed[planned.fileStep->key];
  } else {
    ++m_missed;
  }
}

int KillPlanner::fullRound() const {
  const int steps = static_cast<int>(m_steps.keys().size());
  // A log turn after each kTurnsPerLogTurn - 1 file steps, none after the last.
  return steps == 0 ? 0 : steps + (steps - 1) / (kTurnsPerLogTurn - 1);
}

}  // namespace zamo::killtest
