#pragma once

#include <QDateTime>

#include "foundation/clock.h"

namespace zamo::test {

// A clock whose sleeps move its time forward at once. Installed for the lifetime of the object.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(const QDateTime& start);
  ~FakeClock() override;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  QDateTime now() const override { return m_now; }
  void sleep(int milliseconds) override;
  qint64 steadyMilliseconds() const override { return m_steady; }

  // Sets the wall clock. Moving it forward moves the steady counter as much; moving it back (the
  // end of daylight saving) leaves the steady counter where it is.
  void set(const QDateTime& now);
  void advance(qint64 milliseconds) { set(m_now.addMSecs(milliseconds)); }
  // Total milliseconds slept through this clock.
  qint64 slept() const { return m_slept; }

 private:
  QDateTime m_now;
  qint64 m_slept = 0;
  qint64 m_steady = 0;
};

}  // namespace zamo::test
