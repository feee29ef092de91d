// The requester under many callers at once, on the demo company: idle connections, wrong
// passwords and bad requests from other addresses must hold up neither a good caller nor the
// scheduler, and must not make the log grow with every request.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <algorithm>
#include <QElapsedTimer>
#include <QJsonObject>

#include "crowd.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "requester_fixture.h"
#include "shell/schedule.h"
#include "shell/scheduler_loop.h"
#include "shell/shell_hooks.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

using test::Crowd;
using test::RawExchange;

QByteArray getRequest(const QByteArray& query) {
  return "GET /?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The request as crowd_client.py takes it on its command line.
QString escaped(const QByteArray& request) {
  QString text = QString::fromLatin1(request);
  return text.replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n"));
}

// The statuses of a flood's exchanges as "401: 3, 429: 120".
std::string statusText(const QJsonObject& flood) {
  QStringList parts;
  const QJsonObject statuses = flood.value(QStringLiteral("statuses")).toObject();
  for (auto it = statuses.begin(); it != statuses.end(); ++it) {
    parts.append(it.key() + QStringLiteral(": ") + QString::number(it->toInt()));
  }
  return parts.join(QStringLiteral(", ")).toStdString();
}

int countOf(const QJsonObject& flood, const char* status) {
  return flood.value(QStringLiteral("statuses")).toObject().value(QLatin1String(status)).toInt();
}

int total(const QJsonObject& flood) {
  int sum = 0;
  for (const QJsonValue& count : flood.value(QStringLiteral("statuses")).toObject()) sum += count.toInt();
  return sum;
}

class RequesterFloodTest : public test::RequesterTest {
 protected:
  void TearDown() override {
    if (m_limitLowered) setrlimit(RLIMIT_NOFILE, &m_savedLimit);
    RequesterTest::TearDown();
  }

  // Lowers the soft limit of open files so that only `free` more descriptors can be opened, as on
  // a machine with a small limit; undone after the test.
  void leaveOnlyFreeDescriptors(int free) {
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &m_savedLimit), 0);
    QList<int> open;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
      open.append(name.toInt());
    }
    // A new descriptor takes the lowest free number below the limit.
    int limit = free;
    while (limit - static_cast<int>(std::count_if(open.begin(), open.end(), [&](int fd) { return fd < limit; })) < free) {
      ++limit;
    }
    rlimit lowered = m_savedLimit;
    lowered.rlim_cur = static_cast<rlim_t>(limit);
    ASSERT_LT(lowered.rlim_cur, m_savedLimit.rlim_cur) << "the limit is already lower";
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    m_limitLowered = true;
  }

 private:
  rlimit m_savedLimit{};
  bool m_limitLowered = false;
};

// Several hundred connections that send nothing, where the process may open only about a hundred
// more files: the requester keeps a few of them, a correct request from another address is
// answered at once, well before any idle connection times out, and nothing runs short of
// descriptors, also when the idle connections come from many addresses.
TEST_F(RequesterFloodTest, IdleConnectionsBeyondTheCapsUseUpNoDescriptors) {
  setClock(nullptr);
  Crowd oneAddress({QStringLiteral("idle"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("1"),
                    QStringLiteral("400")});
  Crowd manyAddresses({QStringLiteral("idle"), QString::number(port), QStringLiteral("127.0.0.3"), QStringLiteral("40"),
                       QStringLiteral("8")});
  ASSERT_TRUE(oneAddress.started());
  ASSERT_TRUE(manyAddresses.started());
  const std::uint64_t lostBefore = logLinesLost();
  leaveOnlyFreeDescriptors(110);
  const QByteArray request = getRequest("function=GETLB&Artikelnummer=100001&user=Shop&password=S3cret");

  oneAddress.writeLine("go");
  QStringList ready = oneAddress.waitForLine("ready", 30000);
  ASSERT_EQ(ready.size(), 2) << oneAddress.errors().constData();
  test::RawHttpClient good(port, {request});
  const RawExchange& answer = good.wait();
  ASSERT_TRUE(answer.closedByServer) << answer.error.toStdString();
  EXPECT_EQ(test::replyBody(answer.received), QByteArray("120")) << answer.received.constData();
  EXPECT_LT(answer.closedAfterMs, 5000) << "the good request waited for idle connections to time out";

  // Many addresses fill every connection the requester keeps; once they leave, it answers again.
  manyAddresses.writeLine("go");
  ready = manyAddresses.waitForLine("ready", 30000);
  ASSERT_EQ(ready.size(), 2) << manyAddresses.errors().constData();
  manyAddresses.finish(30000);
  QByteArray body;
  for (int attempt = 0; attempt < 20 && body != "120"; ++attempt) {
    test::RawHttpClient again(port, {request});
    body = test::replyBody(again.wait().received);
  }
  EXPECT_EQ(body, QByteArray("120"));

  EXPECT_EQ(logLinesLost(), lostBefore) << "log lines were lost for want of descriptors";
  // The connections it could not keep were closed without a line for each.
  EXPECT_LE(newLogLines().filter(QStringLiteral("Connection from")).size(), 1) << newLogLines().join(u'\n').toStdString();
}

// Many parallel connections from one address sending wrong credentials: the requester looks at
// about one of them a second and refuses the others at once, in user and in hash mode, while a
// caller with the right credentials from another address is answered at once.
TEST_F(RequesterFloodTest, WrongCredentialsFromOneAddressGetAboutOneAnswerASecond) {
  setClock(nullptr);
  oHTTPRequester().setFailedLoginDelay(1000);
  constexpr int kFloodSeconds = 3;
  const struct {
    const char* user;
    const char* wrong;
    const char* right;
  } modes[] = {
      {"Shop", "function=GETLB&Artikelnummer=100001&user=Shop&password=wrong",
       "function=GETLB&Artikelnummer=100001&user=Shop&password=S3cret"},
      // The digest of "function=GETLB&Artikelnummer=100001&password=S3cret", and one of another query.
      {"MD5Hash", "function=GETLB&Artikelnummer=100002&hash=71ae02f26603831e696e9900a488b571",
       "function=GETLB&Artikelnummer=100001&hash=71ae02f26603831e696e9900a488b571"},
  };
  for (const auto& mode : modes) {
    cfg.HTTPRequesterUser = QString::fromLatin1(mode.user);
    restart();
    Crowd flood({QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("40"),
                 QString::number(kFloodSeconds), escaped(getRequest(mode.wrong))});
    ASSERT_TRUE(flood.started());
    test::RawHttpClient good(port, {"", getRequest(mode.right)}, 1000);
    const RawExchange& answer = good.wait();
    ASSERT_TRUE(answer.closedByServer) << mode.user << answer.error.toStdString();
    EXPECT_EQ(test::replyBody(answer.received), QByteArray("120")) << mode.user << answer.received.constData();
    // Far less than it would wait behind the held answers of a few wrong ones.
    EXPECT_LT(answer.closedAfterMs - 1000, 3000) << mode.user << ": the good request waited behind wrong ones";

    const QJsonObject result = flood.finish(60000);
    ASSERT_FALSE(result.isEmpty()) << mode.user << flood.errors().constData();
    // One a second, and a second's slack for a slow machine.
    EXPECT_GE(countOf(result, "401"), 1) << mode.user << ": " << statusText(result);
    EXPECT_LE(countOf(result, "401"), kFloodSeconds + 2) << mode.user << ": " << statusText(result);
    EXPECT_GT(countOf(result, "429"), 0) << mode.user << ": " << statusText(result);
    EXPECT_EQ(countOf(result, "401") + countOf(result, "429") + countOf(result, "none"), total(result))
        << mode.user << ": " << statusText(result);
    EXPECT_EQ(result.value(QStringLiteral("bodies")).toObject().value(QStringLiteral("401")).toString(),
              QStringLiteral("ERROR: ZAMO HTTP-Requester - access denied"));
  }
}

// The scheduled import, due every second, goes on while one address floods the requester with
// wrong passwords.
TEST_F(RequesterFloodTest, WrongPasswordsHoldUpNoScheduledImport) {
  setClock(nullptr);
  constexpr int kFloodMs = 6000;
  oHTTPRequester().setFailedLoginDelay(1000);
  QElapsedTimer since;
  since.start();
  Crowd flood({QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("10"),
               QString::number(kFloodMs / 1000),
               escaped(getRequest("function=GETLB&Artikelnummer=100001&user=Shop&password=wrong"))});
  ASSERT_TRUE(flood.started());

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
  const QJsonObject result = flood.finish(60000);
  EXPECT_GE(countOf(result, "401"), 1) << statusText(result);
}

// Refused requests in their thousands, wrong passwords from one address and bad requests from
// another, more connections at once than one address may open: the log gets the first refusal of
// each address and the first connection closed at once, not a line for each.
TEST_F(RequesterFloodTest, AFloodOfRefusedRequestsWritesAFewLinesNotOneForEach) {
  setClock(nullptr);
  Crowd wrong({QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("10"),
               QStringLiteral("2"), escaped(getRequest("function=GETLB&Artikelnummer=100001&user=Shop&password=wrong"))});
  Crowd bad({QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.3"), QStringLiteral("10"),
             QStringLiteral("2"), escaped("hello server\r\n\r\n")});
  ASSERT_TRUE(wrong.started());
  ASSERT_TRUE(bad.started());
  const QJsonObject wrongResult = wrong.finish(60000);
  const QJsonObject badResult = bad.finish(60000);
  // Enough answers that a few lines for each would show; a busy machine answers fewer.
  ASSERT_GE(countOf(wrongResult, "401") + countOf(wrongResult, "429"), 5)
      << statusText(wrongResult) << wrong.errors().constData();
  ASSERT_GE(countOf(badResult, "400"), 5) << statusText(badResult) << bad.errors().constData();

  const QStringList lines = newLogLines();
  const QStringList fromWrong = lines.filter(QStringLiteral("Request from localhost(127.0.0.2)"));
  const QStringList fromBad = lines.filter(QStringLiteral("Request from localhost(127.0.0.3)"));
  EXPECT_EQ(fromWrong.size(), 1) << fromWrong.join(u'\n').toStdString();
  EXPECT_EQ(fromBad.size(), 1) << fromBad.join(u'\n').toStdString();
  EXPECT_LE(lines.size(), 4) << lines.join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo::http
