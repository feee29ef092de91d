/*
 * Replaces the global clock so that tests pass time without waiting.
 */
#include "support/fake_clock.h"

#include "platform/values/date_text.h"

namespace zamo::test {

FakeClock::FakeClock(const QDateTime& start) : m_now(toNaive(start)) { setClock(this); }

FakeClock::~FakeClock() { setClock(nullptr); }

void FakeClock::sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  m_now = m_now.addMSecs(milliseconds);
  m_slept += milliseconds;
  m_steady += milliseconds;
}

void FakeClock::set(const QDateTime& now) {
  const qint64 forward = toNaive(m_now).msecsTo(toNaive(now));
  // Setting 09:05:07 to 09:05:10 adds 3000 to the steady counter; m_slept stays, as it counts
  // sleeps alone.
  if (forward > 0) m_steady += forward;
  m_now = now;
}

}  // namespace zamo::test
