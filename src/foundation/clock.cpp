#include "foundation/clock.h"

#include <QElapsedTimer>
#include <QtGlobal>
#include <QThread>

#include "platform/values/date_text.h"

namespace zamo {
namespace {

class SystemClock final : public Clock {
 public:
  SystemClock() {
    // Without TZ the C library looks at the time zone file again for every local time stamp;
    // naming the system's zone makes it read the file once.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    m_steady.start();
  }
  QDateTime now() const override { return toNaive(QDateTime::currentDateTime()); }
  void sleep(int milliseconds) override {
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
  }
  qint64 steadyMilliseconds() const override { return m_steady.elapsed(); }

 private:
  QElapsedTimer m_steady;  // a monotonic clock where the system has one (Linux does)
};

SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;

}  // namespace

Clock& clock() { return *g_clock; }

void setClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }

}  // namespace zamo
