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

  void set(const QDateTime& now) { m_now = now; }
  void advance(qint64 milliseconds) { m_now = m_now.addMSecs(milliseconds); }
  // Total milliseconds slept through this clock.
  qint64 slept() const { return m_slept; }

 private:
  QDateTime m_now;
  qint64 m_slept = 0;
};

}  // namespace zamo::test
