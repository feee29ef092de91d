#include "support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace zamo::test {

bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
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

RawHttpClient::RawHttpClient(quint16 port, QList<QByteArray> pieces, int pauseMs, int timeoutMs, bool readReply)
    : m_timeoutMs(timeoutMs) {
  m_thread = std::thread([this, port, pieces = std::move(pieces), pauseMs, readReply] {
    run(port, pieces, pauseMs, readReply);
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

void RawHttpClient::run(quint16 port, QList<QByteArray> pieces, int pauseMs, bool readReply) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    m_result.error = QStringLiteral("socket() failed");
    return;
  }
  if (!readReply) {
    // A small receive buffer, so that a stalled reader stalls the server soon.
    const int size = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  QElapsedTimer since;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    m_result.error = QStringLiteral("connect() failed");
    ::close(fd);
    return;
  }
  since.start();
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0 && pauseMs > 0) QThread::msleep(static_cast<unsigned long>(pauseMs));
    const QByteArray& piece = pieces.at(i);
    if (::send(fd, piece.constData(), static_cast<size_t>(piece.size()), MSG_NOSIGNAL) < 0) break;
  }
  if (!readReply) {
    while (!m_stop && since.elapsed() < m_timeoutMs) QThread::msleep(20);
    ::close(fd);
    return;
  }
  char buffer[65536];
  while (true) {
    const qint64 left = m_timeoutMs - since.elapsed();
    if (left <= 0) {
      m_result.error = QStringLiteral("timed out before the server closed");
      break;
    }
    pollfd poller{fd, POLLIN, 0};
    if (::poll(&poller, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
      m_result.closedByServer = true;
      m_result.closedAfterMs = since.elapsed();
      break;
    }
    m_result.received.append(buffer, static_cast<qsizetype>(got));
  }
  ::close(fd);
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
