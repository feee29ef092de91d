// Wrong passwords sent without pause, against the requester on the demo company: the brake on
// guessing must hold up neither the requester's other callers nor the scheduler.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "requester_fixture.h"
#include "shell/schedule.h"
#include "shell/scheduler_loop.h"
#include "shell/shell_hooks.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

using test::RawExchange;

QByteArray getRequest(const QByteArray& query) {
  return "GET /?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

class RequesterFloodTest : public test::RequesterTest {};

TEST_F(RequesterFloodTest, WrongPasswordsHoldUpNeitherAGoodCallerNorTheScheduledImports) {
  // Real time: held answers wait on timers, and the schedule goes by the clock.
  setClock(nullptr);
  constexpr int kDelayMs = 2000;
  constexpr int kFloodMs = 8000;
  oHTTPRequester().setFailedLoginDelay(kDelayMs);
  QElapsedTimer since;
  since.start();
  test::HttpFlood flood(port, getRequest("function=GETLB&Artikelnummer=100001&user=Shop&password=wrong"), 3, kFloodMs);

  // A good caller connects now and sends its request one second into the flood.
  constexpr int kGoodAfterMs = 1000;
  test::RawHttpClient good(port, {"", getRequest("function=GETLB&Artikelnummer=100001&user=Shop&password=S3cret")},
                           kGoodAfterMs);
  const RawExchange& answer = good.wait();
  ASSERT_TRUE(answer.closedByServer) << answer.error.toStdString();
  EXPECT_TRUE(answer.received.startsWith("HTTP/1.1 200 OK\n")) << answer.received.constData();
  EXPECT_EQ(test::replyBody(answer.received), QByteArray("120"));
  EXPECT_LT(answer.closedAfterMs - kGoodAfterMs, kDelayMs) << "the good request waited behind wrong ones";

  // The scheduled import, due every second, while the flood goes on.
  cfg.RepeatIntervalImport = 1;
  gbRepeatIntervalImportSeconds = true;
  gbProgramRunning = true;
  QList<qint64> importsAt;
  shellHooks().ShowNextImportTime = [&](const QString& text) {
    if (text == kImportRunning) importsAt.append(since.elapsed());
  };
  InitSchedule();
  SchedulerLoopState state;
  state.nextCleanup = zamo::clock().now().addSecs(50);
  const qint64 scheduleFrom = since.elapsed();
  while (since.elapsed() < kFloodMs) runSchedulerPass(state);
  QStringList during;
  for (qint64 at : importsAt) {
    if (at < kFloodMs) during.append(QString::number(at));
  }
  // Ideally one a second; a slow machine may lose some, a stalled scheduler loses them all.
  EXPECT_GE(during.size(), 3) << "imports at ms " << during.join(u' ').toStdString() << ", passes from ms "
                              << scheduleFrom;

  // Every wrong password was refused, none sooner than the delay.
  const QList<RawExchange> refused = flood.wait();
  EXPECT_GE(refused.size(), 3);
  for (const RawExchange& exchange : refused) {
    EXPECT_TRUE(exchange.closedByServer) << exchange.error.toStdString();
    EXPECT_EQ(test::replyBody(exchange.received), QByteArray("ERROR: ZAMO HTTP-Requester - access denied"));
    EXPECT_GE(exchange.closedAfterMs, kDelayMs);
  }
}

}  // namespace
}  // namespace zamo::http
