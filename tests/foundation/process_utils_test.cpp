/*
 * Checks waiting, starting a command and the window questions without real delays or windows.
 * Waits run on the fixture's clock, which records the time slept, and user interface calls end in
 * hooks that each test installs. Only the started process is real, so its result is polled in real
 * time.
 */
#include "foundation/process_utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "foundation/ui_hooks.h"
#include "platform/values/error.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

class ProcessUtilsTest : public test::FoundationTest {};

TEST_F(ProcessUtilsTest, WaitSecondsCountsWholeSecondsOfTheClock) {
  struct Case {
    // The wait ends on a whole second: starting at 07.500 with 2 seconds, the target is 09.000, so
    // 1500 ms are slept.
    int startMs;  // milliseconds into the current second
    double seconds;
    qint64 slept;
  } cases[] = {
      {0, 2, 2000},
      {500, 2, 1500},  // the start second counts from its beginning
      {900, 1, 100},
      {0, -3, 100},    // one pass
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    clock.set(QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7, c.startMs)));
    const qint64 sleptBefore = clock.slept();
    int clockShown = 0;
    uiHooks().showClock = [&clockShown] { ++clockShown; };
    WaitSeconds(c.seconds, false);
    EXPECT_EQ(clock.slept() - sleptBefore, c.slept) << c.startMs << "/" << c.seconds;
    // The clock display is refreshed once per 100 ms step, so 1500 ms means 15 calls.
    EXPECT_EQ(clockShown, c.slept / 100) << c.startMs << "/" << c.seconds;
  }
}

TEST_F(ProcessUtilsTest, WaitSecondsLetsPostedEventsRun) {
  bool ran = false;
  // Queued, so it runs only when events are processed; the first wait, with false, must leave it
  // pending.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
  WaitSeconds(1, false);
  EXPECT_FALSE(ran);
  WaitSeconds(1, true);
  EXPECT_TRUE(ran);
}

TEST_F(ProcessUtilsTest, ShellAndWaitStartsTheCommandAndWaits) {
  const QString made = path(QStringLiteral("made by touch"));
  // The 3 is the wait in seconds, spent on the fixture's clock.
  ShellAndWait(QStringLiteral("touch \"%1\"").arg(made), 3, 1);
  EXPECT_EQ(clock.slept(), 3000);
  // The process runs on its own; give it a moment of real time.
  QDeadlineTimer deadline(10000);
  while (!QFile::exists(made) && !deadline.hasExpired()) QThread::msleep(10);
  EXPECT_TRUE(QFile::exists(made));

  try {
    ShellAndWait(path(QStringLiteral("no-such-program")), 1, 0);
    ADD_FAILURE() << "no error for a missing program";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 53);
  }
  EXPECT_THROW(ShellAndWait(QString(), 1, 0), Error);
}

TEST_F(ProcessUtilsTest, WindowQuestionsGoThroughTheHooks) {
  // Without a hook installed, no window counts as loaded.
  EXPECT_FALSE(gbIsFormLoaded(QStringLiteral("frmHTTPService")));
  uiHooks().isWindowLoaded = [](const QString& name) {
    return name.compare(QStringLiteral("frmHTTPService"), Qt::CaseInsensitive) == 0;
  };
  EXPECT_TRUE(gbIsFormLoaded(QStringLiteral("FRMHTTPSERVICE")));
  EXPECT_FALSE(gbIsFormLoaded(QStringLiteral("frmMain")));
  EXPECT_FALSE(gbIsWin2000OrXP());
}

}  // namespace
}  // namespace zamo
