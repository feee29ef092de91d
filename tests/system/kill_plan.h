#pragma once

#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "kill_log.h"

namespace zamo::killtest {

// When the test kills a run: `afterMs` after the log shows the phase `phase` begun, or in a phase
// with steps, after it shows the step `step` begun (counted from 0; the first step is counted from
// the phase's begin, which it closely follows). The start begins with the program, so a kill in it
// is a plain moment after the start. A moment drawn in a phase is kept to it: where the log shows
// the run past the phase first, the kill comes at once, so that a phase shorter than expected
// moves the kill to the next one's begin, not past the run's end.
struct KillMoment {
  std::size_t phase = 0;
  int step = 0;
  qint64 afterMs = 0;
  qint64 spanMs = -1;  // the expected length of the phase or step it was drawn in; -1: not drawn so

  // Drawn in its phase, so kept to it (a moment after the start is not).
  bool drawnInPhase() const { return spanMs >= 0; }
};

// How long a run spends in each phase, from the moments its phases began (a phase passed over
// between two looks at the log lasts 0 ms). A phase with steps is kept as the length of its first
// step and of each further one: the first order of a run takes far longer than the next ones. The
// first figures come from an unkilled run; each later run replaces those of the phases it went all
// through, so that they follow the machine's load and the work that grows with the runs (the
// status sweep of the first run has nothing to report).
class PhaseTimes {
 public:
  // The moments of an unkilled run and its whole length. The phases it went through are those a
  // run goes through.
  PhaseTimes(const PhaseMoments& moments, qint64 runMs);

  // Takes the lengths of the phases a later run went all through: those followed by another, and
  // with `endMs` (the moment the run ended, -1 for a killed one) the last one too.
  void observe(const PhaseMoments& moments, qint64 endMs);

  // Whether a run that finds `pendingOrders` orders goes through the phase: the measured run went
  // through it, and for the order loop and the import's summary, orders wait.
  bool passes(std::size_t phase, int pendingOrders) const;
  // How long the phase is expected to last in such a run, in ms (a step per order).
  qint64 lengthMs(std::size_t phase, int pendingOrders) const;
  // How long a step of a phase is expected to last: the first, or each further one.
  qint64 stepMs(std::size_t phase, int step) const { return step == 0 ? m_lengthMs[phase] : m_furtherStepMs[phase]; }

 private:
  std::array<bool, kPhaseCount> m_passed{};
  std::array<qint64, kPhaseCount> m_lengthMs{};       // in a phase with steps, its first step's
  std::array<qint64, kPhaseCount> m_furtherStepMs{};  // in a phase with steps
};

// Places the kills of the runs phase by phase, not by time: a run spends most of its time waiting
// in few phases, and kills drawn over its time would seldom reach the short ones where a crash can
// do harm. The order loop gets a third of the kills, the stages after the import (status sweep,
// export, ZIP, upload) another third, the other phases the rest. A kill's group comes by turns and
// its phase by turns within the group, in an order the seed shuffles, so even a few kills cover the
// groups. Its moment is a drawn part of the phase's expected length, counted from the moment the
// log shows the phase begun, so the machine's speed does not move it into another phase; in the
// order loop a drawn order's, counted from the moment that order began, so every order of a run
// is as likely to be hit, and a slower or faster loop keeps the kill among its orders.
class KillPlanner {
 public:
  KillPlanner(const PhaseTimes& times, std::uint64_t seed);

  // The moment of the next kill, in a run that finds `pendingOrders` orders waiting. Draws only
  // phases that run goes through; a group without one gives its turn to the next.
  KillMoment next(int pendingOrders);
  PhaseTimes& times() { return m_times; }

 private:
  PhaseTimes m_times;
  std::mt19937_64 m_random;
  std::array<std::vector<std::size_t>, 3> m_groups;
  std::array<std::size_t, 3> m_turns{};
  std::size_t m_nextGroup = 0;
};

}  // namespace zamo::killtest
