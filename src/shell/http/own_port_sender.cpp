#include "shell/http/own_port_sender.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <deque>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "shell/http/http_requester.h"
#include "shell/own_ports.h"

namespace zamo::http {
namespace {

// How often a waiting queue looks whether the run has ended.
constexpr int kPollMilliseconds = 100;
// Of the requester's answer only so much is kept: enough for a refusal, which is all it is read for.
constexpr qsizetype kAnswerBytes = 1024;

struct OwnPost {
  QString host;
  quint16 port = 0;
  QString shownAddress;  // scheme, host and port, for the line of a failed delivery
  QByteArray bytes;      // the whole request
};

// The path and query of an address as the request line carries them.
QByteArray requestTarget(const QString& address) {
  const qsizetype scheme = address.indexOf(QLatin1String("://"));
  const qsizetype start = address.indexOf(u'/', scheme < 0 ? 0 : scheme + 3);
  const QByteArray target = start < 0 ? QByteArray("/") : address.mid(start).toUtf8();
  QByteArray encoded;
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      encoded += c;
    } else {
      encoded += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    }
  }
  return encoded;
}

class OwnPortSender : public QObject {
 public:
  explicit OwnPortSender(QObject* parent) : QObject(parent) {
    m_poll.setInterval(kPollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, [this] { sendNext(); });
  }

  bool take(const QString& address, const QByteArray& body) {
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    OwnPost post;
    post.host = url.host();
    post.port = static_cast<quint16>(url.port(https ? 443 : 80));
    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(u':')) host = u'[' + host + u']';
    if (url.port() >= 0) host += u':' + QString::number(url.port());
    post.shownAddress = url.scheme() + QStringLiteral("://") + host;
    post.bytes = "POST " + requestTarget(address) + " HTTP/1.1\r\nHost: " + host.toUtf8() +
                 "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body;
    m_queue.push_back(post);
    if (!m_poll.isActive()) m_poll.start();
    return true;
  }

 private:
  void sendNext() {
    if (m_socket != nullptr || gbJobRunning || gbConfigOpen) return;
    if (m_queue.empty()) {
      m_poll.stop();
      return;
    }
    const OwnPost post = m_queue.front();
    m_queue.pop_front();
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    m_sending = post;
    m_answer.clear();
    connect(socket, &QTcpSocket::connected, this, [socket, bytes = post.bytes] { socket->write(bytes); });
    // The answer is the requester's business (it logs its reply); it is read only to see whether
    // the request must go again.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { keepAnswer(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, shown = post.shownAddress](QAbstractSocket::SocketError error) {
      if (socket != m_socket) return;
      if (error != QAbstractSocket::RemoteHostClosedError) {
        WriteLog(gsLogFile, QStringLiteral("FEHLER: POST Befehl auf internem ZAMO-Port nicht zugestellt: ") + shown +
                                QStringLiteral(" - ") + socket->errorString());
      }
      finish(socket);
    });
    socket->connectToHost(post.host, post.port);
  }

  void keepAnswer(QTcpSocket* socket) {
    const QByteArray bytes = socket->readAll();
    if (socket == m_socket) m_answer += bytes.left(kAnswerBytes - m_answer.size());
  }

  void finish(QTcpSocket* socket) {
    if (socket != m_socket) return;
    keepAnswer(socket);
    m_socket = nullptr;
    socket->abort();
    socket->deleteLater();
    // A run may have begun between the look at gbJobRunning and the request's arrival, a few
    // event turns later: the requester refused it for that moment only, and the command goes
    // again, first, once the run has ended.
    if (isMomentaryRefusal(m_answer)) {
      WriteLogExtended(gsLogFile, QStringLiteral("POST Befehl auf internem ZAMO-Port abgewiesen, ein Lauf war aktiv; "
                                                 "er wird nach dem Lauf erneut gesendet: ") +
                                      m_sending.shownAddress);
      m_queue.push_front(m_sending);
      if (!m_poll.isActive()) m_poll.start();
    }
  }

  std::deque<OwnPost> m_queue;
  OwnPost m_sending;     // the request of m_socket
  QByteArray m_answer;   // the start of its answer
  QTimer m_poll;
  QTcpSocket* m_socket = nullptr;
};

OwnPortSender& sender() {
  static QPointer<OwnPortSender> instance;
  // Owned by the application object, so that its socket closes before the event system goes.
  if (instance.isNull()) instance = new OwnPortSender(QCoreApplication::instance());
  return *instance;
}

}  // namespace

void installOwnPortSender() {
  setOwnPortPostSender([](const QString& address, const QByteArray& body) { return sender().take(address, body); });
}

}  // namespace zamo::http
