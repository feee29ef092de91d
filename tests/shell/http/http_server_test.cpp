// The connection handling of the HTTP servers, with real clients off the server's thread: curl
// processes and raw socket clients on threads of their own.
#include "shell/http/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "crowd.h"
#include "socket_table.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/values/error.h"
#include "support/foundation_fixture.h"
#include "support/http_client.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

using test::connectFrom;
using test::connectTo;
using test::Crowd;
using test::CurlResult;
using test::RawExchange;
using test::RawHttpClient;
using test::runCurl;

constexpr qsizetype kBigBody = 3 * 1024 * 1024;
constexpr int kHoldMs = 1500;

// Reads what a connection brings into `into` until the server ends or resets it, or `stop` is set,
// no faster than bytesPerSecond (0: as fast as it comes); a server that does neither within
// patienceSeconds ends the reading all the same. True when the connection was reset.
bool readToEnd(int fd, QByteArray& into, int patienceSeconds, qint64 bytesPerSecond = 0,
               const std::atomic<bool>* stop = nullptr) {
  const timeval wait{patienceSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  QElapsedTimer since;
  since.start();
  const qsizetype before = into.size();
  char buffer[8192];
  while (stop == nullptr || !*stop) {
    if (bytesPerSecond > 0) {
      const qint64 due = (into.size() - before) * 1000 / bytesPerSecond;
      if (due > since.elapsed()) QThread::msleep(static_cast<unsigned long>(due - since.elapsed()));
    }
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0) return errno == ECONNRESET;
    if (got == 0) return false;
    into.append(buffer, static_cast<qsizetype>(got));
  }
  return false;
}

// A client whose reply is larger than the system's buffers can hold on its side, on a thread of
// its own: with a small receive buffer it sends its request and reads the reply a little at a
// time until the server has ended its sending direction (the server's part is done, the system
// still holds the rest), then reads nothing until resumed; then it sends a second request head on
// the same connection, as a client that pipelines does, and reads to the end.
class HeldReader {
 public:
  // Each of its waits, and the test's for it, allows patienceMs.
  HeldReader(quint16 port, QByteArray request, int patienceMs) : m_port(port), m_patienceMs(patienceMs) {
    m_thread = std::thread([this, request = std::move(request)] { run(request); });
  }
  ~HeldReader() {
    m_stop = true;
    m_resume = true;
    m_thread.join();
  }
  HeldReader(const HeldReader&) = delete;
  HeldReader& operator=(const HeldReader&) = delete;

  // Lets events run until the reader is held; the bytes the system then still held for it on the
  // server's side, the end of the data counting one (0: it was not held, 1: the reply was not
  // larger than the buffers).
  qint64 waitUntilHeld() {
    test::pumpUntil([this] { return m_held.load() || m_ended.load(); }, m_patienceMs);
    return m_unsentWhenHeld.load();
  }
  // Sends the second head, reads to the end and gives what arrived; whether the connection was
  // reset instead of closed.
  QByteArray resumeAndRead(bool& reset) {
    m_resume = true;
    test::pumpUntil([this] { return m_ended.load(); }, 2 * m_patienceMs);
    reset = m_reset.load();
    return m_ended.load() ? m_received : QByteArray();
  }

 private:
  void run(const QByteArray& request) {
    const int fd = connectTo(m_port, 4096);
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (fd >= 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) == 0 &&
        ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) == request.size()) {
      const quint16 ownPort = ntohs(own.sin_port);
      char buffer[65536];
      while (!m_stop) {
        const test::TcpEntry server = test::loopbackServerSideOf(m_port, ownPort);
        if (server.state == test::kTcpFinWait1) {
          m_unsentWhenHeld = server.unsent;
          break;
        }
        const ssize_t got = ::recv(fd, buffer, 4096, MSG_DONTWAIT);
        if (got == 0) break;
        if (got > 0) m_received.append(buffer, static_cast<qsizetype>(got));
        QThread::msleep(5);
      }
      m_held = true;
      while (!m_resume) QThread::msleep(5);
      const QByteArray second = "GET /?function=PING HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      ::send(fd, second.constData(), static_cast<size_t>(second.size()), MSG_NOSIGNAL);
      m_reset = readToEnd(fd, m_received, m_patienceMs / 1000, 0, &m_stop);
    }
    if (fd >= 0) ::close(fd);
    m_ended = true;
  }

  quint16 m_port;
  int m_patienceMs;
  QByteArray m_received;
  std::atomic<bool> m_held{false};
  std::atomic<bool> m_resume{false};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_ended{false};
  std::atomic<bool> m_reset{false};
  std::atomic<qint64> m_unsentWhenHeld{0};
  std::thread m_thread;
};

// How a client of the tests reads its reply.
struct ReadingStyle {
  QByteArray source = "127.0.0.1";  // the address it connects from
  int receiveBuffer = 0;            // bytes; 0: the system's default, which the system may grow
  qint64 bytesPerSecond = 0;        // 0: as fast as it comes
  int piece = 8192;                 // what one read takes at most
  qint64 pauseAfter = -1;           // once it has this many bytes, it pauses once for pauseMs
  int pauseMs = 0;
  int secondHeadAfterMs = -1;       // sends a second request head on the connection this long after the first
};

// A client on a thread of its own that sends its request and reads the reply in its style until the
// server ends or resets the connection, or the test gives it up.
class PacedReader {
 public:
  PacedReader(quint16 port, QByteArray request, ReadingStyle style) {
    m_thread = std::thread([this, port, request = std::move(request), style = std::move(style)] { run(port, request, style); });
  }
  ~PacedReader() {
    m_stop = true;
    m_thread.join();
  }
  PacedReader(const PacedReader&) = delete;
  PacedReader& operator=(const PacedReader&) = delete;

  // Lets events run until the reader has ended (at most milliseconds); what it received, and
  // whether the connection was reset rather than ended.
  QByteArray wait(int milliseconds, bool& reset) {
    test::pumpUntil([this] { return m_ended.load(); }, milliseconds);
    reset = m_reset.load();
    return m_ended.load() ? m_received : QByteArray();
  }

 private:
  void run(quint16 port, const QByteArray& request, const ReadingStyle& style) {
    const int fd = connectFrom(style.source, port, style.receiveBuffer);
    if (fd >= 0 && ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) == request.size()) {
      read(fd, request, style);
    }
    if (fd >= 0) ::close(fd);
    m_ended = true;
  }

  void read(int fd, const QByteArray& request, const ReadingStyle& style) {
    QElapsedTimer since;
    since.start();
    // When reading at the rate would have begun: a pause moves it on.
    qint64 rateFrom = 0;
    bool paused = false;
    bool secondSent = style.secondHeadAfterMs < 0;
    QByteArray buffer(style.piece, '\0');
    while (!m_stop) {
      if (!paused && style.pauseAfter >= 0 && m_received.size() >= style.pauseAfter) {
        paused = true;
        QThread::msleep(static_cast<unsigned long>(style.pauseMs));
        rateFrom += style.pauseMs;
      }
      if (!secondSent && since.elapsed() >= style.secondHeadAfterMs) {
        secondSent = true;
        ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL);
      }
      if (style.bytesPerSecond > 0) {
        const qint64 due = rateFrom + m_received.size() * 1000 / style.bytesPerSecond;
        if (due > since.elapsed()) QThread::msleep(static_cast<unsigned long>(due - since.elapsed()));
      }
      pollfd readable{fd, POLLIN, 0};
      if (::poll(&readable, 1, 50) <= 0) continue;
      const ssize_t got = ::recv(fd, buffer.data(), static_cast<size_t>(buffer.size()), 0);
      if (got < 0) {
        m_reset = errno == ECONNRESET;
        return;
      }
      if (got == 0) return;
      m_received.append(buffer.constData(), static_cast<qsizetype>(got));
    }
  }

  QByteArray m_received;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_ended{false};
  std::atomic<bool> m_reset{false};
  std::thread m_thread;
};

// How long the thread `thread` of this process has waited for a processor since it began (the
// system's scheduler statistics): what a busy machine adds to the thread's work, which its own
// sleeps, its waits for its timers and sockets, and its own work do not add to. 0 where the system
// does not tell.
qint64 threadWaitedMilliseconds(pid_t thread) {
  QFile stats(QStringLiteral("/proc/self/task/%1/schedstat").arg(thread));
  if (!stats.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
  return fields.size() >= 2 ? fields.at(1).toLongLong() / 1000000 : 0;
}

// A person's browser: asks for a page over a new connection from an address of its own, on a
// thread of its own, and gives the page up that has not come whole in time. The server it asks
// lives on the thread that made the browser.
class Browser {
 public:
  Browser(quint16 port, QByteArray source, QByteArray request)
      : m_port(port), m_source(std::move(source)), m_request(std::move(request)), m_serverThread(::gettid()) {}
  ~Browser() {
    if (m_asking.joinable()) m_asking.join();
  }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // What became of a page.
  struct Page {
    qint64 took = -1;        // milliseconds from the connect until it had come whole; -1: given up, cut or another status
    qint64 givenUpAt = -1;   // ... or until it was given up
    qint64 firstByte = -1;   // milliseconds from the connect until the first byte of the reply came
    qint64 waited = 0;       // what the server's thread and the browser's waited for a processor meanwhile
    QByteArray received;
  };

  // Asks for the page on its thread, without letting events run. The browser gives the page up
  // once limitMs have passed beside what the server's thread and its own waited for a processor
  // since it began to ask: a busy machine holds up both, and the page with them. The two waits are
  // added, though they may overlap, so the allowance is looser only where the machine was busy.
  // capMs: it gives up then in any case.
  // moreMs, asked on the browser's thread as the page goes on: what else the page may take, as
  // measured meanwhile.
  void start(int limitMs, int capMs, std::function<qint64()> moreMs = {}) {
    m_ended = false;
    // Its connect waits at most as long as a client's connect may wait for a local port, within
    // what is left of the test's time.
    m_connectPatience = std::clamp(test::testTimeLeftMs() - capMs, 0, test::kConnectPatienceMs);
    m_capMs = capMs;
    m_asking = std::thread([this, limitMs, capMs, moreMs = std::move(moreMs)] {
      m_page = ask(limitMs, capMs, moreMs);
      m_ended = true;
    });
  }
  // Lets events run until the page has come or was given up.
  Page wait() {
    test::pumpUntil([this] { return m_ended.load(); }, m_capMs + m_connectPatience);
    // A browser still under way when the test's time is up is stopped by its cap soon after.
    m_asking.join();
    return m_page;
  }
  Page page(int limitMs, int capMs, std::function<qint64()> moreMs = {}) {
    start(limitMs, capMs, std::move(moreMs));
    return wait();
  }

 private:
  Page ask(int limitMs, int capMs, const std::function<qint64()>& moreMs) const {
    const pid_t own = ::gettid();
    const qint64 serverBefore = threadWaitedMilliseconds(m_serverThread);
    const qint64 ownBefore = threadWaitedMilliseconds(own);
    Page page;
    const auto waited = [&] {
      return threadWaitedMilliseconds(m_serverThread) - serverBefore + threadWaitedMilliseconds(own) - ownBefore;
    };
    QElapsedTimer since;
    since.start();
    const int fd = connectFrom(m_source, m_port, 0, nullptr, m_connectPatience);
    bool ended = false;
    if (fd >= 0 &&
        ::send(fd, m_request.constData(), static_cast<size_t>(m_request.size()), MSG_NOSIGNAL) == m_request.size()) {
      char buffer[4096];
      while (!ended) {
        page.waited = waited();
        const qint64 allowed = std::min<qint64>(capMs, limitMs + page.waited + (moreMs ? moreMs() : 0));
        if (since.elapsed() >= allowed) break;
        // Looks again now and then at what the waits allow.
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(std::clamp<qint64>(allowed - since.elapsed(), 1, 50))) <= 0) continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0) break;
        ended = got == 0;
        if (got > 0 && page.firstByte < 0) page.firstByte = since.elapsed();
        page.received.append(buffer, static_cast<qsizetype>(std::max<ssize_t>(got, 0)));
      }
    }
    if (fd >= 0) ::close(fd);
    page.waited = waited();
    const qint64 elapsed = since.elapsed();
    if (ended && page.received.startsWith("HTTP/1.1 200 ")) {
      page.took = elapsed;
    } else {
      page.givenUpAt = elapsed;
    }
    return page;
  }

  quint16 m_port;
  QByteArray m_source;
  QByteArray m_request;
  pid_t m_serverThread;
  int m_connectPatience = 0;
  int m_capMs = 0;
  Page m_page;
  std::atomic<bool> m_ended{false};
  std::thread m_asking;
};

// A PING to a server in a process of its own (QuietServer), again and again over new connections on
// a thread of its own, from the probe's making to its end. With no crowd there, each exchange
// costs about the same; one held up beyond the fastest shows a moment in which the machine held
// up any server on it, whatever held it up: its threads waiting for a processor, or the system's
// own work for the loopback connections or for the log files.
class StallProbe {
 public:
  explicit StallProbe(quint16 port) {
    m_clock.start();
    m_thread = std::thread([this, port] { run(port); });
  }
  ~StallProbe() {
    m_stop = true;
    m_thread.join();
  }
  StallProbe(const StallProbe&) = delete;
  StallProbe& operator=(const StallProbe&) = delete;

  // The longest an exchange took beyond the fastest so far, counting the one under way; any thread.
  qint64 stallMs() const {
    const qint64 fastest = m_fastest.load();
    qint64 longest = m_longest.load();
    const qint64 began = m_began.load();
    if (began >= 0) longest = std::max(longest, m_clock.elapsed() - began);
    return std::max<qint64>(0, longest - (fastest == std::numeric_limits<qint64>::max() ? 0 : fastest));
  }

 private:
  void run(quint16 port) {
    const QByteArray head = "GET /?function=PING HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    while (!m_stop) {
      const qint64 began = m_clock.elapsed();
      m_began = began;
      const int fd = connectTo(port);
      QByteArray received;
      if (fd >= 0 && ::send(fd, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL) == head.size()) {
        readToEnd(fd, received, 60, 0, &m_stop);
      }
      if (fd >= 0) ::close(fd);
      const qint64 took = m_clock.elapsed() - began;
      if (!m_stop && received.endsWith("PONG")) {
        m_fastest = std::min(m_fastest.load(), took);
        m_longest = std::max(m_longest.load(), took);
      }
      m_began = -1;
      // A probe that never rested would itself keep a processor busy.
      QThread::msleep(10);
    }
  }

  QElapsedTimer m_clock;
  std::atomic<bool> m_stop{false};
  std::atomic<qint64> m_began{-1};
  std::atomic<qint64> m_fastest{std::numeric_limits<qint64>::max()};
  std::atomic<qint64> m_longest{0};
  std::thread m_thread;
};

// The tests' server in a process of its own (quiet_server.cpp), which no crowd reaches: a page
// timed there while a crowd keeps the server under test busy costs what the machine, as busy as it
// is then, adds, without what the server under test spends on the crowd.
class QuietServer {
 public:
  explicit QuietServer(const QString& logFolder) { m_process.start(QStringLiteral(ZAMO_QUIET_SERVER), {logFolder}); }
  ~QuietServer() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  QuietServer(const QuietServer&) = delete;
  QuietServer& operator=(const QuietServer&) = delete;

  // The port it listens on, once it has said so (waiting at most milliseconds); 0 when it has not.
  quint16 port(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!m_output.contains('\n') && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
      m_process.waitForReadyRead(100);
      m_output += m_process.readAllStandardOutput();
    }
    const QByteArray line = m_output.left(m_output.indexOf('\n'));
    return line.startsWith("port ") ? line.mid(5).toUShort() : 0;
  }

 private:
  QProcess m_process;
  QByteArray m_output;
};

// A server with the requester's profile (its lines go to the log) and a handler that answers by
// the parameter function: PING "PONG", FAIL an error text, RAISE raises, SLOW lets events run for
// 1.5 s as a run does, LOGIN for 0.1 s as an ERP login does, DENY a 401 held back for holdMs, BIG
// 3 MB of "x", HUGE 6 MB, SMALLER 384 KB, PAGE 64 KB, LEAF 16 KB. The handler records "NAME>" when it
// starts and "<NAME" when it ends.
class HttpServerTest : public test::FoundationTest {
 protected:
  HttpServerTest() {
    gsLogFile = path(QStringLiteral("ZAMO_TEST.LOG"));
    cfg.ExtendedLogging = true;
  }

  void SetUp() override {
    ASSERT_TRUE(server.start(0, QString())) << logText().toStdString();
    port = server.port();
  }

  HttpReply answer(const HttpRequest& request) {
    const QString function = GetQueryParam(request.parameterRegion, QStringLiteral("function"));
    regions.append(request.parameterRegion);
    calls.append(function + u'>');
    HttpReply reply;
    if (function == QLatin1String("PING")) reply.body = QStringLiteral("PONG");
    if (function == QLatin1String("FAIL")) reply.body = QStringLiteral("ERROR: kaputt");
    if (function == QLatin1String("RAISE")) throw Error(5, QStringLiteral("Kaputt"));
    if (function == QLatin1String("SLOW") || function == QLatin1String("LOGIN")) {
      const int milliseconds = function == QLatin1String("SLOW") ? 1500 : 100;
      QElapsedTimer running;
      running.start();
      while (running.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      reply.body = function + QStringLiteral(" done");
    }
    if (function == QLatin1String("DENY")) reply = {401, QStringLiteral("ERROR: denied"), {}, holdMs};
    if (function == QLatin1String("BIG")) reply.body = QString(kBigBody, u'x');
    if (function == QLatin1String("SMALLER")) reply.body = QString(kBigBody / 8, u'x');
    if (function == QLatin1String("PAGE")) reply.body = QString(64 * 1024, u'x');
    if (function == QLatin1String("LEAF")) reply.body = QString(16 * 1024, u'x');
    if (function == QLatin1String("HUGE")) reply.body = QString(2 * kBigBody, u'x');
    calls.append(u'<' + function);
    return reply;
  }

  QString url(const QString& query) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(query); }

  // A server with the same profile and handler that keeps at most 16 connections open, 8 without
  // a head from one address, started with the limits.
  std::unique_ptr<HttpServer> startSmallServer(const HttpLimits& limits) {
    auto small = std::make_unique<HttpServer>(
        HttpServerProfile{{QStringLiteral("ZAMO HTTP-Requester"), QStringLiteral("text/plain;charset=ISO-8859-1")}, false, true,
                          16, 8},
        [this](const HttpRequest& request) { return answer(request); });
    small->setLimits(limits);
    EXPECT_TRUE(small->start(0, QString())) << logText().toStdString();
    return small;
  }

  // Lets an idle crowd open its connections without letting events run: they wait in the
  // system's queue until the test lets events run.
  // patienceMs: what the wait allows, measured before (no event may run here).
  static void connectWithoutEvents(Crowd& crowd, int connections, int patienceMs) {
    ASSERT_TRUE(crowd.started(patienceMs));
    crowd.writeLineNow("go", patienceMs);
    ASSERT_EQ(crowd.waitForLine("ready", patienceMs, false), (QStringList{QString::number(connections), QStringLiteral("0")}))
        << crowd.errors().constData();
  }

  // `count` clients whose replies the server on serverPort holds back for holdMs, kept in
  // clients, each waiting for its reply as long again as the machine now needs; lets events run
  // until the server holds them all.
  void holdReplies(quint16 serverPort, int count, std::vector<std::unique_ptr<RawHttpClient>>& clients) {
    const int wait = patience();
    const qsizetype before = calls.count(QStringLiteral("<DENY"));
    for (int i = 0; i < count; ++i) {
      clients.push_back(
          std::make_unique<RawHttpClient>(serverPort, QList<QByteArray>{request("?function=DENY")}, 0, holdMs + wait));
    }
    ASSERT_TRUE(test::pumpUntil([&] { return calls.count(QStringLiteral("<DENY")) == before + count; }, wait))
        << calls.size();
  }

  // What a wait allows on this machine now (test::patienceMs): a PING of the fixture's quiet
  // server, timed just before the wait.
  int patience() { return test::patienceMs(quietMilliseconds(port)); }

  // How long the request takes on the quiet server on the port now (test::quietMilliseconds).
  static int quietMilliseconds(quint16 serverPort, const QByteArray& head = request("?function=PING")) {
    return test::quietMilliseconds(serverPort, head);
  }

  // What the request costs the quiet server on the port now, at the least: the shortest of five
  // exchanges. Whatever else holds up an exchange (its client's thread or the server waiting for
  // the processor) only adds to it, and a limit that multiplies the figure by many clients would
  // take such a moment for each of them.
  static int fastestMilliseconds(quint16 serverPort, const QByteArray& head) {
    int fastest = std::numeric_limits<int>::max();
    for (int i = 0; i < 5; ++i) fastest = std::min(fastest, test::quietMilliseconds(serverPort, head, 1));
    return fastest;
  }

  // How long a curl asking for PING takes on the fixture's server now: what a curl of the test
  // takes besides the server's part.
  int quietCurlMilliseconds() {
    QElapsedTimer quiet;
    quiet.start();
    const CurlResult result = runCurl({url(QStringLiteral("?function=PING"))});
    EXPECT_EQ(result.out, QByteArray("PONG")) << result.err.constData();
    return static_cast<int>(std::max<qint64>(1, quiet.elapsed()));
  }

  // A crowd of `clients` clients from `sources` addresses counting up from firstSource that ask for
  // the page (the handler's function) and never read it, each connecting again as soon as it is
  // closed, on a server of 16 places; beside it a browser that asks for a page every half second.
  // At least answeredAtLeast of its ten pages come within `slack` times the limit that
  // ClientsThatNeverReadTheirRepliesKeepNoCallerOut explains. quietPort: the tests' server in a
  // process of its own (QuietServer).
  struct UnreadCrowd {
    const char* name;
    const char* firstSource;
    int sources;
    int clients;
    const char* function;
    int answeredAtLeast;
    int slack;
  };
  void browseBesideUnreadCrowd(const UnreadCrowd& c, quint16 quietPort) {
    QElapsedTimer caseTime;
    caseTime.start();
    const int wait = patience();
    // No reply is cut for want of progress meanwhile (only giving way frees a place), and the crowd
    // goes on longer than the test, however long the machine now needs.
    const int summaryMs = 3 * wait;
    const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 3 * wait, 3 * wait, summaryMs});
    const QByteArray page = request("?function=" + QByteArray(c.function));
    // What the crowd's page costs is never measured on a server the crowd keeps busy: there, on the
    // same thread, it would grow with whatever the server under test spends on the crowd, and the
    // limit with it. It is measured on the fixture's server where no crowd runs, before the crowd
    // and again after it (the small server still holds the crowd's last connects for a while after
    // it ended), and while the crowd runs on the server in a process of its own, just before each
    // page: the machine may be busier then than before or after.
    const int quietBefore = fastestMilliseconds(port, page);
    const int places = small->maxConnections();
    const auto pageLimit = [&](int pageMs) {
      const int waitingWithTheSystem = std::max(0, c.clients - places);
      return static_cast<int>((waitingWithTheSystem + places - 1) / places * kFirstReadMilliseconds) + 2 * c.clients * pageMs;
    };
    const QString answered = u'<' + QLatin1String(c.function);
    const qsizetype before = calls.count(answered);
    const QString firstLine = QStringLiteral(" closed for a new one: its client took nothing of its reply for ");
    const QString summary = QStringLiteral(", their clients not reading their replies");
    const QString logBefore = logText();
    const qsizetype firstLines = logBefore.count(firstLine);
    const qsizetype summaries = logBefore.count(summary);
    Crowd readers({QStringLiteral("unread"), QString::number(small->port()), QLatin1String(c.firstSource),
                   QString::number(c.sources), QString::number(c.clients), QString::number(6 * wait / 1000),
                   test::escapedRequest(page)}, wait);
    ASSERT_TRUE(readers.started(wait)) << c.name;
    ASSERT_TRUE(test::pumpUntil([&] { return calls.count(answered) - before >= places; },
                                test::patienceMs(c.clients * quietBefore)))
        << c.name << ": " << calls.count(answered) - before << " answered";

    // A busy machine makes the server's thread, and the browser's, wait for a processor while the
    // crowd's connects and the page are answered: those waits, measured while the page is under
    // way, are added to the page's limit and to what the browser waits for it (never the threads'
    // own time: a server that spends longer on the crowd, working or sleeping, gets no more); and
    // so is the longest moment in which the machine held up the server in a process of its own
    // meanwhile (StallProbe), which no crowd reaches. Beside them the browser waits five times the
    // limit that the measures before the page allow, so that a machine slower after the crowd
    // than before it still has its pages judged by the longer measure, and at most a twentieth of
    // what is left of the test's time; with what was measured meanwhile, at most a quarter of
    // that, so that every wait of a case that fails ends within it.
    Browser browser(small->port(), "127.0.8.2", request("?function=PING"));
    std::vector<Browser::Page> asked;
    std::vector<int> beside;
    std::vector<qint64> stalls;
    QElapsedTimer sincePage;
    for (int i = 0; i < 10; ++i) {
      if (i > 0) test::pumpUntil([&sincePage] { return sincePage.elapsed() >= 500; }, 500);
      beside.push_back(fastestMilliseconds(quietPort, page));
      const int left = test::testTimeLeftMs();
      const int allowed = std::min(5 * c.slack * pageLimit(std::max(quietBefore, beside.back())), std::max(1000, left / 20));
      const StallProbe probe(quietPort);
      asked.push_back(browser.page(allowed, std::max(allowed, left / 4), [&probe] { return probe.stallMs(); }));
      stalls.push_back(probe.stallMs());
      sincePage.start();
    }
    const QJsonObject crowd = readers.stop(wait);
    small->stop();
    const int quietAfter = fastestMilliseconds(port, page);
    std::vector<qint64> took;
    std::vector<qint64> firstBytes;
    std::vector<qint64> givenUp;
    std::vector<qint64> waited;
    std::vector<qint64> limits;
    qsizetype pages = 0;
    for (std::size_t i = 0; i < asked.size(); ++i) {
      took.push_back(asked[i].took);
      firstBytes.push_back(asked[i].firstByte);
      givenUp.push_back(asked[i].givenUpAt);
      waited.push_back(asked[i].waited);
      limits.push_back(c.slack * pageLimit(std::max({quietBefore, quietAfter, beside[i]})) + asked[i].waited + stalls[i]);
      if (took.back() >= 0 && took.back() <= limits.back()) ++pages;
    }
    EXPECT_GE(pages, c.answeredAtLeast)
        << c.name << ": " << testing::PrintToString(took) << " ms (-1: given up after " << testing::PrintToString(givenUp)
        << " ms; the first byte after " << testing::PrintToString(firstBytes) << " ms), limits "
        << testing::PrintToString(limits) << " ms; the page cost " << quietBefore
        << " ms before the crowd, " << quietAfter << " ms after it, " << testing::PrintToString(beside)
        << " ms beside it before each page; the server's thread and the browser's waited " << testing::PrintToString(waited)
        << " ms for a processor during each page, and the server in a process of its own was held up " << testing::PrintToString(stalls)
        << " ms at most; the crowd: " << QJsonDocument(crowd).toJson(QJsonDocument::Compact).constData();
    // Each page took the place of a connection of the crowd, whose client learned that its reply
    // was cut (the system does not go on offering it one that will never be read).
    EXPECT_GE(crowd.value(QStringLiteral("closed")).toInt(), pages) << c.name;
    // One line for the first, a summary for the others: one for each period the case lasted.
    const QString log = logText();
    EXPECT_EQ(log.count(firstLine), firstLines + 1) << c.name;
    EXPECT_GE(log.count(summary), summaries + 1) << c.name;
    EXPECT_LE(log.count(summary), summaries + 1 + caseTime.elapsed() / summaryMs) << c.name << ": " << caseTime.elapsed() << " ms";
  }

  static QByteArray request(const QByteArray& query) {
    return "GET /" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  }

  // The log as it is on disk; the extended log repeats its lines.
  QString logText() const { return text::fromWin1252(test::readBytes(gsLogFile)); }
  QString extendedLogText() const { return text::fromWin1252(test::readBytes(extendedLogFileName(gsLogFile))); }

  HttpServer server{{{QStringLiteral("ZAMO HTTP-Requester"), QStringLiteral("text/plain;charset=ISO-8859-1")}, false},
                    [this](const HttpRequest& request) { return answer(request); }};
  quint16 port = 0;
  int holdMs = kHoldMs;
  QStringList calls;
  QStringList regions;
};

TEST_F(HttpServerTest, CurlGetsTheHandlersReplyAndBothAreLogged) {
  struct Case {
    const char* query;
    const char* statusLine;
    const char* body;
  };
  const Case cases[] = {
      {"?function=PING&x=1", "HTTP/1.1 200 OK", "PONG"},
      {"?function=FAIL", "HTTP/1.1 405 Method Not Allowed", "ERROR: kaputt"},
      {"?function=RAISE", "HTTP/1.1 405 Method Not Allowed", "ERROR: ZAMO HTTP-Requester - Unknown Error: 5/Kaputt"},
  };
  for (const Case& c : cases) {
    const CurlResult result = runCurl({QStringLiteral("-i"), url(QString::fromUtf8(c.query))});
    ASSERT_EQ(result.exitCode, 0) << c.query << result.err.constData();
    const QList<QByteArray> lines = result.out.split('\n');
    EXPECT_EQ(lines.value(0), QByteArray(c.statusLine)) << c.query;
    EXPECT_TRUE(result.out.contains("\nConnection: close\nContent-Type: text/plain;charset=ISO-8859-1\n\n"))
        << result.out.constData();
    EXPECT_EQ(test::replyBody(result.out), QByteArray(c.body)) << c.query;
  }
  EXPECT_EQ(regions.value(0), QStringLiteral("GET /?function=PING&x=1 "));
  const QString log = logText();
  // The request head stays on the log line: its line breaks are written as "?".
  EXPECT_TRUE(log.contains(QStringLiteral("ZAMO HTTP-Requester, Request from localhost(127.0.0.1): GET /?function=PING&x=1 HTTP/1.1?")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("ZAMO HTTP-Requester, Response sent: 'PONG'"))) << log.toStdString();
}

TEST_F(HttpServerTest, ARequestThatArrivesInPiecesIsAnsweredOnceItsHeadIsComplete) {
  RawHttpClient client(port, {"GET /?funct", "ion=PING HTTP/1.1\r\nHo", "st: 127.0.0.1\r\n", "\r\n"}, 300);
  const RawExchange& result = client.wait();
  ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
  EXPECT_TRUE(result.received.startsWith("HTTP/1.1 200 OK\n")) << result.received.constData();
  EXPECT_EQ(test::replyBody(result.received), QByteArray("PONG"));
  EXPECT_EQ(calls, (QStringList{QStringLiteral("PING>"), QStringLiteral("<PING")}));
}

TEST_F(HttpServerTest, IdleAndDrippingClientsAreClosedAfterTheLimitWhileOthersAreServed) {
  // A limit that a curl on this machine now fits in many times over, in whole seconds as the log
  // line gives it (at least 2 s).
  const int quiet = quietCurlMilliseconds();
  const int headMs = (std::max(2000, 20 * quiet) + 999) / 1000 * 1000;
  const int wait = test::patienceMs(quiet);
  calls.clear();
  server.setLimits({16 * 1024, headMs, 10000, 3000});
  SetUp();  // the limits hold for connections accepted from now on
  RawHttpClient idle(port, {}, 0, headMs + wait);
  // Drips its pieces over twice the limit.
  RawHttpClient dripping(port, {"G", "E", "T", " ", "/", "?", "f", "u", "n", "c", "t"}, headMs / 5, headMs + wait);
  const CurlResult served = runCurl({url(QStringLiteral("?function=PING"))}, wait);
  EXPECT_EQ(served.exitCode, 0) << served.err.constData();
  EXPECT_EQ(served.out, QByteArray("PONG"));
  EXPECT_FALSE(idle.finished()) << "the idle client was closed before the second one was served";

  for (RawHttpClient* client : {&idle, &dripping}) {
    const RawExchange& result = client->wait();
    ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
    EXPECT_TRUE(result.received.startsWith("HTTP/1.1 408 request timeout\n")) << result.received.constData();
    EXPECT_EQ(test::replyBody(result.received), QByteArray("ERROR: ZAMO HTTP-Requester - Request Timeout"));
    // Not before the limit (a coarse timer fires up to 5 % early); well before the client's own
    // patience, however slow the machine.
    EXPECT_GE(result.closedAfterMs, headMs * 95 / 100);
    EXPECT_LT(result.closedAfterMs, headMs + wait / 2);
  }
  EXPECT_EQ(calls, (QStringList{QStringLiteral("PING>"), QStringLiteral("<PING")}));
  // Both come from one address: the first gets its line, the second is counted and summed up
  // once the period is over.
  EXPECT_EQ(logText().count(QStringLiteral(": no complete request head within %1 s, connection closed").arg(headMs / 1000)), 1)
      << logText().toStdString();
  const QString summary = QStringLiteral("ZAMO HTTP-Requester, Request from localhost(127.0.0.1): 1 more request refused since ");
  EXPECT_TRUE(test::pumpUntil([&] { return logText().contains(summary); }, 3000 + wait)) << logText().toStdString();
  EXPECT_FALSE(logText().contains(QStringLiteral("Response sent: 'ERROR"))) << logText().toStdString();
}

TEST_F(HttpServerTest, AHeadOverSixteenKibIsRefusedAndTheServerGoesOn) {
  const QByteArray start = "GET /?function=PING HTTP/1.1\r\nX-Filler: ";
  const QByteArray end = "\r\n\r\n";
  const auto headOf = [&](qsizetype size) { return start + QByteArray(size - start.size() - end.size(), 'a') + end; };

  RawHttpClient atLimit(port, {headOf(16 * 1024)});
  EXPECT_TRUE(atLimit.wait().received.startsWith("HTTP/1.1 200 OK\n")) << atLimit.wait().received.left(200).constData();

  // One byte more, and an endless line without any line break.
  RawHttpClient over(port, {headOf(16 * 1024 + 1)});
  RawHttpClient endless(port, {QByteArray("GET /?function=PING") + QByteArray(40000, 'b')});
  for (RawHttpClient* client : {&over, &endless}) {
    const RawExchange& result = client->wait();
    ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
    EXPECT_TRUE(result.received.startsWith("HTTP/1.1 431 request header fields too large\n"))
        << result.received.left(200).constData();
    EXPECT_EQ(test::replyBody(result.received), QByteArray("ERROR: ZAMO HTTP-Requester - Request Header Too Large"));
  }
  const CurlResult big = runCurl({QStringLiteral("-i"), QStringLiteral("-H"),
                                  QStringLiteral("X-Filler: ") + QString(20000, u'c'), url(QStringLiteral("?function=PING"))});
  EXPECT_TRUE(big.out.startsWith("HTTP/1.1 431 ")) << big.out.left(200).constData() << big.err.constData();

  EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}).out, QByteArray("PONG"));
  EXPECT_EQ(calls.count(QStringLiteral("PING>")), 2);
  EXPECT_TRUE(logText().contains(QStringLiteral(": request head over 16384 bytes refused")));
}

TEST_F(HttpServerTest, BadRequestsAndForeignHostsNeverReachTheHandler) {
  RawHttpClient bad(port, {"hello server\r\n\r\n"});
  EXPECT_EQ(bad.wait().received.split('\n').value(0), QByteArray("HTTP/1.1 400 bad request"));
  EXPECT_EQ(test::replyBody(bad.wait().received), QByteArray("ERROR: ZAMO HTTP-Requester - Bad Request"));

  const CurlResult rebound = runCurl(
      {QStringLiteral("-i"), QStringLiteral("-H"), QStringLiteral("Host: attacker.example"), url(QStringLiteral("?function=PING"))});
  EXPECT_TRUE(rebound.out.startsWith("HTTP/1.1 403 forbidden\n")) << rebound.out.constData();
  EXPECT_EQ(test::replyBody(rebound.out), QByteArray("ERROR: ZAMO HTTP-Requester - Host not allowed"));

  const CurlResult local = runCurl({QStringLiteral("http://localhost:%1/?function=PING").arg(port)});
  EXPECT_EQ(local.out, QByteArray("PONG")) << local.err.constData();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("PING>"), QStringLiteral("<PING")}));
}

TEST_F(HttpServerTest, APortThatCannotBeTakenIsAnErrorAndTheServerDoesNotRun) {
  EXPECT_EQ(server.allowedHosts(), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}));
  server.stop();
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  struct Case {
    std::int32_t port;
    QString bind;
    QString line;
  };
  const Case cases[] = {
      {holder.serverPort(), QString(),
       QStringLiteral("FEHLER: ZAMO HTTP-Requester kann nicht starten an 127.0.0.1, Port:%1 - ").arg(holder.serverPort())},
      {0, QStringLiteral("no-such-host.invalid"),
       QStringLiteral("FEHLER: ZAMO HTTP-Requester kann nicht starten an no-such-host.invalid, Port:0 - Adresse nicht gefunden")},
      {70000, QString(), QStringLiteral("FEHLER: ZAMO HTTP-Requester kann nicht starten an 127.0.0.1, Port:70000 - ungültiger Port")},
  };
  for (const Case& c : cases) {
    QFile::remove(gsLogFile);
    gnErrorCount = 0;
    EXPECT_FALSE(server.start(c.port, c.bind)) << c.line.toStdString();
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(server.port(), 0);
    const QString log = logText();
    EXPECT_TRUE(log.contains(c.line)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("gestartet"))) << log.toStdString();
    EXPECT_EQ(gnErrorCount, 1);
  }
}

TEST_F(HttpServerTest, PasswordsHashesAndAuthorizationNeverReachTheLog) {
  const CurlResult result =
      runCurl({QStringLiteral("-H"), QStringLiteral("Authorization: Basic U2VjcmV0LVRva2Vu"),
               url(QStringLiteral("?function=PING&user=shop&password=Geheim-42&hash=0CC175B9C0F1B6A8"))});
  ASSERT_EQ(result.out, QByteArray("PONG")) << result.err.constData();
  const QString log = logText() + extendedLogText();
  EXPECT_TRUE(log.contains(QStringLiteral("&user=shop&password=********&hash=******** HTTP/1.1"))) << log.toStdString();
  for (const char* secret : {"Geheim-42", "0CC175B9C0F1B6A8", "U2VjcmV0LVRva2Vu"}) {
    EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
  }
}

TEST_F(HttpServerTest, ARequestThatArrivesWhileOneIsAnsweredWaitsItsTurn) {
  // The first client leaves before its slow reply; the second asks while the first is answered.
  RawHttpClient leaving(port, {request("?function=SLOW")}, 0, 300, false);
  RawHttpClient waiting(port, {"", request("?function=PING")}, 500);
  const RawExchange& result = waiting.wait();
  ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
  EXPECT_EQ(test::replyBody(result.received), QByteArray("PONG"));
  EXPECT_GE(result.closedAfterMs, 1000) << "answered inside the slow request";
  EXPECT_EQ(calls, (QStringList{QStringLiteral("SLOW>"), QStringLiteral("<SLOW"), QStringLiteral("PING>"),
                                QStringLiteral("<PING")}));
  EXPECT_FALSE(server.isBusy());
  EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}).out, QByteArray("PONG"));
}

TEST_F(HttpServerTest, AHeldReplyHoldsUpNoOtherRequest) {
  // Held back for longer than the curl below takes on this machine now, many times over; the
  // clients wait for it and as long again as the machine now needs.
  const int quiet = quietCurlMilliseconds();
  holdMs = std::max(kHoldMs, 20 * quiet);
  const int wait = test::patienceMs(quiet);
  RawHttpClient denied(port, {request("?function=DENY")}, 0, holdMs + wait);
  // This one leaves well before its reply is due: the server must not write to it.
  RawHttpClient leaving(port, {request("?function=DENY")}, 0, holdMs / 4, false);
  ASSERT_TRUE(test::pumpUntil([this] { return calls.count(QStringLiteral("<DENY")) == 2; }, wait));
  EXPECT_FALSE(server.isBusy());
  EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}, wait).out, QByteArray("PONG"));
  EXPECT_FALSE(denied.finished()) << "the held reply went out before the next request was answered";

  const RawExchange& result = denied.wait();
  ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
  EXPECT_TRUE(result.received.startsWith("HTTP/1.1 401 ")) << result.received.constData();
  EXPECT_EQ(test::replyBody(result.received), QByteArray("ERROR: denied"));
  EXPECT_GE(result.closedAfterMs, holdMs);
  leaving.wait();
  EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}, wait).out, QByteArray("PONG"));
  EXPECT_EQ(logText().count(QStringLiteral("Response sent: 'ERROR: denied'")), 1) << logText().toStdString();
}

TEST_F(HttpServerTest, ASlowReaderGetsTheWholeReplyAndAStalledOneIsCutOff) {
  // A second, or on a machine where a curl may now pause for longer when it does not get its turn,
  // whole seconds as long as twenty curls; the slow reader reads at a rate lower by as much.
  const int quiet = quietCurlMilliseconds();
  const int sendMs = (std::max(1000, 20 * quiet) + 999) / 1000 * 1000;
  const int wait = test::patienceMs(quiet);
  server.setLimits({16 * 1024, 10000, sendMs});
  SetUp();
  // Three times the limit at the rate: the limit restarts with every progress.
  const qint64 bytesPerSecond = kBigBody * 1000 / (3 * sendMs);
  const CurlResult slow = runCurl({QStringLiteral("--limit-rate"), QString::number(bytesPerSecond), url(QStringLiteral("?function=BIG"))},
                                  3 * sendMs + wait);
  EXPECT_EQ(slow.exitCode, 0) << slow.err.constData();
  EXPECT_EQ(slow.out.size(), kBigBody);
  EXPECT_EQ(slow.out.count('x'), kBigBody);

  // A client that stops reading, with a small receive buffer, holds its connection open far longer
  // than the limit. The larger reply stalls in the server's buffer, the smaller one, written out
  // whole, in the system's.
  const QString cutOff = QStringLiteral("Response to localhost(127.0.0.1) not sent completely within %1 s").arg(sendMs / 1000);
  for (const QByteArray& function : {QByteArray("BIG"), QByteArray("SMALLER")}) {
    const qsizetype cutsBefore = logText().count(cutOff);
    const int fd = connectTo(port, 4096);
    ASSERT_GE(fd, 0);
    sockaddr_in own{};
    socklen_t length = sizeof own;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length), 0);
    const QByteArray head = request("?function=" + function);
    ASSERT_EQ(::send(fd, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL), head.size());
    ASSERT_TRUE(test::pumpUntil([&] { return logText().count(cutOff) > cutsBefore; }, sendMs + wait))
        << function.constData() << logText().right(300).toStdString();
    // What the system still held of the reply went with the connection, not on to the client after
    // the close: reading now, the client learns that its reply was cut, not that it ended.
    EXPECT_EQ(test::serverSideOf(port, ntohs(own.sin_port)).state, 0) << function.constData();
    QByteArray rest;
    EXPECT_TRUE(readToEnd(fd, rest, wait / 1000)) << function.constData() << ": " << rest.size() << " bytes, then a normal end";
    ::close(fd);
    EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}, wait).out, QByteArray("PONG"));
  }
}

// A client that reads a reply larger than the system holds steadily but slowly: while the server
// still has part of the reply, the system's share takes the client longer than the send limit to
// read before the server may hand it more. What reaches the client is its progress, so the reply
// arrives whole. The figures stand for a 6.5 MB page read at 80 KB/s under the send limit of 10 s,
// scaled down together: the system takes about 4 MB of the reply, and the client must read about
// 1.4 MB of it before the server may write again, well over a second at 1 MB/s; the limit here
// is 0.7 s. On a machine busier than that, where a reader may pause for longer than 0.7 s when it
// does not get its turn, the limit is longer and the rate lower by as much.
TEST_F(HttpServerTest, AClientThatReadsALargeReplySlowlyGetsItWhole) {
  const int quiet = quietMilliseconds(port);
  const int sendMs = std::max(700, 20 * quiet);
  const qint64 bytesPerSecond = qint64{1024 * 1024} * 700 / sendMs;
  server.setLimits({16 * 1024, 10000, sendMs});
  SetUp();
  PacedReader reader(port, request("?function=HUGE"), {.receiveBuffer = 64 * 1024, .bytesPerSecond = bytesPerSecond});
  bool reset = false;
  const QByteArray received = reader.wait(static_cast<int>(2 * kBigBody * 1000 / bytesPerSecond) + test::patienceMs(quiet), reset);
  EXPECT_FALSE(reset);
  EXPECT_EQ(test::replyBody(received).size(), 2 * kBigBody) << received.size() << " bytes";
  EXPECT_FALSE(logText().contains(QStringLiteral("not sent completely"))) << logText().right(300).toStdString();
}

TEST(ConnectionCapTest, EachServerTakesItsShareOfTheOpenFilesBeyondTheReserve) {
  const struct {
    std::uint64_t limit;
    int requester;
    int web;
  } cases[] = {
      {1024, 384, 96},
      {4096, 1024, 256},
      {1048576, 1024, 256},
      {UINT64_MAX, 1024, 256},
      // Small limits: at least a few, as before the share.
      {300, 64, 16},
      {0, 64, 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(connectionCap(c.limit, kRequesterConnections), c.requester) << c.limit;
    EXPECT_EQ(connectionCap(c.limit, kWebConnections), c.web) << c.limit;
  }
}

// A full server gives a new connection the place of the one that has waited longest without a
// complete head, which is closed without a reply; a connection whose head is complete keeps its
// place. A good caller's connect that the system holds between two bursts of idle connects, each
// larger than the server, is not pushed out by the burst behind it before its head is read.
TEST_F(HttpServerTest, AFullServerMakesRoomByClosingTheConnectionThatWaitedLongestWithoutAHead) {
  const int quiet = quietMilliseconds(port);
  const int wait = test::patienceMs(quiet);
  const qsizetype pingsBefore = calls.count(QStringLiteral("PING>"));
  // No connection times out and no held answer goes out before the crowds have come, also on a
  // busy machine.
  holdMs = std::max(kHoldMs, 20 * quiet);
  const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 3 * wait, 10000, 2000});
  const QString smallPort = QString::number(small->port());
  // Its head is complete: the answer is held back.
  RawHttpClient denied(small->port(), {request("?function=DENY")}, 0, holdMs + wait);
  ASSERT_TRUE(test::pumpUntil([this] { return calls.contains(QStringLiteral("<DENY")); }, wait));

  // No event runs from here until every connect below waits in the system's queue.
  Crowd before({QStringLiteral("idle"), smallPort, QStringLiteral("127.0.0.2"), QStringLiteral("10"), QStringLiteral("4")}, wait);
  Crowd behind({QStringLiteral("idle"), smallPort, QStringLiteral("127.0.1.2"), QStringLiteral("10"), QStringLiteral("4")}, wait);
  ASSERT_TRUE(before.started(wait));
  ASSERT_TRUE(behind.started(wait));
  ASSERT_NO_FATAL_FAILURE(connectWithoutEvents(before, 40, wait));
  const QByteArray ping = request("?function=PING");
  // It waits through the second burst's connects, when no event runs, and the server's work on
  // both bursts.
  RawHttpClient good(small->port(), {ping}, 0, 3 * wait);
  // Its connect and its head wait with the system before the second burst comes.
  QElapsedTimer since;
  since.start();
  while (!test::unreadOn(small->port(), ping.size()) && since.elapsed() < wait) QThread::msleep(1);
  ASSERT_TRUE(test::unreadOn(small->port(), ping.size())) << "the good caller's head is not with the system";
  ASSERT_NO_FATAL_FAILURE(connectWithoutEvents(behind, 40, wait));

  const RawExchange& result = good.wait();
  EXPECT_TRUE(result.closedByServer) << result.error.toStdString();
  EXPECT_EQ(test::replyBody(result.received), QByteArray("PONG")) << result.received.constData();
  const RawExchange& held = denied.wait();
  EXPECT_TRUE(held.received.startsWith("HTTP/1.1 401 ")) << held.received.constData();
  // Each connection that gave way is one of many: one line for the first, then a summary.
  const QString line = QStringLiteral("ZAMO HTTP-Requester, Connection from localhost(127.0.");
  const QString why = QStringLiteral(" closed for a new one: no complete request head after ");
  EXPECT_EQ(logText().count(why), 1) << logText().toStdString();
  EXPECT_TRUE(logText().contains(line)) << logText().toStdString();
  EXPECT_TRUE(test::pumpUntil(
      [&] { return logText().contains(QStringLiteral(" more connections closed for new ones since ")); }, 2000 + wait))
      << logText().toStdString();
  EXPECT_FALSE(logText().contains(QStringLiteral("closed at once"))) << logText().toStdString();
  EXPECT_EQ(calls.count(QStringLiteral("PING>")) - pingsBefore, 1);
}

// A caller whose head comes a moment after its connect, in one batch with other connects, to a
// server that has little room (the other connections hold their replies back): the connects
// behind it in its batch do not push it out before its head could come; those that find no other
// room are closed at once.
TEST_F(HttpServerTest, ACallerWhoseHeadComesJustAfterItsConnectIsNotPushedOutByItsBatch) {
  const int wait = patience();
  // No connection times out and no held reply goes out meanwhile, however long the machine now
  // needs.
  holdMs = 3 * wait;
  std::vector<std::unique_ptr<RawHttpClient>> clients;
  // A quarter of 16: the batch is the caller and the three connects behind it.
  const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 3 * wait, 3 * wait, 3 * wait});
  const quint16 smallPort = small->port();
  // Two connections that send nothing, then fourteen whose replies are held back: the server is
  // full, and only the two may give way.
  for (int i = 0; i < 2; ++i) clients.push_back(std::make_unique<RawHttpClient>(smallPort, QList<QByteArray>{}, 0, 3 * wait));
  ASSERT_TRUE(test::pumpUntil([&] { return test::ownConnectionsOn(smallPort).size() == 2; }, wait));
  ASSERT_NO_FATAL_FAILURE(holdReplies(smallPort, 14, clients));

  // No event runs from here until the caller's connect and the three behind it wait in the
  // system's queue.
  QTcpSocket caller;
  caller.connectToHost(QHostAddress::LocalHost, smallPort);
  ASSERT_TRUE(caller.waitForConnected(wait)) << caller.errorString().toStdString();
  Crowd behind({QStringLiteral("idle"), QString::number(smallPort), QStringLiteral("127.0.1.2"), QStringLiteral("3"),
                QStringLiteral("1")}, wait);
  ASSERT_NO_FATAL_FAILURE(connectWithoutEvents(behind, 3, wait));
  // The server takes the batch: two take the places of the connections without a head, the other
  // two are closed at once. Then the caller's head comes.
  ASSERT_TRUE(test::pumpUntil(
      [&] { return test::connectsWaitingOn(smallPort) == 0 && test::ownConnectionsOn(smallPort).size() == 16; }, wait))
      << test::connectsWaitingOn(smallPort) << " connects waiting, " << test::ownConnectionsOn(smallPort).size() << " open";
  caller.write(request("?function=PING"));
  test::pumpUntil([&caller] { return caller.state() == QAbstractSocket::UnconnectedState; }, wait);
  EXPECT_EQ(test::replyBody(caller.readAll()), QByteArray("PONG")) << logText().toStdString();
  EXPECT_TRUE(logText().contains(QStringLiteral(" closed at once: 16 connections open, at most 16"))) << logText().toStdString();
}

// Callers who keep the queue full, each asking again as soon as it has its answer, with requests
// whose handling lets events run: the one who lets events run (the scheduler's pass) gets them
// back after a short turn of answering, not only when the callers are done; every request is
// answered. A turn is told by the requests answered in it, which a busy machine does not change.
TEST_F(HttpServerTest, CallersWhoKeepTheQueueFullLeaveTheProgramItsTurns) {
  const QByteArray login = request("?function=LOGIN");
  const int quiet = quietMilliseconds(port, login);
  const auto answered = [this] { return calls.count(QStringLiteral("<LOGIN")); };
  const qsizetype before = answered();
  Crowd callers({QStringLiteral("calls"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("16"),
                 QStringLiteral("2"), test::escapedRequest(login)}, test::patienceMs(quiet));
  ASSERT_TRUE(callers.started(test::patienceMs(quiet)));
  QElapsedTimer since;
  since.start();
  qint64 mostInATurn = 0;
  qint64 longestTurn = 0;
  QJsonObject result;
  // All 32 requests, one after the other, as long as the machine now needs.
  const int wait = test::patienceMs(32 * quiet);
  while (result.isEmpty() && since.elapsed() < wait) {
    const qint64 from = since.elapsed();
    const qsizetype answeredBefore = answered();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    mostInATurn = std::max<qint64>(mostInATurn, answered() - answeredBefore);
    longestTurn = std::max(longestTurn, since.elapsed() - from);
    QThread::msleep(20);
    result = callers.poll();
  }
  ASSERT_FALSE(result.isEmpty()) << callers.errors().constData();
  EXPECT_EQ(test::statusCount(result, "200"), 32) << test::statusSummary(result);
  EXPECT_EQ(answered() - before, 32);
  // A turn lasts about 0.1 s, a request or two taking 0.1 s each; up to sixteen wait.
  EXPECT_LE(mostInATurn, 2) << "the longest turn took " << longestTurn << " ms, after " << since.elapsed() << " ms";
}

// A caller taken without its head, whose head has come when connects of a crowd arrive, before
// the server has read it: it is not closed for them as a connection without a head.
TEST_F(HttpServerTest, ACallerWhoseHeadHasComeIsNotClosedForTheConnectsBehindIt) {
  const int wait = patience();
  // No connection times out and no held reply goes out meanwhile, however long the machine now
  // needs.
  holdMs = 3 * wait;
  std::vector<std::unique_ptr<RawHttpClient>> clients;
  const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 3 * wait, 3 * wait, 3 * wait});
  const quint16 smallPort = small->port();
  // Fifteen replies held back: the caller's connection is the only one that might give way.
  ASSERT_NO_FATAL_FAILURE(holdReplies(smallPort, 15, clients));
  QTcpSocket caller;
  caller.connectToHost(QHostAddress::LocalHost, smallPort);
  ASSERT_TRUE(caller.waitForConnected(wait)) << caller.errorString().toStdString();
  // The server has taken it, without its head.
  ASSERT_TRUE(test::pumpUntil(
      [&] { return test::connectsWaitingOn(smallPort) == 0 && test::ownConnectionsOn(smallPort).size() == 16; }, wait))
      << test::connectsWaitingOn(smallPort) << " connects waiting, " << test::ownConnectionsOn(smallPort).size() << " open";

  // No event runs from here until the caller's head and the crowd's connects wait in the system.
  caller.write(request("?function=PING"));
  ASSERT_TRUE(caller.waitForBytesWritten(wait));
  Crowd behind({QStringLiteral("idle"), QString::number(smallPort), QStringLiteral("127.0.1.2"), QStringLiteral("6"),
                QStringLiteral("1")}, wait);
  ASSERT_NO_FATAL_FAILURE(connectWithoutEvents(behind, 6, wait));
  test::pumpUntil([&caller] { return caller.state() == QAbstractSocket::UnconnectedState; }, wait);
  EXPECT_EQ(test::replyBody(caller.readAll()), QByteArray("PONG")) << logText().toStdString();
}

// A client that leaves each connection open once it has the whole reply, as a connection pool
// that keeps what the server finished, asks thirty times from one address, more often than a
// full server has places: every request is answered. The connections left open give way without
// a line for each; a summary counts them.
TEST_F(HttpServerTest, AClientThatLeavesItsAnsweredConnectionsOpenIsAnsweredEveryTime) {
  const int wait = patience();
  const qsizetype before = calls.count(QStringLiteral("<PING"));
  // A finished connection is not closed for its client's silence meanwhile, however long the
  // machine now needs.
  const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 10000, 3 * wait, 3 * wait});
  Crowd client({QStringLiteral("leave"), QString::number(small->port()), QStringLiteral("127.0.0.3"), QStringLiteral("30"),
                QStringLiteral("0"), test::escapedRequest(request("?function=PING"))}, wait);
  ASSERT_TRUE(client.started(wait));
  const QJsonObject result = client.finish(3 * wait);
  ASSERT_FALSE(result.isEmpty()) << client.errors().constData();
  EXPECT_EQ(test::statusCount(result, "200"), 30) << test::statusSummary(result);
  EXPECT_EQ(calls.count(QStringLiteral("<PING")) - before, 30);

  small->stop();
  EXPECT_FALSE(logText().contains(QStringLiteral("Connection from"))) << logText().toStdString();
  EXPECT_TRUE(logText().contains(QStringLiteral("ZAMO HTTP-Requester: 14 answered connections closed for new ones since ")))
      << logText().toStdString();
}

// A full server whose oldest finished connection still has the end of its reply in the system's
// buffers, its client reading slowly: that connection is still being written and keeps its
// place, so the client gets its whole reply even though it sends more on the connection (a reset
// would cost it the rest). New connections take the places of those that may give way: an
// answered connection whose client has everything, else one without a head.
TEST_F(HttpServerTest, AReplyTheSystemStillHoldsIsNotCutForANewConnection) {
  const QString ping = test::escapedRequest(request("?function=PING"));
  const struct {
    const char* name;
    // Fills the other places of the server on the port and asks for more, waiting as long as
    // `wait` allows for a step; what its callers got.
    std::function<QJsonObject(const QString& port, int wait)> crowd;
    int answered;
  } cases[] = {
      {"answered connections left open",
       [&ping](const QString& port, int wait) {
         Crowd leave({QStringLiteral("leave"), port, QStringLiteral("127.0.0.3"), QStringLiteral("24"),
                      QStringLiteral("0"), ping}, wait);
         return leave.started(wait) ? leave.finish(3 * wait) : QJsonObject();
       },
       24},
      {"connections without a head, then a caller",
       [&ping](const QString& port, int wait) {
         Crowd idle({QStringLiteral("idle"), port, QStringLiteral("127.0.4.2"), QStringLiteral("3"), QStringLiteral("5")}, wait);
         if (!idle.started(wait)) return QJsonObject();
         idle.writeLine("go");
         if (idle.waitForLine("ready", wait) != QStringList{QStringLiteral("15"), QStringLiteral("0")}) return QJsonObject();
         Crowd caller({QStringLiteral("each"), port, QStringLiteral("127.0.4.9"), QStringLiteral("1"), ping}, wait);
         return caller.started(wait) ? caller.finish(wait) : QJsonObject();
       },
       1},
  };
  for (const auto& c : cases) {
    const int wait = patience();
    // No connection times out meanwhile, however long the machine now needs.
    const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 3 * wait, 3 * wait, 3 * wait});
    HeldReader reader(small->port(), request("?function=SMALLER"), wait);
    ASSERT_GT(reader.waitUntilHeld(), 1) << c.name << ": the system held nothing of the reply";

    const QJsonObject result = c.crowd(QString::number(small->port()), wait);
    EXPECT_EQ(test::statusCount(result, "200"), c.answered) << c.name << ": " << test::statusSummary(result);

    bool reset = false;
    const QByteArray received = reader.resumeAndRead(reset);
    EXPECT_FALSE(reset) << c.name;
    EXPECT_EQ(test::replyBody(received).size(), kBigBody / 8) << c.name << ": " << received.size() << " bytes";
  }
}

// Clients that ask for a reply larger than their receive buffers and read none of it, more of them
// than a full server has places, each connecting again as soon as it is closed, from many
// addresses or from one: a person's browser that asks for a page every half second from an address
// of its own gets its pages. A connection whose client takes nothing of its reply gives way to a
// new one a moment (kFirstReadMilliseconds) after its reply began, also when its client's system
// acknowledges its receive buffer's fill late: a longer time in which it kept its place would let
// the crowd, connecting again at once, turn over too slowly in the system's queue ahead of the
// browser; and a connect that finds no place that may be freed waits for one with the system, in
// turn, rather than racing the crowd back. So a page waits behind the crowd's connects that wait
// with the system before it (those of the clients beyond the places), each answered in turn, while
// the places turn over once a moment: it comes within that moment for each time those fill the
// places again, twice what answering the crowd's page costs a server with no crowd for each
// client, the times the server's thread and the browser's waited for a processor meanwhile, and
// the longest moment in which the machine held up a server with no crowd. What the server spends
// on the crowd beyond answering it (closing the connections that give way, looking at their
// clients' sockets) must stay within that. With a page of 16 KB answering the crowd fits within
// the moments in which the places turn over, and the browser's wait is mostly those moments: a
// server that spends more on the crowd shows here first.
TEST_F(HttpServerTest, ClientsThatNeverReadTheirRepliesKeepNoCallerOut) {
  QuietServer quietServer(dir.path());
  const quint16 quietPort = quietServer.port(patience());
  ASSERT_NE(quietPort, 0);
  const UnreadCrowd cases[] = {
      {"64 clients from one address", "127.0.10.2", 1, 64, "LEAF", 9, 1},
      {"64 clients from 64 addresses", "127.0.11.2", 64, 64, "LEAF", 9, 1},
  };
  for (const UnreadCrowd& c : cases) {
    browseBesideUnreadCrowd(c, quietPort);
    if (HasFatalFailure()) return;
  }
}

// The same with a page of 64 KB, which costs the server more for a client that never reads than
// one answered with no crowd shows: on a quiet machine the browser's wait beside 32 of them came
// to 1.3 times the limit. Twice the limit: these show that the browser gets its pages beside
// clients whose replies cost more to answer, not what the server spends on the crowd.
TEST_F(HttpServerTest, ClientsThatNeverReadLargerRepliesKeepNoCallerOut) {
  QuietServer quietServer(dir.path());
  const quint16 quietPort = quietServer.port(patience());
  ASSERT_NE(quietPort, 0);
  const UnreadCrowd cases[] = {
      {"24 clients from 24 addresses", "127.0.6.2", 24, 24, "PAGE", 10, 2},
      {"32 clients from one address", "127.0.7.2", 1, 32, "PAGE", 10, 2},
  };
  for (const UnreadCrowd& c : cases) {
    browseBesideUnreadCrowd(c, quietPort);
    if (HasFatalFailure()) return;
  }
}

// A system that refuses the look at the clients' sockets (one that forbids netlink, a kernel without
// the socket diagnostics) leaves the server judging its clients by what their systems acknowledge:
// it says so once, however many replies it looks at, and says nothing where the look is answered.
TEST_F(HttpServerTest, ASystemThatRefusesTheLookAtTheClientsSocketsIsNamedOnce) {
  const QString warning = QStringLiteral("WARNUNG: ZAMO HTTP-Requester kann die Sockets seiner Clients nicht abfragen (");
  const int wait = patience();
  // Clients that read nothing of a reply larger than the buffers, held until they are let go: their
  // replies are looked at while their sockets are there.
  const auto holdClients = [&](const HttpServer& server) {
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < 3; ++i) {
      clients.push_back(std::make_unique<RawHttpClient>(server.port(), QList<QByteArray>{request("?function=SMALLER")}, 0,
                                                        wait, false));
    }
    return clients;
  };

  // Refused: the line comes once the server looked, and looks after it add none. How long the first
  // look took on this machine now is how long the clients stay for more looks, and below how long
  // those of a look that is answered stay.
  const std::unique_ptr<HttpServer> refused = startSmallServer(HttpLimits{});
  // Beyond the protocols a system may have, as one that forbids the diagnostics refuses them.
  refused->setClientLookProtocol(MAX_LINKS);
  qsizetype before = logText().count(warning);
  QElapsedTimer clock;
  clock.start();
  {
    const auto clients = holdClients(*refused);
    ASSERT_TRUE(test::pumpUntil([&] { return logText().count(warning) > before; }, wait)) << logText().toStdString();
  }
  const qint64 lookedMs = std::max<qint64>(clock.elapsed(), 100);
  {
    const auto clients = holdClients(*refused);
    test::pumpUntil([] { return false; }, static_cast<int>(3 * lookedMs));
  }
  refused->stop();
  EXPECT_EQ(logText().count(warning) - before, 1) << "the look refused";

  const std::unique_ptr<HttpServer> answered = startSmallServer(HttpLimits{});
  before = logText().count(warning);
  {
    const auto clients = holdClients(*answered);
    test::pumpUntil([] { return false; }, static_cast<int>(3 * lookedMs));
  }
  answered->stop();
  EXPECT_EQ(logText().count(warning) - before, 0) << "the look answered";
}

// Clients that never read, whose systems do not tell what their programs read (on another machine;
// here the look at their sockets refused): a client's system acknowledges what reaches its receive
// buffer, read or not, so the lines of those that give way say what reached them, never that they
// read.
TEST_F(HttpServerTest, ClientsWhoseSystemsDoNotTellWhatTheyReadAreNotSaidToHaveRead) {
  // Half the send limit, a second, before such a client gives way.
  const int wait = patience();
  const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 3 * wait, 2000, 3 * wait});
  small->setClientLookProtocol(MAX_LINKS);
  const QString displaced = QStringLiteral(" closed for a new one: its client");
  const qsizetype before = logText().size();
  Crowd crowd({QStringLiteral("unread"), QString::number(small->port()), QStringLiteral("127.0.14.2"), QStringLiteral("24"),
               QStringLiteral("24"), QStringLiteral("120"), test::escapedRequest(request("?function=PAGE"))});
  ASSERT_TRUE(crowd.started());
  ASSERT_TRUE(test::pumpUntil([&] { return logText().mid(before).contains(displaced); }, wait))
      << logText().mid(before).toStdString();
  crowd.stop(wait);
  small->stop();
  const QString log = logText().mid(before);
  EXPECT_TRUE(log.contains(QStringLiteral(" (whether it read any, its system does not tell), 16 connections open")))
      << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("its client read part of its reply"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("its client took nothing of its reply"))) << log.toStdString();
}

// Clients that read their replies, beside more clients that never read theirs than a full server
// has places (each of those connecting again as soon as it is closed): the readers get their pages
// whole, however their system acknowledges what they take. With its default receive buffer, a
// client's system on this machine acknowledges what it reads only in steps of about 64 KB, so a
// client reading 80 KB/s shows the server's side nothing for up to seconds, from the start as well
// as later, as one that never reads; and a client may pause.
TEST_F(HttpServerTest, ClientsThatReadGetTheirRepliesWholeBesideClientsThatNeverRead) {
  const int wait = patience();
  // No head times out meanwhile, and the crowd goes on longer than the test, however long the
  // machine now needs.
  const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 3 * wait, 10000, 3 * wait});
  const qsizetype before = calls.count(QStringLiteral("<PAGE"));
  Crowd crowd({QStringLiteral("unread"), QString::number(small->port()), QStringLiteral("127.0.12.2"), QStringLiteral("20"),
               QStringLiteral("20"), QString::number(6 * wait / 1000), test::escapedRequest(request("?function=PAGE"))}, wait);
  ASSERT_TRUE(crowd.started(wait));
  ASSERT_TRUE(test::pumpUntil([&] { return calls.count(QStringLiteral("<PAGE")) - before >= small->maxConnections(); }, wait))
      << calls.count(QStringLiteral("<PAGE")) - before << " answered";

  const auto style = [](const char* source, int receiveBuffer, int piece, qint64 pauseAfter, int pauseMs, int secondHeadAfterMs) {
    ReadingStyle reading;
    reading.source = source;
    reading.receiveBuffer = receiveBuffer;
    reading.bytesPerSecond = 80 * 1024;
    reading.piece = piece;
    reading.pauseAfter = pauseAfter;
    reading.pauseMs = pauseMs;
    reading.secondHeadAfterMs = secondHeadAfterMs;
    return reading;
  };
  const struct {
    const char* name;
    ReadingStyle style;
  } readers[] = {
      {"80 KB/s, the system's receive buffer", style("127.0.13.2", 0, 4096, -1, 0, -1)},
      {"80 KB/s, the system's receive buffer, another", style("127.0.13.3", 0, 4096, -1, 0, -1)},
      {"80 KB/s, pausing 1.5 s after 16 KB", style("127.0.13.4", 0, 4096, 16 * 1024, 1500, -1)},
      {"4 KB every 50 ms with a receive buffer of 4 KB, a second head after 0.5 s", style("127.0.13.5", 4096, 4096, -1, 0, 500)},
  };
  std::vector<std::unique_ptr<PacedReader>> running;
  for (const auto& r : readers) running.push_back(std::make_unique<PacedReader>(small->port(), request("?function=SMALLER"), r.style));
  for (size_t i = 0; i < running.size(); ++i) {
    bool reset = false;
    // The reply at 80 KB/s, a pause, and as long again as the machine now needs.
    const QByteArray received = running[i]->wait(static_cast<int>(kBigBody / 8 * 1000 / (80 * 1024)) + 1500 + wait, reset);
    EXPECT_FALSE(reset) << readers[i].name << ": " << received.size() << " bytes";
    EXPECT_EQ(test::replyBody(received).size(), kBigBody / 8) << readers[i].name << ": " << received.size() << " bytes";
  }
  crowd.stop(wait);
}

// Wrong passwords from one address, from many clients at once or from one client that hangs up
// after each guess and calls again: about one guess is looked at per delay (after the first few,
// one for each place of the address), none is refused unread and none is answered at once.
TEST_F(HttpServerTest, AnAddressGetsAboutOneGuessLookedAtPerDelayHoweverItCalls) {
  constexpr int kDelayMs = 500;
  constexpr int kSeconds = 5;
  QElapsedTimer since;
  QList<qint64> looks;
  server.setAuthenticator(
      [&](const HttpRequest& request) {
        looks.append(since.elapsed());
        return request.text.contains(QStringLiteral("password=right"));
      },
      kDelayMs);
  const QString wrong = test::escapedRequest(request("?function=PING&password=wrong"));
  const struct {
    const char* name;
    QStringList arguments;
    // The statuses its callers may see: a 401 late, none yet when they stop, or nothing within a
    // moment.
    QStringList allowed;
  } cases[] = {
      {"forty clients",
       {QStringLiteral("flood"), QString::number(port), QStringLiteral("127.0.0.3"), QStringLiteral("40"),
        QStringLiteral("600"), wrong},
       {QStringLiteral("401"), QStringLiteral("unanswered")}},
      {"a client that hangs up",
       {QStringLiteral("hangup"), QString::number(port), QStringLiteral("127.0.0.4"), QStringLiteral("600"), wrong},
       {QStringLiteral("quiet"), QStringLiteral("none")}},
  };
  for (const auto& c : cases) {
    const int wait = patience();
    looks.clear();
    since.start();
    Crowd crowd(c.arguments, wait);
    ASSERT_TRUE(crowd.started(wait)) << c.name;
    test::pumpUntil([] { return false; }, kSeconds * 1000);
    const QJsonObject result = crowd.stop(wait);
    ASSERT_FALSE(result.isEmpty()) << c.name << crowd.errors().constData();
    for (const QString& status : result.value(QStringLiteral("statuses")).toObject().keys()) {
      EXPECT_TRUE(c.allowed.contains(status)) << c.name << ": " << test::statusSummary(result);
    }
    // By any moment, eight places and then one a delay; slack for a slow machine, and well below
    // what a place freed by a hang-up would give.
    for (qsizetype i = 0; i < looks.size(); ++i) {
      EXPECT_LE(i + 1, 8 + looks.at(i) / kDelayMs + 4) << c.name << ": look " << i << " at " << looks.at(i) << " ms";
    }
    EXPECT_GE(looks.size(), kSeconds * 1000 / kDelayMs / 2) << c.name << ": " << test::statusSummary(result);
  }
  // The right password from one of those addresses is answered at once.
  const CurlResult right = runCurl({QStringLiteral("--interface"), QStringLiteral("127.0.0.4"),
                                    url(QStringLiteral("?function=PING&password=right"))},
                                   patience());
  EXPECT_EQ(right.out, QByteArray("PONG")) << right.err.constData();
}

// Wrong passwords from a few addresses, each client waiting for its answer, fill a small server
// with connections whose heads are complete. A caller with the right password from an address of
// its own still gets in: a connection held back only for the failed logins of its address gives
// way, and the budget of that address stays as it was.
TEST_F(HttpServerTest, WrongPasswordsFromSeveralAddressesKeepOutNoCorrectCaller) {
  // Long enough that no place comes free with time before the correct caller is answered: many
  // times what a curl takes on this machine now. The wrong callers go on as long.
  const int quiet = quietCurlMilliseconds();
  const int wait = test::patienceMs(quiet);
  const QString wrong = test::escapedRequest(request("?function=PING&password=wrong"));
  const QByteArray rightHead = request("?function=PING&password=right");
  int delayMs = std::max(6000, 20 * quiet);
  for (int attempt = 1;; ++attempt) {
    int looks = 0;
    // From the first look on: the first wrong answer is due a delay later.
    QElapsedTimer sinceFirstLook;
    const std::unique_ptr<HttpServer> small = startSmallServer(HttpLimits{});
    small->setAuthenticator(
        [&looks, &sinceFirstLook](const HttpRequest& request) {
          if (looks++ == 0) sinceFirstLook.start();
          return request.text.contains(QStringLiteral("password=right"));
        },
        delayMs);
    const auto flood = [&](const char* source) {
      return QStringList{QStringLiteral("flood"), QString::number(small->port()), QLatin1String(source), QStringLiteral("8"),
                         QString::number(delayMs / 1000), wrong};
    };
    Crowd first(flood("127.0.0.5"), delayMs + wait);
    Crowd second(flood("127.0.0.6"), delayMs + wait);
    ASSERT_TRUE(first.started(wait));
    ASSERT_TRUE(second.started(wait));
    // Every place of both addresses taken: the server holds 16 wrong answers.
    ASSERT_TRUE(test::pumpUntil([&looks] { return looks >= 16; }, wait)) << looks;
    QElapsedTimer since;
    since.start();

    // Its head is with the system when the server takes its connect: a head that came a moment
    // after the connect would give way to the next connect of the wrong callers as a connection
    // without one. It waits until the first wrong answer is due: a place that came free with time
    // would let it in all the same.
    const int window = static_cast<int>(delayMs - sinceFirstLook.elapsed());
    Browser right(small->port(), "127.0.0.1", rightHead);
    right.start(window, window);
    QElapsedTimer arriving;
    arriving.start();
    while (!test::unreadOn(small->port(), rightHead.size()) && arriving.elapsed() < wait) QThread::msleep(1);
    const Browser::Page answer = right.wait();
    const qint64 answeredAfter = sinceFirstLook.elapsed();
    if (answer.took < 0 || answeredAfter >= delayMs) {
      // Not answered before the first wrong answer fell due. Where the server's thread and the
      // caller's waited for a processor for more than half the time it had meanwhile, the machine
      // rather than the program may have taken that time: the case runs again with a delay longer
      // by those waits, twice at most. A program that keeps the caller out fails where they waited
      // less, and fails each run.
      if (answer.waited > window / 2 && attempt < 3) {
        delayMs = 2 * delayMs + static_cast<int>(answer.waited);
        continue;
      }
      ADD_FAILURE() << "no PONG " << answeredAfter << " ms after the first wrong guess was looked at, against a delay of "
                    << delayMs << " ms (run " << attempt << "), the server's thread and the caller's waiting "
                    << answer.waited << " ms for a processor in the caller's " << window
                    << " ms; received: " << answer.received.constData() << "\n"
                    << logText().toStdString();
      return;
    }
    EXPECT_EQ(test::replyBody(answer.received), QByteArray("PONG")) << answer.received.constData();
    EXPECT_TRUE(logText().contains(QStringLiteral(" closed for a new one: answer to a failed login held back, 16 connections open")))
        << logText().toStdString();

    // The addresses keep their budgets while their clients call again at once: about one guess
    // looked at per delay each.
    test::pumpUntil([] { return false; }, 4000);
    EXPECT_LE(looks, 16 + 2 * (static_cast<int>(since.elapsed()) / delayMs + 2)) << since.elapsed();
    return;
  }
}

// A moment without a free descriptor: the system cannot give the server a connection, and Qt
// stops taking them; the server takes them again once descriptors are free.
TEST_F(HttpServerTest, AServerTakesConnectionsAgainAfterAMomentWithoutDescriptors) {
  // Measured on a server of its own: Qt 6.4 tells of a failed accept only until its listening
  // socket has once found no connect waiting, as it does after each connection it takes, and the
  // connection below is this server's first. The measure's connections are closed before the
  // moment without descriptors, so that none frees one in it.
  int quietMs = 0;
  {
    const std::unique_ptr<HttpServer> measure = startSmallServer(HttpLimits{});
    quietMs = quietMilliseconds(measure->port());
    ASSERT_TRUE(test::pumpUntil([&] { return test::ownConnectionsOn(measure->port()).isEmpty(); }, test::patienceMs(quietMs)));
  }
  const int wait = test::patienceMs(quietMs);
  // A moment for the server to try again a few times (every tenth of a second), longer on a busy
  // machine.
  const int momentMs = std::max(500, 10 * quietMs);
  server.setLimits({16 * 1024, 10000, 10000, 2000});
  // It waits through the moment without descriptors and as long again as the machine needs.
  RawHttpClient client(port, {request("?function=PING")}, 0, 3 * wait + momentMs);
  // Connected: it waits in the system's queue until the server takes it.
  QElapsedTimer since;
  since.start();
  while (test::connectsWaitingOn(port) == 0 && since.elapsed() < wait) QThread::msleep(1);
  ASSERT_EQ(test::connectsWaitingOn(port), 1);
  // Every number below the limit taken: the holes among the open descriptors are filled, and the
  // limit set behind the highest (the event loop's poll needs one at least as high as the
  // descriptors it watches).
  int highest = 0;
  for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
    highest = std::max(highest, name.toInt());
  }
  QList<int> fillers;
  for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) {
    if (fd > highest) {
      ::close(fd);
      break;
    }
    fillers.append(fd);
  }
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(highest + 1);
  const std::uint64_t lostBefore = logLinesLost();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  // Until the server has tried to take the connect (the line of its failure is lost), then the
  // moment.
  test::pumpUntil([lostBefore] { return logLinesLost() > lostBefore; }, wait);
  test::pumpUntil([] { return false; }, momentMs);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  for (int fd : fillers) ::close(fd);

  const RawExchange& result = client.wait();
  EXPECT_TRUE(result.closedByServer) << result.error.toStdString();
  EXPECT_EQ(test::replyBody(result.received), QByteArray("PONG")) << result.received.constData();
  // The first failure's line could not be written for want of a descriptor; the others are summed.
  EXPECT_TRUE(test::pumpUntil(
      [&] { return logText().contains(QStringLiteral(" connections could not be taken since ")); }, 2000 + wait))
      << logText().toStdString();
}

// Rounds of callers who send their requests and hang up before the server has taken their
// connections (its thread was busy), each round followed by a crowd of idle connections, more than
// the server keeps: the server writes its replies to clients that are gone and closes their
// connections once, and it never holds more connections than its places.
TEST_F(HttpServerTest, CallersWhoHangUpBeforeTheirRepliesLeaveTheServerNoMoreConnectionsThanItsPlaces) {
  const int wait = patience();
  // No idle connection times out meanwhile, however long the machine now needs.
  const std::unique_ptr<HttpServer> small = startSmallServer({16 * 1024, 3 * wait, 3 * wait, 3 * wait});
  const quint16 smallPort = small->port();
  const auto settled = [smallPort] { return test::connectsWaitingOn(smallPort) == 0; };
  for (int round = 0; round < 3; ++round) {
    // No event runs while they call: the system holds their connects, requests and ends.
    for (int i = 0; i < 8; ++i) {
      const int fd = connectTo(smallPort);
      ASSERT_GE(fd, 0) << "round " << round;
      const QByteArray head = request("?function=PING");
      ASSERT_EQ(::send(fd, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL), head.size());
      ::close(fd);
    }
    ASSERT_TRUE(test::pumpUntil([&] { return settled() && test::ownConnectionsOn(smallPort).isEmpty(); }, wait))
        << "round " << round << ": " << test::ownConnectionsOn(smallPort).size() << " connections still open";

    Crowd idle({QStringLiteral("idle"), QString::number(smallPort), QStringLiteral("127.0.3.2"), QStringLiteral("5"),
                QStringLiteral("8")}, wait);
    ASSERT_TRUE(idle.started(wait));
    idle.writeLine("go");
    ASSERT_EQ(idle.waitForLine("ready", wait), (QStringList{QStringLiteral("40"), QStringLiteral("0")}))
        << idle.errors().constData();
    ASSERT_TRUE(test::pumpUntil(settled, wait)) << "round " << round;
    // The crowd's connects go on pushing each other out, each taken in a moment before the one it
    // displaces is closed (on a busy machine a look can fall into that moment): what the server
    // holds comes back to its places, and no more.
    EXPECT_TRUE(test::pumpUntil([&] { return test::ownConnectionsOn(smallPort).size() == small->maxConnections(); }, wait))
        << "round " << round << ": " << test::ownConnectionsOn(smallPort).size() << " connections held, "
        << small->maxConnections() << " places";
    idle.finish(wait);
    ASSERT_TRUE(test::pumpUntil([&] { return test::ownConnectionsOn(smallPort).isEmpty(); }, wait))
        << "round " << round << ": " << test::ownConnectionsOn(smallPort).size() << " connections still open";
  }
  // The server still answers.
  RawHttpClient good(smallPort, {request("?function=PING")}, 0, wait);
  EXPECT_EQ(test::replyBody(good.wait().received), QByteArray("PONG"));
}

// Refusals from many addresses: sixteen get lines of their own, the others one line for the
// first and one summary, so that a caller rotating its addresses does not swell the log.
TEST_F(HttpServerTest, SixteenAddressesGetLinesOfTheirOwnTheOthersOneSummary) {
  const int wait = patience();
  server.setLimits({16 * 1024, 10000, 10000, 2000});
  Crowd crowd({QStringLiteral("each"), QString::number(port), QStringLiteral("127.0.2.1"), QStringLiteral("40"),
               test::escapedRequest("hello server\r\n\r\n")}, wait);
  ASSERT_TRUE(crowd.started(wait));
  // Forty requests, one after the other.
  const QJsonObject result = crowd.finish(test::patienceMs(40 * quietMilliseconds(port)));
  ASSERT_EQ(test::statusCount(result, "400"), 40) << test::statusSummary(result) << crowd.errors().constData();
  EXPECT_EQ(logText().count(QStringLiteral(": refused with 400, Bad Request")), 17) << logText().toStdString();
  const QString summary = QStringLiteral("ZAMO HTTP-Requester: 23 more requests refused since ");
  EXPECT_TRUE(test::pumpUntil([&] { return logText().contains(summary); }, 2000 + wait)) << logText().toStdString();
  EXPECT_TRUE(logText().contains(QStringLiteral(" from further addresses"))) << logText().toStdString();
}

}  // namespace
}  // namespace zamo::http
