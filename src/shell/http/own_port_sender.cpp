#include "shell/http/own_port_sender.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <deque>

#include "foundation/log.h"
#include "foundation/password_mask.h"
#include "foundation/run_state.h"
#include "platform/text/win1252.h"
#include "shell/http/http_request.h"
#include "shell/http/http_requester.h"
#include "shell/own_ports.h"

namespace zamo::http {
namespace {

// How often a waiting queue looks whether the run has ended or the wait is over.
constexpr int kPollMilliseconds = 100;
// Of the answer only so much is kept: its status line and the start of its body, which is all it
// is read for.
constexpr qsizetype kAnswerBytes = 1024;
// How much of an answer's body a FEHLER line quotes.
constexpr qsizetype kShownBodyCharacters = 200;

const QString kLineStart = QStringLiteral("POST Befehl auf internem ZAMO-Port ");

struct OwnPost {
  QString host;
  quint16 port = 0;
  QString shownCommand;  // scheme, host and port of the address and the function, for its lines
  QString password;      // the address's password parameter, masked wherever an answer quotes it
  QByteArray bytes;      // the whole request
  int tries = 0;         // sends refused by a full or busy server
  int runRefusals = 0;   // sends refused because a run was in progress or the configuration open
};

// The path and query of an address as written; "/" when it has none.
QString pathOf(const QString& address) {
  const qsizetype scheme = address.indexOf(QLatin1String("://"));
  const qsizetype start = address.indexOf(u'/', scheme < 0 ? 0 : scheme + 3);
  return start < 0 ? QStringLiteral("/") : address.mid(start);
}

// The path and query as the request line carries them.
QByteArray requestTarget(const QString& path) {
  QByteArray encoded;
  for (const char c : path.toUtf8()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      encoded += c;
    } else {
      encoded += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    }
  }
  return encoded;
}

enum class Outcome { Delivered, RunRefusal, Busy, Refused };

struct Verdict {
  Outcome outcome = Outcome::Refused;
  QString shown;  // the answer as a line shows it
};

// What the start of an answer says, as far as the connection brought it.
Verdict judge(const QByteArray& answer, const QString& password) {
  if (answer.isEmpty()) return {Outcome::Busy, QStringLiteral("Verbindung ohne Antwort geschlossen")};
  const qsizetype lineEnd = answer.indexOf('\n');
  const QString statusLine = text::fromWin1252(answer.left(lineEnd < 0 ? answer.size() : lineEnd)).trimmed();
  const QStringList parts = statusLine.split(u' ', Qt::SkipEmptyParts);
  bool number = false;
  const int status = parts.value(1).toInt(&number);
  if (!statusLine.startsWith(QLatin1String("HTTP/")) || !number || status < 100 || status > 999) {
    return {Outcome::Refused, QStringLiteral("unverständliche Antwort: ") +
                                  maskPassword(statusLine, password).left(kShownBodyCharacters)};
  }
  if (status >= 200 && status < 300) return {Outcome::Delivered, QString()};

  // Our servers end the head with a bare LF, others with CR LF.
  qsizetype bodyStart = -1;
  const qsizetype crlf = answer.indexOf("\r\n\r\n");
  const qsizetype lf = answer.indexOf("\n\n");
  if (crlf >= 0 && (lf < 0 || crlf < lf)) {
    bodyStart = crlf + 4;
  } else if (lf >= 0) {
    bodyStart = lf + 2;
  }
  QString body = bodyStart < 0 ? QString() : text::fromWin1252(answer.mid(bodyStart));
  const qsizetype bodyLineEnd = body.indexOf(u'\n');
  if (bodyLineEnd >= 0) body.truncate(bodyLineEnd);
  // Masked before it is cut, so that no piece of the password is left.
  body = maskPassword(body.trimmed(), password).left(kShownBodyCharacters);
  QString shown = QString::number(status);
  const QString reason = maskPassword(parts.mid(2).join(u' '), password);
  if (!reason.isEmpty()) shown += u' ' + reason;
  if (!body.isEmpty()) shown += QStringLiteral(": ") + body;

  if (isMomentaryRefusal(answer)) return {Outcome::RunRefusal, shown};
  if (status == 408 || status == 429 || status == 503) return {Outcome::Busy, shown};
  return {Outcome::Refused, shown};
}

void errorLine(const QString& what) { WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + kLineStart + what, true); }

class OwnPortSender : public QObject {
 public:
  explicit OwnPortSender(QObject* parent) : QObject(parent) {
    m_poll.setInterval(kPollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, [this] { sendNext(); });
    setRetryWaits({});
  }

  // The program ends: whatever has not got its outcome gets its line.
  ~OwnPortSender() override {
    if (m_socket != nullptr) {
      QObject::disconnect(m_socket, nullptr, this, nullptr);
      errorLine(QStringLiteral("beim Programmende ohne Antwort: ") + m_sending.shownCommand);
    }
    for (const OwnPost& post : m_queue) {
      errorLine(QStringLiteral("beim Programmende nicht gesendet: ") + post.shownCommand);
    }
  }
  OwnPortSender(const OwnPortSender&) = delete;
  OwnPortSender& operator=(const OwnPortSender&) = delete;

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
    // The parameters as the requester reads them from the request line.
    const QString path = pathOf(address);
    post.shownCommand = url.scheme() + QStringLiteral("://") + host + QStringLiteral(", function=") +
                        GetQueryParam(path, QStringLiteral("function"));
    post.password = GetQueryParam(path, QStringLiteral("password"));
    post.bytes = "POST " + requestTarget(path) + " HTTP/1.1\r\nHost: " + host.toUtf8() +
                 "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body;
    m_queue.push_back(post);
    if (!m_poll.isActive()) m_poll.start();
    return true;
  }

  void setRetryWaits(const QList<int>& milliseconds) {
    m_retryWaits = milliseconds;
    if (m_retryWaits.isEmpty()) m_retryWaits = QList<int>(kOwnPortRetryWaitsMs.begin(), kOwnPortRetryWaitsMs.end());
  }

 private:
  void sendNext() {
    if (m_socket != nullptr || gbJobRunning || gbConfigOpen || !m_notBefore.hasExpired()) return;
    if (m_queue.empty()) {
      m_poll.stop();
      return;
    }
    m_sending = m_queue.front();
    m_queue.pop_front();
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    m_connected = false;
    m_answer.clear();
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
      if (socket != m_socket) return;
      m_connected = true;
      socket->write(m_sending.bytes);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { keepAnswer(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
      if (socket != m_socket) return;
      // Once connected, a closed or reset connection is judged by what it brought.
      if (!m_connected) {
        errorLine(QStringLiteral("nicht zugestellt: ") + m_sending.shownCommand + QStringLiteral(" - ") +
                  socket->errorString());
        m_socket = nullptr;
        socket->abort();
        socket->deleteLater();
        return;
      }
      finish(socket);
    });
    socket->connectToHost(m_sending.host, m_sending.port);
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
    OwnPost& post = m_sending;
    const Verdict verdict = judge(m_answer, post.password);
    switch (verdict.outcome) {
      case Outcome::Delivered:
        return;
      case Outcome::RunRefusal:
        // A run began, or the configuration was opened, between the look at gbJobRunning and the
        // request's arrival, a few event turns later: refused for that moment only.
        if (++post.runRefusals < kOwnPortRunRefusals) {
          WriteLogExtended(gsLogFile, kLineStart +
                                          QStringLiteral("abgewiesen, ein Lauf war aktiv; er wird nach dem Lauf "
                                                         "erneut gesendet: ") +
                                          post.shownCommand);
          again(0);
          return;
        }
        errorLine(QStringLiteral("nach %1 Versuchen abgewiesen: ").arg(post.runRefusals + post.tries) +
                  post.shownCommand + QStringLiteral(" - ") + verdict.shown);
        return;
      case Outcome::Busy:
        if (post.tries < m_retryWaits.size()) {
          const int wait = m_retryWaits[post.tries++];
          WriteLogExtended(gsLogFile, kLineStart + QStringLiteral("abgewiesen (") + verdict.shown +
                                          QStringLiteral("), erneuter Versuch in %1 ms: ").arg(wait) +
                                          post.shownCommand);
          again(wait);
          return;
        }
        errorLine(QStringLiteral("nach %1 Versuchen abgewiesen: ").arg(post.tries + 1 + post.runRefusals) +
                  post.shownCommand + QStringLiteral(" - ") + verdict.shown);
        return;
      case Outcome::Refused:
        errorLine(QStringLiteral("abgewiesen: ") + post.shownCommand + QStringLiteral(" - ") + verdict.shown);
        return;
    }
  }

  // The command in hand goes again, before the others, after `milliseconds` and once the way is
  // clear.
  void again(int milliseconds) {
    m_queue.push_front(m_sending);
    m_notBefore = QDeadlineTimer(milliseconds);
    if (!m_poll.isActive()) m_poll.start();
  }

  std::deque<OwnPost> m_queue;
  OwnPost m_sending;     // the request of m_socket
  bool m_connected = false;
  QByteArray m_answer;   // the start of its answer
  QDeadlineTimer m_notBefore;
  QList<int> m_retryWaits;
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

void setOwnPortRetryWaits(const QList<int>& milliseconds) { sender().setRetryWaits(milliseconds); }

}  // namespace zamo::http
