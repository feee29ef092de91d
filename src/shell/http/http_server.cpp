#include "shell/http/http_server.h"

#include <QHostAddress>
#include <QMetaEnum>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "erp/ol_login.h"
#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/net/socket_close.h"
#include "platform/service/open_files_limit.h"
#include "platform/values/error.h"
#include "shell/own_ports.h"

namespace zamo::http {

using State = ConnectionState;

struct HttpServer::Connection : ConnectionEntry {
  std::unique_ptr<QTcpSocket> socket;
  QTimer timer;
  QByteArray received;
  // How log lines name the client: host name "(" address ")".
  QString peer;
  QHostAddress peerAddress;
  // It waited for a place of its address, which it has now: it is looked at without waiting again.
  bool released = false;
  // A refusal: its reply gets no log lines of its own.
  bool quiet = false;
  // While Holding: the reply that goes out when the timer fires.
  std::int16_t heldStatus = 0;
  QString heldBody;
  // The bytes of the reply being sent, head and body.
  qint64 replySize = 0;
  // Whether the client's system has told what its program read (client_socket.h), and whether it
  // could not the first time it was asked: a client on another machine, not asked again.
  bool clientTold = false;
  bool clientElsewhere = false;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // The socket goes last and says nothing more: its last signals would reach a half-destroyed
  // connection.
  ~Connection() {
    timer.stop();
    if (socket) {
      QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
      socket->abort();
    }
  }
};

namespace {

// Connections the system takes for a server before the program accepts them: the callers of one
// pass of the main loop (100 ms), also a crowd whose connections are closed at once. With the
// system's usual 50, such a crowd fills the queue, and the system drops, and delays by seconds, the
// connect of a good caller. The system may allow fewer (net.core.somaxconn).
constexpr int kListenBacklog = 4096;

// Addresses remembered for their wrong answers. Only a caller with thousands of addresses fills
// the table; what it loses then is a budget forgotten early.
constexpr int kMaxRememberedPeers = 4096;

// Addresses whose refusals get lines of their own in a period; the refusals of further addresses
// are summed up together, so that a caller rotating its addresses does not swell the log.
constexpr int kAddressesWithOwnLines = 16;

// How soon the server takes connections again after the system refused it one.
constexpr int kAcceptRetryMilliseconds = 100;

// How often a full server in which no connection may give way looks again, besides when one
// closes or a reply begins: a reply's client may stop reading meanwhile.
constexpr int kRoomRetryMilliseconds = 100;

// How long the server answers waiting requests before the one who let events run (the scheduler's
// pass, a run at a stage boundary) gets them back; at least one request is answered. Callers who
// keep the queue full, each asking again as soon as it has its answer, would otherwise keep the
// program's scheduled runs from starting.
constexpr qint64 kAnswerTurnMilliseconds = 100;

// The summary keys that are no address: connections closed at once, connections closed for new
// ones (answered ones, ones without a head, ones held for failed logins, ones whose clients do not
// read their replies, ones whose clients paused reading theirs), connections the system refused,
// and refusals of addresses beyond those with lines of their own.
const QString kConnectionsKey = QStringLiteral("connections");
const QString kFinishedKey = QStringLiteral("finished");
const QString kDisplacedKey = QStringLiteral("displaced");
const QString kDisplacedLoginsKey = QStringLiteral("displaced logins");
const QString kDisplacedRepliesKey = QStringLiteral("displaced replies");
const QString kDisplacedPausesKey = QStringLiteral("displaced pauses");
const QString kAcceptKey = QStringLiteral("accept");
const QString kFurtherAddressesKey = QStringLiteral("further addresses");

const QString kCrLf = QStringLiteral("\r\n");

// Behind what a client whose system does not tell what its program read was seen to take: a client
// on another machine acknowledges what reached its receive buffer, read or not.
const QString kUntold = QStringLiteral(" (whether it read any, its system does not tell)");

// The peer as log lines name it. The name is not looked up (a reverse lookup would stop the
// program's only thread): a loopback peer is "localhost", any other is named by its address.
QString peerText(const QHostAddress& peer) {
  bool mapped = false;
  const QHostAddress v4(peer.toIPv4Address(&mapped));
  const QHostAddress address = mapped ? v4 : peer;
  const QString ip = address.toString();
  return (address.isLoopback() ? QStringLiteral("localhost") : ip) + u'(' + ip + u')';
}

QString seconds(int milliseconds) { return QString::number((milliseconds + 999) / 1000); }

QString secondsSince(qint64 milliseconds) {
  return QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// The bytes of a connection's reply that have not reached its client: what the socket still
// holds and what the system holds unacknowledged.
qint64 pendingOf(QTcpSocket& socket) {
  return socket.bytesToWrite() + std::max<qint64>(0, net::unsentBytes(socket.socketDescriptor()));
}

// A summary's key as its line names it: an address as log lines name peers, a /64 as it is.
QString keyText(const QString& key) {
  const QHostAddress address(key);
  return address.isNull() ? key : peerText(address);
}

bool isAnyAddress(const QHostAddress& address) {
  return address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6) ||
         address == QHostAddress(QHostAddress::Any);
}

QStringList namesFor(const QString& configured, const QHostAddress& address) {
  QStringList names{configured.trimmed().toLower(), address.toString().toLower()};
  if (address.isLoopback()) names.append(QStringLiteral("localhost"));
  if (isAnyAddress(address)) {
    for (const QHostAddress& own : QNetworkInterface::allAddresses()) names.append(own.toString().toLower());
    names.append(QHostInfo::localHostName().toLower());
    names.append(QStringLiteral("localhost"));
  }
  names.removeDuplicates();
  names.removeAll(QString());
  return names;
}

// The address a bind setting names: an address as written, or the first IPv4 address of a name
// (else its first address); null when the name does not resolve.
QHostAddress bindAddressFor(const QString& configured) {
  const QString text = configured.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : configured.trimmed();
  const QHostAddress literal(text);
  if (!literal.isNull()) return literal;
  const QList<QHostAddress> addresses = QHostInfo::fromName(text).addresses();
  for (const QHostAddress& address : addresses) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) return address;
  }
  return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

}  // namespace

int connectionCap(std::uint64_t openFilesLimit, const ConnectionShare& share) {
  const std::uint64_t beyondReserve =
      openFilesLimit > static_cast<std::uint64_t>(kReservedDescriptors) ? openFilesLimit - kReservedDescriptors : 0;
  const std::uint64_t part = beyondReserve / static_cast<std::uint64_t>(std::max(1, share.divisor));
  return static_cast<int>(std::clamp<std::uint64_t>(part, static_cast<std::uint64_t>(share.least),
                                                    static_cast<std::uint64_t>(std::max(share.least, share.most))));
}

QString unknownErrorText(const QString& serverName, const std::exception& error) {
  const auto* known = dynamic_cast<const Error*>(&error);
  const QString reason = known != nullptr
                             ? QString::number(known->number()) + u'/' + known->description()
                             : QString::number(errors::kInternalError) + QStringLiteral("/Interner Fehler: ") +
                                   QString::fromLocal8Bit(error.what());
  return QStringLiteral("ERROR: ") + serverName + QStringLiteral(" - Unknown Error: ") + reason;
}

HttpServer::HttpServer(HttpServerProfile profile, HttpHandler handler, QObject* parent)
    : QObject(parent),
      m_profile(std::move(profile)),
      m_handler(std::move(handler)),
      m_wrongAnswers(kMaxRememberedPeers, m_profile.maxConnectionsPerPeer),
      m_refusals(m_limits.summaryMilliseconds, kAddressesWithOwnLines, kFurtherAddressesKey,
                 {kConnectionsKey, kFinishedKey, kDisplacedKey, kDisplacedLoginsKey, kDisplacedRepliesKey,
                  kDisplacedPausesKey, kAcceptKey}),
      m_table([this](ConnectionEntry& entry, bool askClient) {
        return figuresOf(static_cast<Connection&>(entry), askClient);
      }) {
  m_table.setSendMilliseconds(m_limits.sendMilliseconds);
  m_steady.start();
  m_server.setListenBacklogSize(kListenBacklog);
  // Qt takes connections from the system until one waits here untaken: a full batch stops it.
  m_server.setMaxPendingConnections(1);
  connect(&m_server, &QTcpServer::newConnection, this, [this] { acceptConnections(); });
  connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) { acceptFailed(error); });
  m_releaseTimer.setSingleShot(true);
  // A coarse timer may fire up to 5 % early, before the place it waits for is free.
  m_releaseTimer.setTimerType(Qt::PreciseTimer);
  connect(&m_releaseTimer, &QTimer::timeout, this, [this] { releaseHeld(); });
  m_roomTimer.setSingleShot(true);
  connect(&m_roomTimer, &QTimer::timeout, this, [this] { acceptConnections(); });
  connect(&m_summaryTimer, &QTimer::timeout, this, [this] {
    writeSummaries(m_refusals.takeDue(m_steady.elapsed()));
    if (m_refusals.isEmpty()) m_summaryTimer.stop();
  });
}

HttpServer::~HttpServer() {
  if (m_server.isListening()) unregisterOwnPort(m_server.serverPort());
  m_server.close();
  m_waiting.clear();
  m_held.clear();
  m_released.clear();
  m_connections.clear();
}

ReplyFigures HttpServer::figuresOf(Connection& connection, bool askClient) {
  ReplyFigures figures;
  figures.pending = pendingOf(*connection.socket);
  if (!askClient || connection.clientElsewhere) return figures;
  // Asked after the pending bytes: what arrived in between counts as unread, never as read.
  const qint64 unread = m_clients.unreadByClient(connection.socket->socketDescriptor());
  if (unread < 0) {
    // Once told, a failed look is a moment's (the client closed meanwhile): it is asked again.
    if (!connection.clientTold) connection.clientElsewhere = true;
    if (m_clients.refusal() != 0 && !m_refusalLogged) {
      // Said once: a system that refuses one look mostly refuses every one after, as long as the
      // server runs.
      m_refusalLogged = true;
      WriteLog(gsLogFile, QStringLiteral("WARNUNG: ") + m_profile.reply.serverName +
                              QStringLiteral(" kann die Sockets seiner Clients nicht abfragen (") +
                              QString::fromLocal8Bit(std::strerror(m_clients.refusal())) +
                              QStringLiteral("), Clients, die ihre Antwort nicht lesen, machen neuen Verbindungen erst nach ") +
                              seconds(static_cast<int>(m_table.pauseMilliseconds())) + QStringLiteral(" s Platz"));
    }
    return figures;
  }
  connection.clientTold = true;
  figures.taken = readByClient(connection.replySize, figures.pending, unread);
  return figures;
}

void HttpServer::logLine(const QString& line, bool showInList) {
  if (m_profile.traceRequests) {
    WriteLogExtended(gsLogFile, line, showInList);
  } else {
    WriteLog(gsLogFile, line, true);
  }
}

bool HttpServer::start(std::int32_t port, const QString& bindAddress) {
  const QString& name = m_profile.reply.serverName;
  if (m_profile.traceRequests) logLine(name + QStringLiteral(" wird gestartet..."));
  if (m_server.isListening()) {
    unregisterOwnPort(m_server.serverPort());
    m_server.close();
  }
  const QString configured = bindAddress.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : bindAddress.trimmed();
  const QString place = QStringLiteral(" an ") + configured + QStringLiteral(", Port:") + QString::number(port);
  const QHostAddress address = bindAddressFor(configured);
  QString failure;
  if (port < 0 || port > 65535) {
    failure = QStringLiteral("ungültiger Port");
  } else if (address.isNull()) {
    failure = QStringLiteral("Adresse nicht gefunden");
  } else if (!m_server.listen(address, static_cast<quint16>(port))) {
    failure = m_server.errorString();
  }
  if (!failure.isEmpty()) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + name + QStringLiteral(" kann nicht starten") + place +
                            QStringLiteral(" - ") + failure);
    return false;
  }
  m_allowedHosts = namesFor(configured, address);
  m_maxConnections = m_profile.maxConnections > 0 ? m_profile.maxConnections
                                                  : connectionCap(service::openFilesSoftLimit(), m_profile.share);
  m_batchSize = std::max(1, m_maxConnections / 4);
  registerOwnPort(m_server.serverPort(), m_allowedHosts);
  const QString started =
      name + QStringLiteral(" gestartet, warte auf HTTP-Anfragen an Port:") + QString::number(m_server.serverPort());
  logLine(started);
  logLine(gsDashLine(), true);
  return true;
}

void HttpServer::stop() {
  const bool wasListening = m_server.isListening();
  if (wasListening) unregisterOwnPort(m_server.serverPort());
  m_server.close();
  m_waiting.clear();
  m_held.clear();
  m_released.clear();
  m_releaseTimer.stop();
  m_roomTimer.stop();
  for (const std::unique_ptr<Connection>& connection : m_connections) {
    if (connection->state() == State::Answering || connection->state() == State::Done) continue;
    finish(connection.get());
  }
  schedulePurge();
  m_summaryTimer.stop();
  writeSummaries(m_refusals.takeAll());
  if (wasListening) {
    WriteLog(gsLogFile, m_profile.reply.serverName + QStringLiteral(" beendet"));
    WriteLog(gsLogFile, gsDashLine());
  }
}

void HttpServer::acceptConnections() {
  while (m_takenInBatch < m_batchSize && m_server.hasPendingConnections()) {
    // No connection may give way, whichever batch it came in: the connects wait with the system,
    // in the order they came, until one may. Closed at once, their clients would connect again
    // at once, and whoever came back first would take each place that frees.
    if (m_table.open() >= m_maxConnections) {
      const qint64 now = m_steady.elapsed();
      const ConnectionTable::Candidate candidate = m_table.toGiveWay(m_batch + 1, now);
      if (candidate.why == ConnectionTable::GiveWay::Nothing) {
        // Again when a reply's time is up, else shortly: a reply's client may stop reading.
        const qint64 wait = candidate.retryAt < 0 ? kRoomRetryMilliseconds : candidate.retryAt - now;
        if (m_server.isListening()) m_roomTimer.start(static_cast<int>(std::clamp<qint64>(wait, 1, kRoomRetryMilliseconds)));
        return;
      }
    }
    QTcpSocket* socket = m_server.nextPendingConnection();
    if (socket == nullptr) return;
    if (m_takenInBatch++ == 0) {
      QMetaObject::invokeMethod(this, [this] { endBatch(); }, Qt::QueuedConnection);
    }
    admit(socket);
  }
}

void HttpServer::endBatch() {
  m_takenInBatch = 0;
  ++m_batch;
  acceptConnections();
}

bool HttpServer::makeRoom() {
  const QString& name = m_profile.reply.serverName;
  const QString open = QStringLiteral(", ") + QString::number(m_table.open()) + QStringLiteral(" connections open");
  while (true) {
    const ConnectionTable::Candidate candidate = m_table.toGiveWay(m_batch, m_steady.elapsed());
    auto* connection = static_cast<Connection*>(candidate.entry);
    switch (candidate.why) {
      case ConnectionTable::GiveWay::Nothing:
        return false;
      case ConnectionTable::GiveWay::Delivered:
        // Its client has the whole reply: closing it costs nobody anything, so it gets no line.
        countQuietly(kFinishedKey);
        finish(connection);
        return true;
      case ConnectionTable::GiveWay::WithoutHead: {
        // Its head may have come since its events last ran: taken in first, it no longer gives way.
        connection->socket->waitForReadyRead(0);
        if (m_table.open() < m_maxConnections) return true;  // it closed meanwhile
        if (connection->state() != State::Reading) continue;
        noteRefusal(kDisplacedKey, name + QStringLiteral(", Connection from ") + connection->peer +
                                       QStringLiteral(" closed for a new one: no complete request head after ") +
                                       secondsSince(m_steady.elapsed() - connection->acceptedAt) + open);
        finish(connection);
        return true;
      }
      case ConnectionTable::GiveWay::HeldForFailedLogins:
        // Wrong passwords from many addresses would otherwise fill the server with requests that
        // wait only for their address's budget. Closing one changes no budget: a wrong answer keeps
        // its place until it is due, and a request not yet looked at was never counted.
        noteRefusal(kDisplacedLoginsKey,
                    name + QStringLiteral(", Connection from ") + connection->peer + QStringLiteral(" closed for a new one: ") +
                        (connection->state() == State::Held
                             ? QStringLiteral("request waiting behind the failed logins of its address")
                             : QStringLiteral("answer to a failed login held back")) +
                        open);
        finish(connection);
        return true;
      case ConnectionTable::GiveWay::NotReading:
        // Clients that never read would otherwise keep every place until the send limit, and a
        // crowd of them, connecting again at once, would keep everyone else out.
        // Without its system telling, the server knows only what reached the client, not what it
        // read.
        noteRefusal(kDisplacedRepliesKey,
                    name + QStringLiteral(", Connection from ") + connection->peer + QStringLiteral(" closed for a new one: ") +
                        (connection->clientTells()
                             ? QStringLiteral("its client took nothing of its reply for ") +
                                   secondsSince(m_steady.elapsed() - connection->replyBeganAt())
                             : QStringLiteral("its client took no more of its reply than its system's buffer took at once, for ") +
                                   secondsSince(m_steady.elapsed() - connection->replyBeganAt()) + kUntold) +
                        open);
        finish(connection, Close::Reset);
        return true;
      case ConnectionTable::GiveWay::PausedReading: {
        // Only when no client that never read is there: a crowd of clients that read a little and
        // then pause would otherwise keep the places as long as the send limit.
        const qint64 since = connection->clientTells() ? connection->lastTakenAt() : connection->lastProgressAt();
        noteRefusal(kDisplacedPausesKey,
                    name + QStringLiteral(", Connection from ") + connection->peer + QStringLiteral(" closed for a new one: ") +
                        (connection->clientTells()
                             ? QStringLiteral("its client read part of its reply, then nothing for ") +
                                   secondsSince(m_steady.elapsed() - since)
                             : QStringLiteral("its client took part of its reply into its system's buffer, then nothing for ") +
                                   secondsSince(m_steady.elapsed() - since) + kUntold) +
                        open);
        finish(connection, Close::Reset);
        return true;
      }
    }
  }
}

int HttpServer::takeInHeadsFrom(const QString& key) {
  for (ConnectionEntry* entry : m_table.withoutHead(key)) static_cast<Connection*>(entry)->socket->waitForReadyRead(0);
  return m_table.withoutHeadFrom(key);
}

void HttpServer::admit(QTcpSocket* socket) {
  const QString& name = m_profile.reply.serverName;
  const QHostAddress address = socket->peerAddress();
  const QString key = peerKey(address);
  // Qt buffers no more than the head may hold; the rest waits in the system until read.
  socket->setReadBufferSize(m_limits.headBytes + 1);
  // A caller sends its head with the connect: what has come is taken in before the limits judge
  // the connection, so that a complete request is never taken for an idle one.
  socket->waitForReadyRead(0);
  if (socket->state() != QAbstractSocket::ConnectedState) {
    // Closed by its client before it sent anything.
    delete socket;
    return;
  }
  const bool headComplete = requestHeadEnd(socket->peek(m_limits.headBytes + 1)) >= 0;
  QString why;
  int withoutHead = m_table.withoutHeadFrom(key);
  if (!headComplete && withoutHead >= m_profile.maxConnectionsPerPeer) withoutHead = takeInHeadsFrom(key);
  if (!headComplete && withoutHead >= m_profile.maxConnectionsPerPeer) {
    why = QString::number(withoutHead) +
          QStringLiteral(" connections of this address open without a complete request head, at most ") +
          QString::number(m_profile.maxConnectionsPerPeer);
  } else if (m_table.open() >= m_maxConnections && !makeRoom()) {
    why = QString::number(m_table.open()) + QStringLiteral(" connections open, at most ") + QString::number(m_maxConnections);
  }
  if (!why.isEmpty()) {
    // Closed before it costs more than a moment: no reply, no connection object.
    noteRefusal(kConnectionsKey, name + QStringLiteral(", Connection from ") + peerText(address) +
                                     QStringLiteral(" closed at once: ") + why);
    socket->abort();
    delete socket;
    return;
  }
  auto connection = std::make_unique<Connection>();
  socket->setParent(nullptr);
  connection->socket.reset(socket);
  connection->peerAddress = address;
  connection->peer = peerText(address);
  connection->peerKey = key;
  connection->acceptedAt = m_steady.elapsed();
  connection->batch = m_batch;
  Connection* raw = connection.get();
  m_table.add(*raw);
  connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readFrom(raw); });
  connect(socket, &QTcpSocket::disconnected, this, [this, raw] { peerClosed(raw); });
  // Bytes handed from the socket's buffer to the system have not reached the client yet: only the
  // timer's look at both tells progress.
  connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] {
    if (raw->state() == State::Sending && raw->socket->bytesToWrite() == 0) closeAfterReply(raw);
  });
  raw->timer.setSingleShot(true);
  connect(&raw->timer, &QTimer::timeout, this, [this, raw] { timedOut(raw); });
  raw->timer.start(m_limits.headMilliseconds);
  m_connections.push_back(std::move(connection));
  if (socket->bytesAvailable() > 0) readFrom(raw);
}

void HttpServer::acceptFailed(QAbstractSocket::SocketError error) {
  noteRefusal(kAcceptKey, m_profile.reply.serverName + QStringLiteral(": connections cannot be taken (") +
                              QString::fromLatin1(QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error)) +
                              QStringLiteral("), trying again after ") + QString::number(kAcceptRetryMilliseconds) +
                              QStringLiteral(" ms"));
  QTimer::singleShot(kAcceptRetryMilliseconds, this, [this] {
    if (m_server.isListening()) m_server.resumeAccepting();
  });
}

void HttpServer::readFrom(Connection* connection) {
  const QByteArray data = connection->socket->readAll();
  if (connection->state() != State::Reading) return;
  connection->received += data;
  const qsizetype end = requestHeadEnd(connection->received);
  const qsizetype headSize = end < 0 ? connection->received.size() : end;
  if (headSize > m_limits.headBytes) {
    noteRefusal(connection->peerKey, m_profile.reply.serverName + QStringLiteral(", Request from ") + connection->peer +
                                         QStringLiteral(": request head over ") + QString::number(m_limits.headBytes) +
                                         QStringLiteral(" bytes refused"));
    connection->quiet = true;
    sendReply(connection, 431, QStringLiteral("ERROR: ") + m_profile.reply.serverName +
                                   QStringLiteral(" - Request Header Too Large"));
    return;
  }
  if (end < 0) return;
  connection->received.truncate(end);
  connection->timer.stop();
  m_table.setState(*connection, State::Waiting);
  m_waiting.push_back(connection);
  scheduleAnswers();
}

void HttpServer::timedOut(Connection* connection) {
  const QString& name = m_profile.reply.serverName;
  if (connection->state() == State::Reading) {
    noteRefusal(connection->peerKey, name + QStringLiteral(", Request from ") + connection->peer +
                                         QStringLiteral(": no complete request head within ") +
                                         seconds(m_limits.headMilliseconds) + QStringLiteral(" s, connection closed"));
    connection->quiet = true;
    sendReply(connection, 408, QStringLiteral("ERROR: ") + name + QStringLiteral(" - Request Timeout"));
  } else if (connection->state() == State::Holding) {
    sendReply(connection, connection->heldStatus, connection->heldBody);
  } else if (connection->state() == State::Sending || connection->state() == State::Closing) {
    switch (m_table.check(*connection, m_steady.elapsed())) {
      case ConnectionTable::ReplyCheck::Going:
        connection->timer.start(static_cast<int>(m_table.checkIntervalMilliseconds()));
        break;
      case ConnectionTable::ReplyCheck::Stalled:
        cutOff(connection);
        break;
      case ConnectionTable::ReplyCheck::KeptOpen:
        // The client has the whole reply and keeps the connection open: it is not waited for.
        finish(connection);
        break;
    }
  }
}

void HttpServer::cutOff(Connection* connection) {
  logLine(m_profile.reply.serverName + QStringLiteral(", Response to ") + connection->peer +
          QStringLiteral(" not sent completely within ") + seconds(m_limits.sendMilliseconds) +
          QStringLiteral(" s, connection closed"));
  finish(connection, Close::Reset);
}

void HttpServer::peerClosed(Connection* connection) {
  // The connection being answered stays until its handler returns; its reply then finds it closed.
  if (connection->state() != State::Answering) finish(connection);
}

void HttpServer::scheduleAnswers() {
  if (m_answersScheduled) return;
  m_answersScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_answersScheduled = false;
        answerWaiting();
      },
      Qt::QueuedConnection);
}

void HttpServer::answerWaiting() {
  if (m_busy) return;
  const qint64 turnEnds = m_steady.elapsed() + kAnswerTurnMilliseconds;
  while (!m_busy && m_steady.elapsed() < turnEnds) {
    // A request that waited for a place of its address came before every one still waiting.
    std::deque<Connection*>& queue = m_released.empty() ? m_waiting : m_released;
    if (queue.empty()) return;
    Connection* connection = queue.front();
    queue.pop_front();
    if (connection->state() == State::Waiting) answer(connection);
  }
  // The rest is answered in the next turn of the event loop.
  if (!m_released.empty() || !m_waiting.empty()) scheduleAnswers();
}

bool HttpServer::mustWaitForPlace(const QString& peer) {
  const auto samePeer = [&peer](const Connection* other) { return other->peerKey == peer; };
  if (std::any_of(m_held.begin(), m_held.end(), samePeer) || std::any_of(m_released.begin(), m_released.end(), samePeer)) {
    return true;
  }
  return m_wrongAnswers.freePlaces(peer, m_steady.elapsed()) <= 0;
}

void HttpServer::hold(Connection* connection) {
  m_table.setState(*connection, State::Held);
  m_held.push_back(connection);
  releaseHeld();
}

void HttpServer::releaseHeld() {
  const qint64 now = m_steady.elapsed();
  // The places of each address that are free in this pass: those not yet given to a request.
  QHash<QString, int> free;
  qint64 nextDue = -1;
  for (auto it = m_held.begin(); it != m_held.end();) {
    Connection* connection = *it;
    auto places = free.find(connection->peerKey);
    if (places == free.end()) {
      const auto samePeer = [connection](const Connection* other) { return other->peerKey == connection->peerKey; };
      const int given = static_cast<int>(std::count_if(m_released.begin(), m_released.end(), samePeer));
      places = free.insert(connection->peerKey, m_wrongAnswers.freePlaces(connection->peerKey, now) - given);
    }
    if (places.value() > 0) {
      --places.value();
      it = m_held.erase(it);
      m_table.setState(*connection, State::Waiting);
      connection->released = true;
      m_released.push_back(connection);
      continue;
    }
    // A place that a request has been given frees again, if at all, when it is looked at; an
    // outstanding answer frees its place when it is due.
    const qint64 due = m_wrongAnswers.nextDue(connection->peerKey, now);
    if (due >= 0 && (nextDue < 0 || due < nextDue)) nextDue = due;
    ++it;
  }
  if (!m_released.empty()) scheduleAnswers();
  if (nextDue < 0) {
    m_releaseTimer.stop();
  } else {
    m_releaseTimer.start(static_cast<int>(std::max<qint64>(0, nextDue - now)));
  }
}

HttpReply HttpServer::handle(const HttpRequest& request) {
  try {
    return m_handler(request);
  } catch (const std::exception& error) {
    return {0, unknownErrorText(m_profile.reply.serverName, error), {}};
  }
}

void HttpServer::answer(Connection* connection) {
  const QString& name = m_profile.reply.serverName;
  m_busy = true;
  m_table.setState(*connection, State::Answering);
  const HttpRequest request = parseRequest(connection->received);
  if (!m_callers.allows(connection->peerAddress)) {
    refuse(connection, 403, QStringLiteral("Address not allowed"));
  } else if (request.bad) {
    refuse(connection, 400, QStringLiteral("Bad Request"));
  } else if (m_profile.refuseForeignHosts && !hostIsAllowed(request, m_allowedHosts)) {
    refuse(connection, 403, QStringLiteral("Host not allowed"));
  } else if (m_authenticator && !connection->released && mustWaitForPlace(connection->peerKey)) {
    // Not looked at before its address has a place: a guess would be tried sooner than the
    // budget allows, the right password told by its quick answer.
    hold(connection);
  } else if (m_authenticator && !m_authenticator(request)) {
    const qint64 now = m_steady.elapsed();
    const qint64 due = m_wrongAnswers.take(connection->peerKey, now, m_failedLoginMilliseconds);
    connection->wrongAnswer = true;
    refuse(connection, 401, QStringLiteral("access denied"), static_cast<int>(due - now));
  } else {
    const QString end = m_profile.traceRequests ? kCrLf : QString();
    logLine(gsDashLine());
    logLine(name + QStringLiteral(", Request from ") + connection->peer + QStringLiteral(": ") +
            maskRequestForLog(request.text) + end);
    const HttpReply reply = handle(request);
    std::int16_t status = reply.status;
    if (status == 0) status = reply.body.startsWith(QStringLiteral("ERROR"), Qt::CaseInsensitive) ? 405 : 200;
    if (reply.delayMilliseconds > 0 && !reply.afterSend) {
      holdReply(connection, status, reply.body, reply.delayMilliseconds);
    } else {
      sendReply(connection, status, reply.body);
      if (reply.afterSend) {
        try {
          reply.afterSend();
        } catch (const std::exception& error) {
          WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + unknownErrorText(name, error));
        }
      }
    }
  }
  m_busy = false;
  // A request that had a place and did not take it leaves it to the next one of its address.
  if (connection->released && !m_held.empty()) releaseHeld();
}

void HttpServer::refuse(Connection* connection, std::int16_t status, const QString& reason, int holdMilliseconds) {
  const QString& name = m_profile.reply.serverName;
  noteRefusal(connection->peerKey, name + QStringLiteral(", Request from ") + connection->peer +
                                       QStringLiteral(": refused with ") + QString::number(status) +
                                       QStringLiteral(", ") + reason);
  connection->quiet = true;
  const QString body = QStringLiteral("ERROR: ") + name + QStringLiteral(" - ") + reason;
  if (holdMilliseconds > 0) {
    holdReply(connection, status, body, holdMilliseconds);
  } else {
    sendReply(connection, status, body);
  }
}

void HttpServer::noteRefusal(const QString& key, const QString& line) {
  if (m_refusals.note(key, m_steady.elapsed(), zamo::clock().now())) logLine(line);
  scheduleSummaries();
}

void HttpServer::countQuietly(const QString& key) {
  m_refusals.count(key, m_steady.elapsed(), zamo::clock().now());
  scheduleSummaries();
}

void HttpServer::scheduleSummaries() {
  if (!m_summaryTimer.isActive()) {
    // Summaries come at most a twelfth of a period late.
    m_summaryTimer.start(std::max(100, m_limits.summaryMilliseconds / 12));
  }
}

void HttpServer::writeSummaries(const QList<RefusalSummaries::Summary>& summaries) {
  const QString& name = m_profile.reply.serverName;
  for (const RefusalSummaries::Summary& summary : summaries) {
    const bool one = summary.count == 1;
    const QString since = QStringLiteral(" since ") + summary.since.toString(QStringLiteral("HH:mm:ss"));
    const QString requests = QString::number(summary.count) +
                             (one ? QStringLiteral(" more request refused") : QStringLiteral(" more requests refused"));
    if (summary.key == kConnectionsKey) {
      const QString connections = one ? QStringLiteral(" more connection closed at once")
                                      : QStringLiteral(" more connections closed at once");
      logLine(name + QStringLiteral(": ") + QString::number(summary.count) + connections + since +
              QStringLiteral(", too many open connections"));
    } else if (summary.key == kFinishedKey) {
      const QString connections = one ? QStringLiteral(" answered connection closed for a new one")
                                      : QStringLiteral(" answered connections closed for new ones");
      logLine(name + QStringLiteral(": ") + QString::number(summary.count) + connections + since);
    } else if (summary.key == kDisplacedKey) {
      const QString connections = one ? QStringLiteral(" more connection closed for a new one")
                                      : QStringLiteral(" more connections closed for new ones");
      logLine(name + QStringLiteral(": ") + QString::number(summary.count) + connections + since +
              QStringLiteral(", no complete request head"));
    } else if (summary.key == kDisplacedLoginsKey) {
      const QString connections = one ? QStringLiteral(" more connection closed for a new one")
                                      : QStringLiteral(" more connections closed for new ones");
      logLine(name + QStringLiteral(": ") + QString::number(summary.count) + connections + since +
              QStringLiteral(", held back for the failed logins of their address"));
    } else if (summary.key == kDisplacedRepliesKey) {
      const QString connections = one ? QStringLiteral(" more connection closed for a new one")
                                      : QStringLiteral(" more connections closed for new ones");
      logLine(name + QStringLiteral(": ") + QString::number(summary.count) + connections + since +
              (one ? QStringLiteral(", its client not reading its reply")
                   : QStringLiteral(", their clients not reading their replies")));
    } else if (summary.key == kDisplacedPausesKey) {
      const QString connections = one ? QStringLiteral(" more connection closed for a new one")
                                      : QStringLiteral(" more connections closed for new ones");
      logLine(name + QStringLiteral(": ") + QString::number(summary.count) + connections + since +
              (one ? QStringLiteral(", its client taking no more of its reply")
                   : QStringLiteral(", their clients taking no more of their replies")));
    } else if (summary.key == kAcceptKey) {
      logLine(name + QStringLiteral(": ") + QString::number(summary.count) +
              (one ? QStringLiteral(" more time") : QStringLiteral(" more times")) +
              QStringLiteral(" connections could not be taken") + since);
    } else if (summary.key == kFurtherAddressesKey) {
      logLine(name + QStringLiteral(": ") + requests + since + QStringLiteral(" from further addresses"));
    } else {
      logLine(name + QStringLiteral(", Request from ") + keyText(summary.key) + QStringLiteral(": ") + requests + since);
    }
  }
}

void HttpServer::holdReply(Connection* connection, std::int16_t status, const QString& body, int milliseconds) {
  if (connection->socket->state() != QAbstractSocket::ConnectedState) {
    finish(connection);
    return;
  }
  m_table.setState(*connection, State::Holding);
  connection->heldStatus = status;
  connection->heldBody = body;
  // A coarse timer may fire up to 5 % early; the delay is a lower bound.
  connection->timer.setTimerType(Qt::PreciseTimer);
  connection->timer.start(milliseconds);
}

void HttpServer::sendReply(Connection* connection, std::int16_t status, const QString& body) {
  QTcpSocket& socket = *connection->socket;
  if (socket.state() != QAbstractSocket::ConnectedState) {
    finish(connection);
    return;
  }
  m_table.setState(*connection, State::Sending);
  const QByteArray bytes = replyBytes(status, body, m_profile.reply);
  connection->replySize = bytes.size();
  socket.write(bytes);
  // What the system takes at once is written here, and its bytesWritten may already close after
  // the reply; a client that is gone finishes the connection.
  socket.flush();
  if (!connection->quiet) {
    logLine(m_profile.reply.serverName + QStringLiteral(", Response sent: '") + body + u'\'' +
            (m_profile.traceRequests ? kCrLf : QString()));
    logLine(gsDashLine());
  }
  // The flush may have handed the whole reply to the system already (Closing), or found the
  // client gone (Done).
  if (connection->state() == State::Done) return;
  m_table.beginReply(*connection, m_steady.elapsed());
  connection->timer.start(static_cast<int>(m_table.checkIntervalMilliseconds()));
  // A reply whose client does not read may give way to a connect that waits.
  if (m_roomTimer.isActive()) m_roomTimer.start(0);
  if (socket.bytesToWrite() == 0) closeAfterReply(connection);
}

void HttpServer::closeAfterReply(Connection* connection) {
  if (connection->state() != State::Sending) return;
  // Only the sending direction ends here: closing outright while the client still sends (a head
  // over the limit, a body) would reset the connection, and the client could lose the reply. The
  // client closes once it has read the reply; until then the send limit holds as before.
  m_table.setState(*connection, State::Closing);
  // The client is gone (it reset the connection): nothing is left to deliver.
  if (!net::shutdownSending(connection->socket->socketDescriptor())) finish(connection);
}

void HttpServer::finish(Connection* connection, Close close) {
  if (connection->state() == State::Done) return;
  m_table.setState(*connection, State::Done);
  connection->timer.stop();
  // A reply given up: what the system still holds of it is dropped rather than sent on by the
  // system after the close, and the client learns that the reply was cut, not ended.
  if (close == Close::Reset) net::resetOnClose(connection->socket->socketDescriptor());
  // Counted closed, closed at once, whatever the client has not read or still sends: the server
  // never holds more descriptors than it counts. The object goes with the next purge, outside
  // the socket's signals.
  connection->socket->abort();
  m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), connection), m_waiting.end());
  m_held.erase(std::remove(m_held.begin(), m_held.end(), connection), m_held.end());
  const auto released = std::find(m_released.begin(), m_released.end(), connection);
  if (released != m_released.end()) {
    // Its place goes to the next request of its address.
    m_released.erase(released);
    if (!m_held.empty()) releaseHeld();
  }
  // Its place goes to the connect that waits for one.
  if (m_roomTimer.isActive()) m_roomTimer.start(0);
  schedulePurge();
}

void HttpServer::schedulePurge() {
  if (m_purgeScheduled) return;
  m_purgeScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_purgeScheduled = false;
        purge();
      },
      Qt::QueuedConnection);
}

void HttpServer::purge() {
  m_connections.remove_if([](const std::unique_ptr<Connection>& connection) { return connection->state() == State::Done; });
}

}  // namespace zamo::http
