#include "support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace zamo::test {

namespace {

// The running test's clock: started with the process, restarted when a wait sees another test.
struct TestClock {
  TestClock() { since.start(); }
  QElapsedTimer since;
  std::string test;
  bool seenOne = false;
};

TestClock& testClock() {
  static TestClock clock;
  return clock;
}

// Started while the program loads, before its first test begins.
[[maybe_unused]] const bool kTestClockStarted = (testClock(), true);

}  // namespace

int testTimeLeftMs() {
  TestClock& clock = testClock();
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = info == nullptr ? std::string() : std::string(info->test_suite_name()) + '.' + info->name();
  if (test != clock.test) {
    if (clock.seenOne) clock.since.restart();
    clock.seenOne = true;
    clock.test = test;
  }
  return static_cast<int>(kTestTimeLimitMs - kTestReserveMs - clock.since.elapsed());
}

int withinTestTime(int milliseconds, bool& cut) {
  const int left = std::max(0, testTimeLeftMs());
  cut = milliseconds > left;
  return cut ? left : milliseconds;
}

void failCutWait(int asked, qint64 waited) {
  // Stopped by ctest, the test would end without a word about this wait.
  ADD_FAILURE() << "a wait of " << asked << " ms ended after " << waited
                << " ms, unfinished: the test's time is up (its waits end " << kTestReserveMs / 1000 << " s before the "
                << kTestTimeLimitMs / 1000 << " s ctest allows it)";
}

bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
  // The wait is the time events ran, not the time the looks took: a look at the machine's socket
  // tables, slow while other tests' crowds hold thousands of sockets, holds up the server under
  // test while it runs, and would otherwise use up the wait before the server had its share.
  qint64 eventsMs = 0;
  QElapsedTimer since;
  since.start();
  const int left = testTimeLeftMs();
  while (true) {
    QElapsedTimer look;
    look.start();
    if (done()) return true;
    const qint64 lookMs = look.elapsed();
    if (eventsMs >= milliseconds) return false;
    if (since.elapsed() >= left) {
      failCutWait(milliseconds, since.elapsed());
      return false;
    }
    // Events run at least as long as the look took, so that the server is never left a sliver of
    // the time.
    QElapsedTimer events;
    events.start();
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(2);
    } while (events.elapsed() < lookMs);
    eventsMs += events.elapsed();
  }
}

quint16 freeLocalPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  quint16 port = 0;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

int connectFrom(const QByteArray& source, quint16 port, int receiveBuffer, QString* why, int patienceMs) {
  QElapsedTimer since;
  since.start();
  while (true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
      if (why != nullptr) *why = QString::fromLocal8Bit(std::strerror(errno));
      return -1;
    }
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.constData(), &own.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bound first: a port is free for the source address whatever sockets of other addresses
    // hold, while a connect without a bind passes over every port that any socket was bound to
    // (the crowds bind theirs, and keep them through TIME-WAIT).
    int result = ::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own);
    if (result == 0) result = ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    if (result != 0 && errno == EINTR) {
      // The connect goes on without the call: its end is told by the socket.
      pollfd writable{fd, POLLOUT, 0};
      while (::poll(&writable, 1, -1) < 0 && errno == EINTR) {
      }
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      errno = error;
      result = error == 0 ? 0 : -1;
    }
    if (result == 0) return fd;
    const int error = errno;
    ::close(fd);
    // No local port free for the moment, or the system short of buffers: the client's own want,
    // not the server's answer.
    const bool clientsWant = error == EADDRINUSE || error == EADDRNOTAVAIL || error == EAGAIN || error == ENOBUFS;
    if (!clientsWant || since.elapsed() >= patienceMs) {
      if (why != nullptr) *why = QString::fromLocal8Bit(std::strerror(error));
      return -1;
    }
    QThread::msleep(20);
  }
}

int connectTo(quint16 port, int receiveBuffer, QString* why) {
  return connectFrom("127.0.0.1", port, receiveBuffer, why);
}

int quietMilliseconds(quint16 port, const QByteArray& head, int times) {
  qint64 longest = 1;
  for (int i = 0; i < times; ++i) {
    QElapsedTimer since;
    since.start();
    RawHttpClient client(port, {head}, 0, 60000);
    const RawExchange& exchange = client.wait();
    longest = std::max(longest, exchange.closedByServer ? exchange.closedAfterMs : since.elapsed());
  }
  return static_cast<int>(longest);
}

namespace {

// One exchange of a raw client (RawHttpClient); `stop` ends a client that does not read early.
RawExchange exchange(quint16 port, const QList<QByteArray>& pieces, int pauseMs, int timeoutMs, bool readReply,
                     const std::atomic<bool>& stop) {
  RawExchange result;
  // Without reading, a small receive buffer, so that a stalled reader stalls the server soon.
  QString why;
  const int fd = connectFrom("127.0.0.1", port, readReply ? 0 : 4096, &why, timeoutMs);
  if (fd < 0) {
    result.error = QStringLiteral("connect() failed: ") + why;
    return result;
  }
  QElapsedTimer since;
  since.start();
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0 && pauseMs > 0) QThread::msleep(static_cast<unsigned long>(pauseMs));
    const QByteArray& piece = pieces.at(i);
    if (::send(fd, piece.constData(), static_cast<size_t>(piece.size()), MSG_NOSIGNAL) < 0) break;
  }
  if (!readReply) {
    while (!stop && since.elapsed() < timeoutMs) QThread::msleep(20);
    ::close(fd);
    return result;
  }
  char buffer[65536];
  while (true) {
    const qint64 left = timeoutMs - since.elapsed();
    if (left <= 0) {
      result.error = QStringLiteral("timed out before the server closed");
      break;
    }
    pollfd poller{fd, POLLIN, 0};
    if (::poll(&poller, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
      result.closedByServer = true;
      result.closedAfterMs = since.elapsed();
      break;
    }
    result.received.append(buffer, static_cast<qsizetype>(got));
  }
  ::close(fd);
  return result;
}

}  // namespace

RawHttpClient::RawHttpClient(quint16 port, QList<QByteArray> pieces, int pauseMs, int timeoutMs, bool readReply)
    : m_timeoutMs(timeoutMs) {
  m_thread = std::thread([this, port, pieces = std::move(pieces), pauseMs, readReply] {
    m_result = exchange(port, pieces, pauseMs, m_timeoutMs, readReply, m_stop);
    m_finished = true;
  });
}

RawHttpClient::~RawHttpClient() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

const RawExchange& RawHttpClient::wait() {
  pumpUntil([this] { return finished(); }, m_timeoutMs + 10000);
  if (m_thread.joinable() && finished()) m_thread.join();
  return m_result;
}

HttpFlood::HttpFlood(quint16 port, QByteArray request, int callers, int durationMs, int timeoutMs)
    : m_durationMs(durationMs), m_timeoutMs(timeoutMs) {
  m_running = callers;
  for (int i = 0; i < callers; ++i) {
    m_threads.emplace_back([this, port, request] {
      QElapsedTimer since;
      since.start();
      while (!m_stop && since.elapsed() < m_durationMs) {
        RawExchange result = exchange(port, {request}, 0, m_timeoutMs, true, m_stop);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_exchanges.append(std::move(result));
      }
      --m_running;
    });
  }
}

HttpFlood::~HttpFlood() {
  m_stop = true;
  for (std::thread& thread : m_threads) thread.join();
}

QList<RawExchange> HttpFlood::wait() {
  pumpUntil([this] { return m_running.load() == 0; }, m_durationMs + m_timeoutMs + 10000);
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_exchanges;
}

CurlResult runCurl(const QStringList& arguments, int timeoutMs) {
  QProcess curl;
  curl.start(QStringLiteral("/usr/bin/curl"), QStringList{QStringLiteral("--silent"), QStringLiteral("--show-error")} +
                                                  arguments);
  CurlResult result;
  if (!curl.waitForStarted(10000)) {
    result.err = curl.errorString().toUtf8();
    return result;
  }
  const bool ended = pumpUntil([&curl] { return curl.state() == QProcess::NotRunning; }, timeoutMs);
  if (!ended) {
    curl.kill();
    curl.waitForFinished(5000);
  }
  result.out = curl.readAllStandardOutput();
  result.err = curl.readAllStandardError();
  if (ended && curl.exitStatus() == QProcess::NormalExit) result.exitCode = curl.exitCode();
  return result;
}

QByteArray replyBody(const QByteArray& headAndBody) {
  qsizetype end = headAndBody.indexOf("\r\n\r\n");
  qsizetype skip = 4;
  const qsizetype lf = headAndBody.indexOf("\n\n");
  if (lf >= 0 && (end < 0 || lf < end)) {
    end = lf;
    skip = 2;
  }
  return end < 0 ? QByteArray() : headAndBody.mid(end + skip);
}

}  // namespace zamo::test
