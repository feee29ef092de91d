#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <memory>

#include "shell/http/caller_filter.h"
#include "shell/http/client_socket.h"
#include "shell/http/connection_table.h"
#include "shell/http/http_reply.h"
#include "shell/http/http_request.h"
#include "shell/http/peer_limits.h"

namespace zamo::http {

// The connection handling that the HTTP requester and the web interface share: listen on a port,
// read each request head within limits, answer it through the server's handler, send the reply
// completely and close, logging every request and reply; refuse, with few log lines, what does
// not come that far. Everything runs on the one user-interface thread, driven by socket events.
//
// A reply none of which reaches its client for the send limit is cut off and reset; one that goes
// on reaching it, however slowly, never is (a client that reads too little at a time for its system
// to take more gets nothing more, and is cut off as well). A full server makes room for a new
// connection in the order connection_table.h gives; last come connections whose clients have read
// nothing of their replies, and after them those whose clients read part and then paused for half
// the send limit. Whether a client on this machine reads, its own socket tells (client_socket.h);
// for a client on another machine only what its system acknowledges does. When none may give way,
// new connects wait with the system in the order they came. So neither idle connections, nor
// answered ones left open, nor wrong passwords keep out a caller with the right credentials from an
// address of its own. Clients on this machine that never read their replies give way a tenth of a
// second after their replies began, and a newcomer's connect waits behind theirs, each answered in
// turn: it waits as long as answering them takes, their number times what one answer costs at the
// share of the processors the program has at that moment, and nothing here bounds that below. A
// browser that gives up after 3 s got every page in rounds of 20 s beside 64 of them asking for a
// LOG page of 300 KB (its turn came after about 2 s, at most 2.5 s), with nothing else of ours on
// the 8 cores as beside four busy processes; other rounds, while other builds and tests took the
// processors, got none of 6 at one moment and all 11 at another. A round shows that moment only
// (docs/http-servers.md has the figures and their conditions). Clients on other machines that never
// read keep their places for half the send limit, so that a client reading slowly is not taken for
// one of them, and keep a caller waiting once they fill the places. Clients that read their
// replies, as many as the places, keep newcomers waiting as long as they read; one that reads a
// little now and then (100 bytes every 5 s) counts as such until the send limit cuts its reply, so
// twice the places of them, connecting again, kept a browser out.
//
// The last part of docs/http-servers.md, "Inside the servers", follows a connection through its
// course: the limits of a head and of a reply, the turns in which requests are answered, the order
// in which connections of a full server give way and what waits with the system meanwhile, the
// requests held for the failed logins of their address, and the log lines. The user-facing parts
// of that page say what callers see of it.

// The connections without a complete request head that one address may have open: a browser opens
// up to six connections to one server at once, some before it has a request for them; two more
// leave room for a page that is reloaded meanwhile.
inline constexpr int kMaxConnectionsPerPeer = 8;

// How many connections a server keeps open when its profile names no number: its part of the
// descriptors that the soft limit of open files leaves beside kReservedDescriptors for the
// program's other work (databases, logs, runs, the commands' children, mail and transfers), within
// bounds. The shares of both servers together leave that reserve untouched from a limit of 336 on;
// below it their least places take from it, and under about 100 they exceed the descriptors there
// are, so that a crowd fills them before the servers are full by their count and nothing gives
// way (docs/http-servers.md has what that looked like).
struct ConnectionShare {
  int divisor = 8;  // the server takes 1/divisor of the descriptors beyond the reserve
  int least = 16;
  int most = 256;
};
inline constexpr int kReservedDescriptors = 256;
// The requester faces the shop, perhaps across the internet beside strangers: many connections,
// so that a crowd waits in the server, not in the system's queue before it (1,024 open files give
// it 384).
inline constexpr ConnectionShare kRequesterConnections{2, 64, 1024};
// The web interface serves the browser of a person or two, with room beside a crowd (96 of 1,024
// open files).
inline constexpr ConnectionShare kWebConnections{8, 16, 256};

// The connections a share allows under a soft limit of open files (0: unknown, the least).
int connectionCap(std::uint64_t openFilesLimit, const ConnectionShare& share);

// What distinguishes the two servers.
struct HttpServerProfile {
  ReplyStyle reply;            // serverName also names the server in log lines and error replies
  // The web interface's way of logging: its request and reply lines go to the extended log; the
  // requester's are log lines shown in the log list.
  bool traceRequests = false;
  // Whether a Host that names another host than the server is refused. Only a server whose
  // handler authenticates every request may do without (the requester: its callers reach the
  // machine under names it cannot know, and a page without the credentials gets nothing).
  bool refuseForeignHosts = true;
  // Open connections it keeps at most, in all and without a complete head from one address
  // (peer_limits.h counts addresses). maxConnections 0: its share of the limit of open files when
  // it starts.
  int maxConnections = 0;
  int maxConnectionsPerPeer = kMaxConnectionsPerPeer;
  ConnectionShare share = kWebConnections;
};

struct HttpLimits {
  qsizetype headBytes = 16 * 1024;  // a request head may have at most this many bytes
  int headMilliseconds = 10000;     // ... and must be complete this long after the connect
  // A reply none of which reaches its client this long is cut off, looked at every tenth of it;
  // a client that has had the whole reply this long and keeps the connection open is closed.
  int sendMilliseconds = 10000;
  int summaryMilliseconds = 60000;  // the refusals of a key are summed up once per this period
};

// Whether a request brings the credentials of a server whose every request must bring them.
using HttpAuthenticator = std::function<bool(const HttpRequest& request)>;

// What a handler answers.
struct HttpReply {
  // 0: 405 when the body begins with "ERROR" (letter case ignored), else 200.
  std::int16_t status = 0;
  QString body;
  // Runs after the reply was handed to the connection (and the connection's write buffer flushed
  // as far as it goes without waiting), before the next request is taken: the requester's logout,
  // the web interface's service restart. An error it raises is logged as an error line.
  std::function<void()> afterSend;
  // More than 0: the reply goes out this many milliseconds after the handler returned, on a
  // timer of its connection, while the server answers other requests (the brake that holds up
  // nobody else, as for a failed login). Only for a reply without afterSend; a reply with
  // afterSend goes out at once. A client that closes meanwhile gets nothing.
  int delayMilliseconds = 0;
};

// Answers one request that the server did not refuse. It may raise; the server then
// answers "ERROR: <name> - Unknown Error: " + number + "/" + description (unknownErrorText).
using HttpHandler = std::function<HttpReply(const HttpRequest& request)>;

// "ERROR: <serverName> - Unknown Error: " + number + "/" + description for a raised error; an
// error without a number of its own gets the runtime's "internal error" 51 and what it says.
QString unknownErrorText(const QString& serverName, const std::exception& error);

class HttpServer : public QObject {
 public:
  // The server is not listening until start(). It must not be destroyed while it answers a
  // request (from inside its handler).
  HttpServer(HttpServerProfile profile, HttpHandler handler, QObject* parent = nullptr);
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Closes what is open, then listens on the port (0: a free port the system picks) at the bind
  // address: an IP address, or a name resolved once here (its first IPv4 address); empty means
  // 127.0.0.1. True when it listens, after the start lines; otherwise a "FEHLER:" line says why
  // and the server is not listening.
  bool start(std::int32_t port, const QString& bindAddress);
  // Stops listening and closes every connection except the one being answered. Logs the stop
  // lines when the server was listening.
  void stop();

  bool isListening() const { return m_server.isListening(); }
  // The port it listens on (the one the system picked for 0); 0 when not listening.
  quint16 port() const { return m_server.isListening() ? m_server.serverPort() : 0; }
  // A request is being answered (the handler or afterSend is running).
  bool isBusy() const { return m_busy; }
  // The open connections it keeps at most since it started.
  int maxConnections() const { return m_maxConnections; }
  // The Host names it answers to, in lower case: the bind address as configured and as an address;
  // for a loopback address also "localhost"; for the any-address every address of the machine, its
  // host name and "localhost".
  const QStringList& allowedHosts() const { return m_allowedHosts; }

  // Tests shorten the limits; the defaults hold otherwise.
  void setLimits(const HttpLimits& limits) {
    m_limits = limits;
    m_refusals.setPeriod(limits.summaryMilliseconds);
    m_table.setSendMilliseconds(limits.sendMilliseconds);
  }
  // The callers it answers (caller_filter.h); every caller until set. Applies to requests
  // answered from then on.
  void setCallerFilter(const CallerFilter& filter) { m_callers = filter; }
  // Makes every request authenticate, with the wrong answers of an address held back
  // and spaced by failedLoginMilliseconds. Without an authenticator (the default) the server
  // checks no credentials.
  void setAuthenticator(HttpAuthenticator authenticator, int failedLoginMilliseconds) {
    m_authenticator = std::move(authenticator);
    m_failedLoginMilliseconds = failedLoginMilliseconds;
  }
  void setFailedLoginDelay(int milliseconds) { m_failedLoginMilliseconds = milliseconds; }
  // Tests see the system refuse the look at a client's socket (ClientSockets::setProtocol).
  void setClientLookProtocol(int netlinkProtocol) { m_clients.setProtocol(netlinkProtocol); }

 private:
  struct Connection;
  // How a connection counted closed is closed: as it is, or with what the system still holds of
  // its reply dropped and the client told so (a reset).
  enum class Close { AsItIs, Reset };

  // Takes the connections the system holds, up to the end of the batch; the batch ends through
  // the event queue, once the events of its connections could run. While the server is full and
  // no connection may give way, it leaves them with the system and looks again shortly.
  void acceptConnections();
  void endBatch();
  // Gives a new connection its place, making room when the server is full, or closes it at once.
  void admit(QTcpSocket* socket);
  // Closes the connection that gives way first (connection_table.h), with its line or count;
  // false when none may.
  bool makeRoom();
  // Takes in what the address's connections without a head have received since their events
  // last ran (their heads may have come meanwhile); how many are still without one.
  int takeInHeadsFrom(const QString& key);
  // Qt stops taking connections after the system refused one; the server tries again shortly.
  void acceptFailed(QAbstractSocket::SocketError error);
  void readFrom(Connection* connection);
  // The connection's timer: the head's time limit, a held reply due, or a look at a reply's
  // progress (every tenth of the send limit while Sending or Closing).
  void timedOut(Connection* connection);
  // Ends a reply that made no progress within the send limit, with its log line.
  void cutOff(Connection* connection);
  void peerClosed(Connection* connection);
  // Answers the waiting heads one after another for a turn of about a tenth of a second; it is invoked through the
  // event queue, so no socket's signal is being delivered below a handler that lets events run.
  void scheduleAnswers();
  void answerWaiting();
  void answer(Connection* connection);
  // Whether a request of the address must wait for a place for a wrong answer: none is free, or
  // requests of the address wait for one already.
  bool mustWaitForPlace(const QString& peer);
  // Holds a request until a place of its address frees.
  void hold(Connection* connection);
  // Moves the held requests whose addresses have a free place, in the order they came, to the
  // head of the requests to answer, and sets the timer for the next place that frees.
  void releaseHeld();
  HttpReply handle(const HttpRequest& request);
  // Answers a request that the server refuses itself: its one log line (or its count), then the
  // reply "ERROR: <name> - " + reason, held back for holdMilliseconds when more than 0.
  void refuse(Connection* connection, std::int16_t status, const QString& reason, int holdMilliseconds = 0);
  // Writes the refusal's line when it is the first of its key's period, else counts it.
  void noteRefusal(const QString& key, const QString& line);
  // Counts it for the key's summary, without a line of its own.
  void countQuietly(const QString& key);
  void scheduleSummaries();
  void writeSummaries(const QList<RefusalSummaries::Summary>& summaries);
  // Keeps a reply on its connection until the delay is up (timedOut sends it).
  void holdReply(Connection* connection, std::int16_t status, const QString& body, int milliseconds);
  // Writes the reply, logs it and closes the connection once everything is written.
  void sendReply(Connection* connection, std::int16_t status, const QString& body);
  void closeAfterReply(Connection* connection);
  // Counts the connection closed and closes its socket at once, whatever is left unread or
  // unsent; the object goes with the next purge. A connection that is Done stays so.
  void finish(Connection* connection, Close close = Close::AsItIs);
  void schedulePurge();
  void purge();
  void logLine(const QString& line, bool showInList = false);
  // A look at the reply of a connection Sending or Closing (ConnectionTable::ReplyLook).
  ReplyFigures figuresOf(Connection& connection, bool askClient);

  HttpServerProfile m_profile;
  HttpHandler m_handler;
  HttpLimits m_limits;
  CallerFilter m_callers;
  HttpAuthenticator m_authenticator;
  int m_failedLoginMilliseconds = 1000;
  QElapsedTimer m_steady;
  WrongAnswers m_wrongAnswers;
  RefusalSummaries m_refusals;
  ClientSockets m_clients;
  // The system's refusal of a look at a client's socket has its line.
  bool m_refusalLogged = false;
  ConnectionTable m_table;
  QTimer m_summaryTimer;
  QTcpServer m_server;
  QStringList m_allowedHosts;
  int m_maxConnections = 0;
  int m_batchSize = 1;
  // The batch of connections being taken (at most a quarter of maxConnections, whose connections
  // do not give way to each other), and how many it has taken.
  quint64 m_batch = 0;
  int m_takenInBatch = 0;
  // Owns the connections, Done ones until the next purge; the table counts them.
  std::list<std::unique_ptr<Connection>> m_connections;
  std::deque<Connection*> m_waiting;
  // Requests waiting for a place of their address, and those that have one and are answered
  // before m_waiting, each in the order they came.
  std::deque<Connection*> m_held;
  std::deque<Connection*> m_released;
  QTimer m_releaseTimer;
  // Runs while connects wait with the system for a connection that may give way.
  QTimer m_roomTimer;
  bool m_busy = false;
  bool m_answersScheduled = false;
  bool m_purgeScheduled = false;
};

}  // namespace zamo::http
