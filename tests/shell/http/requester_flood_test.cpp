// The requester under many callers at once, on the demo company: idle connections, wrong
// passwords and bad requests from other addresses must hold up neither a good caller nor the
// scheduler, and must not make the log grow with every request.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <algorithm>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <vector>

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

using test::escapedRequest;
using test::statusCount;
using test::statusSummary;

const QByteArray kWrongPassword = "function=GETLB&Artikelnummer=100001&user=Shop&password=wrong";
const QByteArray kRightPassword = "function=GETLB&Artikelnummer=100001&user=Shop&password=S3cret";
const QByteArray kRunRefusal = "ERROR: ZAMO HTTP-Requester - an import or export is running, request refused";

// The status of a raw exchange's reply; 0 when there was none.
int statusOf(const RawExchange& exchange) {
  return exchange.received.startsWith("HTTP/") ? exchange.received.split(' ').value(1).toInt() : 0;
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
    oHTTPRequester().server().setLimits(HttpLimits{});
    RequesterTest::TearDown();
  }

  // Starts the requester anew with a time limit for request heads far beyond the test: a
  // connection that sends nothing never times out meanwhile, so a correct request that finds no
  // room stays unanswered, however slow the machine.
  void restartWithoutHeadTimeouts() {
    HttpLimits limits;
    limits.headMilliseconds = 300000;
    oHTTPRequester().server().setLimits(limits);
    restart();
  }

  // Imports scheduled every second from now on, as runSchedulerPass starts them; importsAt gets
  // the milliseconds on `since` at which each began.
  static SchedulerLoopState scheduleImportsEverySecond(const QElapsedTimer& since, QList<qint64>& importsAt) {
    cfg.RepeatIntervalImport = 1;
    gbRepeatIntervalImportSeconds = true;
    gbProgramRunning = true;
    shellHooks().ShowNextImportTime = [&since, &importsAt](const QString& text) {
      if (text == kImportRunning) importsAt.append(since.elapsed());
    };
    InitSchedule();
    SchedulerLoopState state;
    state.nextCleanup = zamo::clock().now().addSecs(300);
    return state;
  }

  // How long a correct GETLB takes on the quiet requester now (test::quietMilliseconds).
  int quietCorrectMilliseconds() { return test::quietMilliseconds(port, getRequest(kRightPassword)); }

  // How far apart the imports scheduled every second begin on this machine now, with nobody
  // calling: the longer of two gaps, at least a second. What a busy machine adds to an import run
  // shows in it.
  static qint64 quietImportPeriodMilliseconds() {
    const auto shown = shellHooks().ShowNextImportTime;
    QElapsedTimer since;
    since.start();
    QList<qint64> importsAt;
    SchedulerLoopState state = scheduleImportsEverySecond(since, importsAt);
    // Runs that never end count as long as the measure waited for them.
    while (importsAt.size() < 3 && since.elapsed() < 120000) runSchedulerPass(state);
    shellHooks().ShowNextImportTime = shown;
    if (importsAt.size() < 3) return since.elapsed();
    return std::max<qint64>(1000, std::max(importsAt[1] - importsAt[0], importsAt[2] - importsAt[1]));
  }

  // The imports that began while the good requests came, and how long that was.
  struct ImportsSeen {
    QStringList at;
    qint64 window = 0;
  };

  // A crowd started just before: while the scheduler runs imports every second, after two
  // seconds in which the crowd fills the requester, a correct GETLB from 127.0.0.1 every second
  // for `seconds`, or for four import periods where those are longer, each waiting for its answer
  // as long as patienceMs allows. Every one is answered, with the stock or, while a run is in
  // progress, with that refusal, most with the stock. Both measures are taken before the crowd
  // came; `seen` gets the imports that began meanwhile (expectImportsWentOn).
  void expectEveryCorrectRequestAnswered(int seconds, int patienceMs, qint64 importPeriodMs, ImportsSeen& seen) {
    QElapsedTimer since;
    since.start();
    QList<qint64> importsAt;
    SchedulerLoopState state = scheduleImportsEverySecond(since, importsAt);
    while (since.elapsed() < 2000) runSchedulerPass(state);
    const qint64 from = since.elapsed();
    const qint64 window = std::max<qint64>(seconds * 1000, 4 * importPeriodMs);
    std::vector<std::unique_ptr<test::RawHttpClient>> good;
    while (since.elapsed() < from + window) {
      if (since.elapsed() >= from + static_cast<qint64>(good.size()) * 1000) {
        good.push_back(std::make_unique<test::RawHttpClient>(port, QList<QByteArray>{getRequest(kRightPassword)}, 0, patienceMs));
      }
      runSchedulerPass(state);
    }
    const qint64 to = since.elapsed();
    int stock = 0;
    for (std::size_t i = 0; i < good.size(); ++i) {
      const RawExchange& answer = good[i]->wait();
      const QByteArray body = test::replyBody(answer.received);
      ASSERT_TRUE(answer.closedByServer) << "request " << i << ": " << answer.error.toStdString();
      EXPECT_TRUE((statusOf(answer) == 200 && body == "120") || (statusOf(answer) == 405 && body == kRunRefusal))
          << "request " << i << " after " << answer.closedAfterMs << " ms: " << answer.received.constData();
      if (body == "120") ++stock;
    }
    EXPECT_GE(stock, static_cast<int>(good.size()) / 2);

    seen.window = window;
    for (qint64 at : importsAt) {
      if (at >= from && at < to) seen.at.append(QString::number(at));
    }
  }

  // The imports went on beside the crowd, now gone: one began at least every four import periods
  // of this machine, as measured before the crowd came and again now (the longer counts: the
  // machine may have become busier meanwhile). Ideally one a period; beside a crowd on a busy
  // machine fewer, while a stalled scheduler loses them all.
  static void expectImportsWentOn(const ImportsSeen& seen, qint64 periodBefore) {
    const qint64 period = std::max(periodBefore, quietImportPeriodMilliseconds());
    EXPECT_GE(seen.at.size(), std::max<qint64>(1, seen.window / (4 * period)))
        << "imports at ms " << seen.at.join(u' ').toStdString() << ", " << periodBefore << " and " << period
        << " ms apart without a crowd";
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
// answered while they are open, also while the idle connections from many addresses fill every
// place, and nothing runs short of descriptors.
TEST_F(RequesterFloodTest, IdleConnectionsBeyondTheCapsUseUpNoDescriptors) {
  setClock(nullptr);
  leaveOnlyFreeDescriptors(110);
  // The requester takes its share of the limit when it starts.
  restartWithoutHeadTimeouts();
  EXPECT_LE(oHTTPRequester().server().maxConnections(), 64);
  const int wait = test::patienceMs(quietCorrectMilliseconds());
  Crowd oneAddress({QStringLiteral("idle"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("1"),
                    QStringLiteral("400")});
  Crowd manyAddresses({QStringLiteral("idle"), QString::number(port), QStringLiteral("127.0.0.3"), QStringLiteral("40"),
                       QStringLiteral("8")});
  ASSERT_TRUE(oneAddress.started(wait));
  ASSERT_TRUE(manyAddresses.started(wait));
  const std::uint64_t lostBefore = logLinesLost();
  const QByteArray request = getRequest(kRightPassword);

  for (Crowd* crowd : {&oneAddress, &manyAddresses}) {
    crowd->writeLine("go");
    const QStringList ready = crowd->waitForLine("ready", wait);
    ASSERT_EQ(ready.size(), 2) << crowd->errors().constData();
    // The crowd keeps its connections open meanwhile.
    test::RawHttpClient good(port, {request}, 0, wait);
    const RawExchange& answer = good.wait();
    ASSERT_TRUE(answer.closedByServer) << answer.error.toStdString();
    EXPECT_EQ(test::replyBody(answer.received), QByteArray("120")) << answer.received.constData();
  }

  EXPECT_EQ(logLinesLost(), lostBefore) << "log lines were lost for want of descriptors";
  // The connections it could not keep, or keep longer, were closed without a line for each.
  const QStringList lines = newLogLines();
  EXPECT_EQ(lines.filter(QStringLiteral("closed at once")).size(), 1) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.filter(QStringLiteral("closed for a new one")).size(), 1) << lines.join(u'\n').toStdString();
}

// Idle connections from 256 addresses, as many from each as the requester keeps, each opened again
// as soon as it is closed, for twenty seconds: a correct request from another address every second
// is answered (with the stock, or, while a run is in progress, with that refusal), and the imports
// scheduled every second start meanwhile.
TEST_F(RequesterFloodTest, ACrowdOfIdleConnectionsFromManyAddressesKeepsOutNoCorrectRequest) {
  setClock(nullptr);
  restartWithoutHeadTimeouts();
  constexpr int kSeconds = 20;
  const int wait = test::patienceMs(quietCorrectMilliseconds());
  const qint64 importPeriod = quietImportPeriodMilliseconds();
  Crowd crowd({QStringLiteral("churn"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("256"),
               QString::number(256 * kMaxConnectionsPerPeer), QStringLiteral("600")}, wait);
  ASSERT_TRUE(crowd.started(wait));
  const std::uint64_t lostBefore = logLinesLost();
  ImportsSeen imports;
  expectEveryCorrectRequestAnswered(kSeconds, wait, importPeriod, imports);
  const QJsonObject result = crowd.stop(wait);
  expectImportsWentOn(imports, importPeriod);
  // The requester was full: more of the crowd's connections were closed for others than it has
  // places (how many more, the machine decides: a busy one churns fewer in the time).
  EXPECT_GT(result.value(QStringLiteral("closed")).toInt(), oHTTPRequester().server().maxConnections())
      << QJsonDocument(result).toJson().constData() << crowd.errors().constData();
  EXPECT_EQ(logLinesLost(), lostBefore);
  EXPECT_LE(newLogLines().filter(QStringLiteral("Connection from")).size(), 2) << newLogLines().join(u'\n').toStdString();
}

// Requests that need no password, answered at once with 400, each connection left open once
// answered (reopened when its client closes it after ten seconds, or at once when the requester
// closes it without an answer), from many addresses or more than the requester keeps from one: a
// correct request from another address every second is answered, and the imports go on.
TEST_F(RequesterFloodTest, ACrowdOfAnsweredConnectionsLeftOpenKeepsOutNoCorrectRequest) {
  setClock(nullptr);
  constexpr int kSeconds = 4;
  const struct {
    const char* name;
    int addresses;
  } cases[] = {{"160 addresses", 160}, {"one address", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    const int wait = test::patienceMs(quietCorrectMilliseconds());
    const qint64 importPeriod = quietImportPeriodMilliseconds();
    Crowd crowd({QStringLiteral("churn"), QString::number(port), QStringLiteral("127.0.0.2"), QString::number(c.addresses),
                 QString::number(160 * kMaxConnectionsPerPeer), QStringLiteral("600"),
                 escapedRequest("hello server\r\n\r\n")}, wait);
    ASSERT_TRUE(crowd.started(wait));
    ImportsSeen imports;
    expectEveryCorrectRequestAnswered(kSeconds, wait, importPeriod, imports);
    const QJsonObject result = crowd.stop(wait);
    expectImportsWentOn(imports, importPeriod);
    // More than the requester keeps were answered and left open.
    EXPECT_GT(result.value(QStringLiteral("answered")).toInt(), oHTTPRequester().server().maxConnections())
        << QJsonDocument(result).toJson().constData() << crowd.errors().constData();
  }
}

// Sixteen callers from the shop's address at once, each asking five times, one request after the
// other, while imports are scheduled every second: every request is answered (with the stock, or
// while a run is in progress with that refusal), none is closed unanswered for the connections of
// its address, and the imports start meanwhile.
TEST_F(RequesterFloodTest, ParallelCallersFromOneAddressAreAllAnsweredAndTheImportsGoOn) {
  setClock(nullptr);
  // All 80 requests, one after the other, as long as the machine now needs.
  const int wait = test::patienceMs(80 * quietCorrectMilliseconds());
  const qint64 importPeriod = quietImportPeriodMilliseconds();
  QElapsedTimer since;
  since.start();
  QList<qint64> importsAt;
  SchedulerLoopState state = scheduleImportsEverySecond(since, importsAt);
  Crowd callers({QStringLiteral("calls"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("16"),
                 QStringLiteral("5"), escapedRequest(getRequest(kRightPassword))}, wait);
  ASSERT_TRUE(callers.started(wait));
  QJsonObject result;
  while (result.isEmpty() && since.elapsed() < wait) {
    runSchedulerPass(state);
    result = callers.poll();
  }
  const qint64 took = since.elapsed();
  ASSERT_FALSE(result.isEmpty()) << callers.errors().constData();
  EXPECT_EQ(statusCount(result, "200") + statusCount(result, "405"), 80) << statusSummary(result);
  EXPECT_EQ(result.value(QStringLiteral("bodies")).toObject().value(QStringLiteral("200")).toString(), QStringLiteral("120"));
  const QString refusal = result.value(QStringLiteral("bodies")).toObject().value(QStringLiteral("405")).toString();
  EXPECT_TRUE(refusal.isEmpty() || refusal == QString::fromLatin1(kRunRefusal)) << refusal.toStdString();
  QStringList imports;
  for (qint64 at : importsAt) imports.append(QString::number(at));
  // Ideally one a period, as measured before the callers came and again now (the longer counts: the
  // machine may have become busier meanwhile); beside the callers on a busy machine fewer, while
  // imports held up until the callers are done lose them all but one.
  const qint64 period = std::max(importPeriod, quietImportPeriodMilliseconds());
  EXPECT_GE(imports.size(), std::max<qint64>(1, took / (4 * period)))
      << "imports at ms " << imports.join(u' ').toStdString() << ", " << importPeriod << " and " << period
      << " ms apart without callers, within " << took << " ms";
}

// Several clients sending wrong passwords from the address the shop calls from (a proxy on the same
// host, a shared address): the shop's correct requests from that address are answered at once.
TEST_F(RequesterFloodTest, WrongPasswordsFromTheShopsAddressKeepOutNoCorrectRequest) {
  setClock(nullptr);
  // A second, or on a machine where a correct request now takes longer, whole seconds as long as
  // four of them: a correct request's time stays well within the five delays it is allowed. The
  // flood goes on for eight such delays.
  const int quiet = quietCorrectMilliseconds();
  const int delayMs = (std::max(1000, 4 * quiet) + 999) / 1000 * 1000;
  const int wait = test::patienceMs(quiet);
  constexpr int kDelays = 8;
  oHTTPRequester().setFailedLoginDelay(delayMs);
  Crowd wrong({QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.1"), QStringLiteral("6"),
               QString::number(kDelays * delayMs / 1000), escapedRequest(getRequest(kWrongPassword))}, kDelays * delayMs + wait);
  ASSERT_TRUE(wrong.started(wait));
  QElapsedTimer since;
  since.start();
  // The wrong passwords come first.
  test::pumpUntil([] { return false; }, delayMs * 3 / 2);
  for (int i = 0; since.elapsed() < (kDelays - 1) * delayMs; ++i) {
    const qint64 at = since.elapsed();
    // It waits long enough to be answered behind all six callers' wrong answers.
    test::RawHttpClient good(port, {getRequest(kRightPassword)}, 0, 6 * delayMs + wait);
    const RawExchange& answer = good.wait();
    ASSERT_TRUE(answer.closedByServer) << "request " << i << ": " << answer.error.toStdString();
    EXPECT_EQ(statusOf(answer), 200) << "request " << i << ": " << answer.received.constData();
    EXPECT_EQ(test::replyBody(answer.received), QByteArray("120")) << "request " << i;
    // Not held back with the wrong answers of its address, six callers' worth a delay apart; a
    // loaded machine's slack.
    EXPECT_LT(answer.closedAfterMs, 5 * delayMs) << "request " << i;
    test::pumpUntil([&] { return since.elapsed() >= at + delayMs; }, delayMs);
  }
  const QJsonObject result = wrong.finish(kDelays * delayMs + wait);
  ASSERT_FALSE(result.isEmpty()) << wrong.errors().constData();
  // One wrong answer a delay for the address, and slack for a slow machine.
  EXPECT_LE(statusCount(result, "401"), kDelays + 6 + 2) << statusSummary(result);
  EXPECT_GE(statusCount(result, "401"), kDelays / 2) << statusSummary(result);
  EXPECT_EQ(statusCount(result, "401"), total(result)) << statusSummary(result);
}

// Many parallel connections from one address sending wrong credentials: the requester answers
// them about one a second, and refuses none unread, in user and in hash mode, while a caller with
// the right credentials from another address is answered at once.
TEST_F(RequesterFloodTest, WrongCredentialsFromOneAddressGetAboutOneAnswerASecond) {
  setClock(nullptr);
  constexpr int kFloodDelays = 3;
  // Each mode floods from an address of its own: the wrong answers of the one before are still
  // outstanding.
  const struct {
    const char* user;
    const char* source;
    const char* wrong;
    const char* right;
  } modes[] = {
      {"Shop", "127.0.0.2", "function=GETLB&Artikelnummer=100001&user=Shop&password=wrong",
       "function=GETLB&Artikelnummer=100001&user=Shop&password=S3cret"},
      // The digest of "function=GETLB&Artikelnummer=100001&password=S3cret", and one of another query.
      {"MD5Hash", "127.0.0.3", "function=GETLB&Artikelnummer=100002&hash=71ae02f26603831e696e9900a488b571",
       "function=GETLB&Artikelnummer=100001&hash=71ae02f26603831e696e9900a488b571"},
  };
  for (const auto& mode : modes) {
    cfg.HTTPRequesterUser = QString::fromLatin1(mode.user);
    restart();
    // A second, or on a machine where a correct request now takes longer, as long as four of
    // them: a correct request's time stays well within the six delays it is allowed.
    const int quiet = test::quietMilliseconds(port, getRequest(mode.right));
    const int delayMs = std::max(1000, 4 * quiet);
    const int wait = test::patienceMs(quiet);
    oHTTPRequester().setFailedLoginDelay(delayMs);
    QElapsedTimer since;
    since.start();
    Crowd flood({QStringLiteral("flood"), QString::number(port), QLatin1String(mode.source), QStringLiteral("40"),
                 QStringLiteral("600"), escapedRequest(getRequest(mode.wrong))}, 10 * delayMs + wait);
    ASSERT_TRUE(flood.started(wait));
    // The flood comes first, within the time a head may take; the good request waits long enough
    // to be answered behind it.
    const int pauseMs = std::min(delayMs, HttpLimits{}.headMilliseconds / 2);
    test::RawHttpClient good(port, {"", getRequest(mode.right)}, pauseMs, pauseMs + 9 * delayMs + wait);
    const RawExchange& answer = good.wait();
    ASSERT_TRUE(answer.closedByServer) << mode.user << answer.error.toStdString();
    EXPECT_EQ(test::replyBody(answer.received), QByteArray("120")) << mode.user << answer.received.constData();
    // Behind the wrong answers held for the other address it would wait about eight delays; a
    // loaded machine's slack.
    EXPECT_LT(answer.closedAfterMs - pauseMs, 6 * delayMs) << mode.user << ": the good request waited behind wrong ones";

    // The flood goes on for a while after its first wrong answer is due.
    const QString refused = QStringLiteral("Request from localhost(%1): refused with 401, access denied").arg(mode.source);
    ASSERT_TRUE(test::pumpUntil([&] { return !newLogLines().filter(refused).isEmpty(); }, delayMs + wait)) << mode.user;
    test::pumpUntil([] { return false; }, kFloodDelays * delayMs);
    const QJsonObject result = flood.stop(wait);
    const qint64 floodMs = since.elapsed();
    ASSERT_FALSE(result.isEmpty()) << mode.user << flood.errors().constData();
    // One a delay, and slack for a slow machine; the others still wait, unread or held back.
    EXPECT_GE(statusCount(result, "401"), 1) << mode.user << ": " << statusSummary(result);
    EXPECT_LE(statusCount(result, "401"), floodMs / delayMs + 2) << mode.user << ": " << statusSummary(result);
    EXPECT_EQ(statusCount(result, "401") + statusCount(result, "unanswered"), total(result))
        << mode.user << ": " << statusSummary(result);
    EXPECT_EQ(result.value(QStringLiteral("bodies")).toObject().value(QStringLiteral("401")).toString(),
              QStringLiteral("ERROR: ZAMO HTTP-Requester - access denied"));
  }
}

// The scheduled import, due every second, goes on while one address floods the requester with
// wrong passwords.
TEST_F(RequesterFloodTest, WrongPasswordsHoldUpNoScheduledImport) {
  setClock(nullptr);
  // Six import periods of this machine now, whole seconds, at least six seconds.
  const qint64 importPeriod = quietImportPeriodMilliseconds();
  const int floodMs = static_cast<int>((std::max<qint64>(6000, 6 * importPeriod) + 999) / 1000 * 1000);
  const int wait = test::patienceMs(importPeriod);
  oHTTPRequester().setFailedLoginDelay(1000);
  QElapsedTimer since;
  since.start();
  Crowd flood({QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("10"),
               QString::number(floodMs / 1000),
               escapedRequest(getRequest("function=GETLB&Artikelnummer=100001&user=Shop&password=wrong"))},
              wait);
  ASSERT_TRUE(flood.started(wait));

  QList<qint64> importsAt;
  SchedulerLoopState state = scheduleImportsEverySecond(since, importsAt);
  const qint64 scheduleFrom = since.elapsed();
  while (since.elapsed() < floodMs) runSchedulerPass(state);
  QStringList during;
  for (qint64 at : importsAt) {
    if (at < floodMs) during.append(QString::number(at));
  }
  const QJsonObject result = flood.finish(floodMs + wait);
  // Ideally one a period, as measured before the flood and again now (the longer counts: the
  // machine may have become busier meanwhile); a slow machine may lose some, a stalled scheduler
  // loses them all.
  const qint64 period = std::max(importPeriod, quietImportPeriodMilliseconds());
  EXPECT_GE(during.size(), std::max<qint64>(1, floodMs / period / 2))
      << "imports at ms " << during.join(u' ').toStdString() << ", passes from ms " << scheduleFrom << ", "
      << importPeriod << " and " << period << " ms apart without a flood";
  EXPECT_GE(statusCount(result, "401"), 1) << statusSummary(result);
}

// Refused requests in their thousands, wrong passwords from one address and bad requests from
// another, more connections at once than one address may open: the log gets the first refusal of
// each address and the first connection closed at once, not a line for each.
TEST_F(RequesterFloodTest, AFloodOfRefusedRequestsWritesAFewLinesNotOneForEach) {
  setClock(nullptr);
  Crowd wrong({QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("10"),
               QStringLiteral("2"), escapedRequest(getRequest("function=GETLB&Artikelnummer=100001&user=Shop&password=wrong"))});
  Crowd bad({QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.3"), QStringLiteral("10"),
             QStringLiteral("2"), escapedRequest("hello server\r\n\r\n")});
  ASSERT_TRUE(wrong.started());
  ASSERT_TRUE(bad.started());
  const QJsonObject wrongResult = wrong.finish(60000);
  const QJsonObject badResult = bad.finish(60000);
  // Enough answers that a few lines for each would show; a busy machine answers fewer.
  ASSERT_GE(statusCount(wrongResult, "401"), 5)
      << statusSummary(wrongResult) << wrong.errors().constData();
  ASSERT_GE(statusCount(badResult, "400"), 5) << statusSummary(badResult) << bad.errors().constData();

  const QStringList lines = newLogLines();
  const QStringList fromWrong = lines.filter(QStringLiteral("Request from localhost(127.0.0.2)"));
  const QStringList fromBad = lines.filter(QStringLiteral("Request from localhost(127.0.0.3)"));
  EXPECT_EQ(fromWrong.size(), 1) << fromWrong.join(u'\n').toStdString();
  EXPECT_EQ(fromBad.size(), 1) << fromBad.join(u'\n').toStdString();
  EXPECT_LE(lines.size(), 4) << lines.join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo::http
