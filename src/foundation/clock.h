#pragma once

#include <QDateTime>

namespace zamo {

// The program's clock and its one way to sleep. Every wait goes through it, so tests can install a
// clock whose sleeps only move its time forward.
class Clock {
 public:
  virtual ~Clock() = default;
  // The current wall-clock time as a naive value (see makeDateTime).
  virtual QDateTime now() const = 0;
  // Returns after at least that many milliseconds of this clock's time.
  virtual void sleep(int milliseconds) = 0;
  // Milliseconds on a counter that never runs backwards, also when the wall clock is set back
  // (the end of daylight saving, a time server's correction). Only differences mean anything:
  // waits measure their length with it.
  virtual qint64 steadyMilliseconds() const = 0;
};

// The installed clock; the system clock unless a test installed another.
Clock& clock();

// Installs a clock that must outlive its use; nullptr restores the system clock.
void setClock(Clock* clock);

}  // namespace zamo
