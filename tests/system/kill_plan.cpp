#include "kill_plan.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <tuple>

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

std::size_t startIndex(const RunStart& start) { return (start.fetchFiles ? 1 : 0) + (start.orderFolderFiles ? 2 : 0); }

// Whether a text matches a pattern as the peers match it (fnmatch's "*" and "?", which match "/"
// as any character; letter case counting).
bool matches(const char* pattern, const QString& text) {
  QString expression;
  for (const QChar c : QLatin1String(pattern)) {
    expression += c == u'*' ? QStringLiteral(".*") : c == u'?' ? QStringLiteral(".") : QRegularExpression::escape(c);
  }
  return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(text).hasMatch();
}

// The figures kept of a kind: the last two, the latest last, without the runs that had no files
// for it; the fewer of what they give for `files` files (-1: figures not kept by files), leaving
// out those that made none.
template <typename Figure>
void keepFigure(QList<Figure>& figures, int count, int files) {
  if (files == 0) return;
  figures.append({count, files});
  if (figures.size() > 2) figures.removeFirst();
}

template <typename Figure>
int fewestExpected(const QList<Figure>& figures, int files) {
  int fewest = 0;
  for (const Figure& figure : figures) {
    if (figure.count == 0) continue;
    const int count = files < 0 || figure.files <= 0
                          ? figure.count
                          : static_cast<int>(static_cast<qint64>(figure.count) * files / figure.files);
    fewest = fewest == 0 ? count : std::min(fewest, count);
  }
  return fewest;
}

}  // namespace

const char* peerMomentText(PeerMoment moment) {
  switch (moment) {
    case PeerMoment::Arrival:
      return "at its arrival";
    case PeerMoment::Answered:
      return "once answered";
    case PeerMoment::Midway:
      break;
  }
  return "midway";
}

QList<PeerMoment> peerMoments(PeerWindow window) {
  const PeerMoment first = peerWindow(window).first;
  if (first == PeerMoment::Midway) return {first};
  return {first, first == PeerMoment::Arrival ? PeerMoment::Answered : PeerMoment::Arrival};
}

QList<PeerWindow> ftpWindowsOf(const QString& command, const QString& argument) {
  const QString name = QFileInfo(argument).fileName();
  QList<PeerWindow> windows;
  for (std::size_t window = 0; window < kPeerWindowCount; ++window) {
    const PeerWindowKind& kind = kPeerWindows[window];
    if (!kind.shop && command == QLatin1String(kind.command) && matches(kind.pattern, name)) {
      windows << static_cast<PeerWindow>(window);
    }
  }
  return windows;
}

QList<PeerWindow> shopWindowsOf(const QString& path) {
  QList<PeerWindow> windows;
  for (std::size_t window = 0; window < kPeerWindowCount; ++window) {
    if (kPeerWindows[window].shop && matches(kPeerWindows[window].pattern, path)) windows << static_cast<PeerWindow>(window);
  }
  return windows;
}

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
  if (key.place == QLatin1String(kPickupPlace)) {
    // A turn that copies takes the pickup folder's files, and deletes or renames each.
    if (outlook.turn.ftp) return 0;
    if (key.kind == StepKind::Remove && outlook.turn.rename) return 0;
    if (key.kind == StepKind::Rename && !outlook.turn.rename) return 0;
    return outlook.pickupFiles;
  }
  // The shop's answers apart from the other order files.
  const bool answers = key.place == QLatin1String(kAnswerPlace) || key.place == QLatin1String(kAnswerArchivePlace) ||
                       key.place == QLatin1String(kAnswerErrorsPlace);
  const int waiting = answers ? outlook.waitingAnswers : outlook.waitingFiles - outlook.waitingAnswers;
  if (key.place == QLatin1String(kOrderFolderPlace) || key.place == QLatin1String(kAnswerPlace)) {
    if (key.kind == StepKind::Remove) return waiting;
    return answers ? outlook.shopFiles : outlook.fetchedFiles() - outlook.shopFiles;
  }
  if (key.place == QLatin1String(kArchivePlace) || key.place == QLatin1String(kAnswerArchivePlace)) {
    return outlook.turn.archive == ArchiveLayout::NoArchive ? 0 : waiting;
  }
  if (key.place == QLatin1String(kErrorsPlace) || key.place == QLatin1String(kAnswerErrorsPlace)) {
    if (outlook.turn.archive == ArchiveLayout::NoErrorsFolder) return 0;
    return answers ? outlook.badAnswers : outlook.badFiles - outlook.badAnswers;
  }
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
    keepFigure(known.figures, static_cast<int>(phases.size()), files);
    known.phases = phases;
  }
}

int StepCounts::expected(const StepKey& key, const RunOutlook& outlook) const {
  const auto it = m_known.constFind(key);
  if (!m_keys.contains(key) || it == m_known.constEnd() || it->figures.isEmpty()) return 0;
  // A run that made none (an upload with nothing changed, a ZIP step with no archive to replace)
  // says nothing of how many the next one makes.
  return fewestExpected(it->figures, filesFor(key, outlook));
}

std::size_t StepCounts::phaseOf(const StepKey& key, int count) const {
  const auto it = m_known.constFind(key);
  if (it == m_known.constEnd() || it->phases.isEmpty()) return 0;
  return it->phases[std::clamp<qsizetype>(count, 1, it->phases.size()) - 1];
}

int PeerCounts::filesFor(PeerWindow window, const RunOutlook& outlook) {
  switch (window) {
    case PeerWindow::OrderDownload:
      return outlook.turn.ftp ? outlook.remoteFiles : 0;
    case PeerWindow::OrderDelete:
      return outlook.turn.ftp && !outlook.turn.rename ? outlook.remoteFiles : 0;
    case PeerWindow::OrderRename:
      return outlook.turn.ftp && outlook.turn.rename ? outlook.remoteFiles : 0;
    default:
      return -1;
  }
}

void PeerCounts::observe(const PeerEvents& events, std::optional<std::size_t> killedIn, const RunOutlook& outlook) {
  for (std::size_t window = 0; window < kPeerWindowCount; ++window) {
    // A killed run may have had more of them to make.
    if (killedIn && *killedIn <= kPeerWindows[window].phase) continue;
    keepFigure(m_figures[window], events[window], filesFor(static_cast<PeerWindow>(window), outlook));
  }
}

int PeerCounts::expected(PeerWindow window, const RunOutlook& outlook) const {
  const auto index = static_cast<std::size_t>(window);
  const auto firstReport = static_cast<std::size_t>(PeerWindow::DeliveredReport);
  // Known only once a run showed one.
  const QList<Figure>& figures = m_figures[index];
  const bool known = std::any_of(figures.begin(), figures.end(), [](const Figure& figure) { return figure.count > 0; });
  if (index >= firstReport && index < firstReport + outlook.reportsOwed.size()) {
    return known ? outlook.reportsOwed[index - firstReport] : 0;
  }
  if (window == PeerWindow::OnlyDocumentDeliveredReport) return known ? outlook.deliveredAtOnce : 0;
  // A cut upload shows a record kept through it only where there was one.
  if (window == PeerWindow::CutUpload && !outlook.filesRecorded) return 0;
  const int files = filesFor(window, outlook);
  if (files == 0) return 0;
  return fewestExpected(m_figures[static_cast<std::size_t>(window)], files);
}

KillPlanner::KillPlanner(const PhaseTimes& times, const StepCounts& steps, std::uint64_t seed, const PeerCounts& peers)
    : m_times(times), m_steps(steps), m_peers(peers), m_random(seed) {
  // Whether a phase belongs to a group does not depend on the orders; whether a run goes through
  // it is asked kill by kill.
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    if (!m_times.passes(phase, 1) || markedByFileSteps(phase)) continue;
    m_groups[phase == kOrders ? 0 : kPhases[phase].name == kStatusSweep ? 1 : 2].push_back({phase, Window::None});
  }
  for (std::vector<Turn>& group : m_groups) std::shuffle(group.begin(), group.end(), m_random);
  // The windows first, then its orders' begins.
  if (!m_groups[0].empty()) {
    m_groups[0].insert(m_groups[0].begin(),
                       {{kOrders, Window::StoredInFileOfOne}, {kOrders, Window::StoredInFileOfSeveral}});
  }
  m_measured = m_steps.keys();
  for (const StepKey& key : m_measured) m_order.append(key);
  for (std::size_t window = 0; window < kPeerWindowCount; ++window) m_order.append(static_cast<PeerWindow>(window));
  std::shuffle(m_order.begin(), m_order.end(), m_random);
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
      // The FTP peer times these.
      return moment;
  }
  if (moment.spanMs < kShortestSpanMs) {
    moment.spanMs = -1;
    return moment;
  }
  moment.afterMs = std::uniform_int_distribution<qint64>(0, moment.spanMs - 1)(m_random);
  return moment;
}

int KillPlanner::expected(const Target& target, const RunOutlook& outlook) const {
  if (const StepKey* key = std::get_if<StepKey>(&target)) return m_steps.expected(*key, outlook);
  return m_peers.expected(std::get<PeerWindow>(target), outlook);
}

int KillPlanner::landedAt(const Target& target) const {
  if (const StepKey* key = std::get_if<StepKey>(&target)) return m_landed.value(*key) + (m_measured.contains(*key) ? 0 : 1);
  const auto& moments = m_peerLanded[static_cast<std::size_t>(std::get<PeerWindow>(target))];
  return std::accumulate(moments.begin(), moments.end(), 0);
}

int KillPlanner::turnsOf(const Target& target) const {
  if (const StepKey* key = std::get_if<StepKey>(&target)) return m_stepTurns.value(*key);
  return m_peerTurns[static_cast<std::size_t>(std::get<PeerWindow>(target))];
}

int KillPlanner::peerKills(PeerWindow window, PeerMoment moment) const {
  return m_peerLanded[static_cast<std::size_t>(window)][static_cast<std::size_t>(moment)];
}

std::optional<KillMoment> KillPlanner::nextTarget(const RunOutlook& outlook) {
  // Kinds a later run showed first join the turns after those known.
  for (const StepKey& key : m_steps.keys()) {
    if (!m_order.contains(Target(key))) m_order.append(key);
  }
  const Target* chosen = nullptr;
  int expectedCount = 0;
  const auto rank = [&](const Target& target) {
    return std::tuple(landedAt(target), m_expectedIn.value(target), turnsOf(target));
  };
  for (const Target& target : m_order) {
    const int count = expected(target, outlook);
    if (count <= 0) continue;
    ++m_expectedIn[target];
    if (chosen != nullptr && rank(target) >= rank(*chosen)) continue;
    chosen = &target;
    expectedCount = count;
  }
  if (chosen == nullptr) return std::nullopt;
  const int count = std::uniform_int_distribution<int>(1, expectedCount)(m_random);
  KillMoment moment;
  if (const StepKey* key = std::get_if<StepKey>(chosen)) {
    ++m_stepTurns[*key];
    moment.fileStep = StepKill{*key, count, expectedCount};
    moment.phase = m_steps.phaseOf(*key, count);
    return moment;
  }
  const PeerWindow window = std::get<PeerWindow>(*chosen);
  const PeerWindowKind& kind = peerWindow(window);
  ++m_peerTurns[static_cast<std::size_t>(window)];
  // The moment with fewer kills landed, the first on a tie: a kill that did not land is tried
  // again at its moment.
  const QList<PeerMoment> moments = peerMoments(window);
  PeerMoment at = kind.first;
  for (const PeerMoment other : moments) {
    if (peerKills(window, other) < peerKills(window, at)) at = other;
  }
  moment.peer = PeerKill{window, at, count, expectedCount};
  moment.phase = kind.phase;
  return moment;
}

KillMoment KillPlanner::nextByLog(const RunOutlook& outlook) {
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
  KillMoment start;
  start.spanMs = 0;
  return start;
}

KillMoment KillPlanner::next(const RunOutlook& outlook) {
  const bool logTurn = m_turn++ % kTurnsPerLogTurn == kTurnsPerLogTurn - 1;
  if (!logTurn) {
    if (std::optional<KillMoment> target = nextTarget(outlook)) return *target;
  }
  return nextByLog(outlook);
}

void KillPlanner::landed(const KillMoment& planned, bool landed) {
  if (planned.peer) {
    if (landed) {
      ++m_peerLanded[static_cast<std::size_t>(planned.peer->window)][static_cast<std::size_t>(planned.peer->moment)];
    } else {
      ++m_peerMissed;
    }
    return;
  }
  if (!planned.fileStep) return;
  if (landed) {
    ++m_landed[planned.fileStep->key];
  } else {
    ++m_missed;
  }
}

int KillPlanner::fullRound() const {
  const int targets = static_cast<int>(m_steps.keys().size() + kPeerWindowCount);
  // A log turn after each kTurnsPerLogTurn - 1 file steps or peer windows, none after the last.
  return targets + (targets - 1) / (kTurnsPerLogTurn - 1);
}

}  // namespace zamo::killtest
