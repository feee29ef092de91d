#include "foundation/clock.h"

#include <QThread>

#include "platform/values/date_text.h"

namespace zamo {
namespace {

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return toNaive(QDateTime::currentDateTime()); }
  void sleep(int milliseconds) override {
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
  }
};

SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;

}  // namespace

Clock& clock() { return *g_clock; }

void setClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }

}  // namespace zamo
