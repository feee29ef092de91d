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

qint64 wholeSecondsInMs(const QDateTime& moment) {
  const qint64 ms = moment.toMSecsSinceEpoch();
  return ms - ((ms % 1000) + 1000) % 1000;
}

}  // namespace

void DoEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitSeconds(double seconds, bool letMessagesRun) {
  if (seconds == 0) return;
  const qint64 end = wholeSecondsInMs(clock().now()) + std::llround(seconds * 1000.0);
  do {
    if (uiHooks().showClock) uiHooks().showClock();
    // Without letting messages run the wait sleeps as well: spinning on the clock would only burn
    // the processor.
    oConvertHelper.pause(kWaitStepMilliseconds);
    if (letMessagesRun) DoEvents();
  } while (wholeSecondsInMs(clock().now()) < end);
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
