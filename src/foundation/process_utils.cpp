#include "foundation/process_utils.h"

#include <QCoreApplication>
#include <QProcess>
#include <cmath>

#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/ui_hooks.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

constexpr int kWaitStepMilliseconds = 100;

}  // namespace

void DoEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitSeconds(double seconds, bool letMessagesRun) {
  if (seconds == 0) return;
  // The wait ends where the wall clock, counted in whole seconds, reaches the start second plus the
  // given seconds; its length is measured on the steady clock, so that a wall clock set back
  // during the wait does not stretch it by the hour.
  const qint64 intoStartSecond = clock().now().time().msec();
  const qint64 length = std::llround(seconds * 1000.0) - intoStartSecond;
  const qint64 begin = clock().steadyMilliseconds();
  do {
    if (uiHooks().showClock) uiHooks().showClock();
    // Without letting messages run the wait sleeps as well: spinning on the clock would only burn
    // the processor.
    oConvertHelper.pause(kWaitStepMilliseconds);
    if (letMessagesRun) DoEvents();
  } while (clock().steadyMilliseconds() - begin < length);
}

void ShellAndWait(const QString& command, double seconds, std::int16_t /*windowStyle*/) {
  QStringList arguments = QProcess::splitCommand(command);
  const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
  if (program.isEmpty() || !QProcess::startDetached(program, arguments)) {
    throw Error(53, QStringLiteral("Datei nicht gefunden"));
  }
  WaitSeconds(seconds, true);
}

bool gbIsFormLoaded(const QString& windowName) {
  return uiHooks().isWindowLoaded && uiHooks().isWindowLoaded(windowName);
}

bool gbIsWin2000OrXP() { return false; }

}  // namespace zamo
