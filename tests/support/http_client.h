#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zamo::test {

// Clients for the HTTP servers under test. The servers live on the test's own thread and answer
// only while it lets Qt events run, so every client here runs elsewhere (a thread of its own, or
// curl as a process) and every wait lets events run.

// Lets events run until done() holds or the milliseconds are up; true when done() held.
bool pumpUntil(const std::function<bool()>& done, int milliseconds);

// A port on 127.0.0.1 that was free a moment ago (for a configuration that needs a number).
quint16 freeLocalPort();

// A TCP socket connected to 127.0.0.1:port, with a receive buffer of receiveBuffer bytes when
// more than 0; -1 when the connect failed. The connect does not need the server's events: the
// system completes it and holds it until the server takes it.
int connectTo(quint16 port, int receiveBuffer = 0);

// What a raw client saw.
struct RawExchange {
  QByteArray received;          // every byte the server sent
  bool closedByServer = false;  // the server closed (or reset) the connection
  qint64 closedAfterMs = -1;    // ... that long after the connect
  QString error;                // the client's own failure (connect, timeout), empty when none
};

// A raw TCP client on a thread of its own: connects to 127.0.0.1:port, sends the pieces one after
// another with pauseMs between them, then, with readReply, reads until the server closes the
// connection or timeoutMs have passed since the connect. Without readReply it reads nothing and
// closes after timeoutMs (a client that stopped reading), or when the object goes.
class RawHttpClient {
 public:
  RawHttpClient(quint16 port, QList<QByteArray> pieces, int pauseMs = 0, int timeoutMs = 20000,
                bool readReply = true);
  ~RawHttpClient();
  RawHttpClient(const RawHttpClient&) = delete;
  RawHttpClient& operator=(const RawHttpClient&) = delete;

  // Whether the client has ended (its result is ready).
  bool finished() const { return m_finished.load(); }
  // Lets events run until the client has ended (at most timeoutMs plus a margin), then gives
  // its result.
  const RawExchange& wait();

 private:
  int m_timeoutMs;
  RawExchange m_result;
  std::atomic<bool> m_finished{false};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Callers on threads of their own, each sending the same request to 127.0.0.1:port over a new
// connection as soon as it has the reply to the one before, until durationMs have passed since
// the start (the request under way then still gets its reply, within timeoutMs). A flood of
// requests that the server must answer without holding up anyone else.
class HttpFlood {
 public:
  HttpFlood(quint16 port, QByteArray request, int callers, int durationMs, int timeoutMs = 20000);
  // Stops the callers, each after its request under way.
  ~HttpFlood();
  HttpFlood(const HttpFlood&) = delete;
  HttpFlood& operator=(const HttpFlood&) = delete;

  // Lets events run until every caller has ended, then gives every exchange, in no set order.
  QList<RawExchange> wait();

 private:
  int m_durationMs;
  int m_timeoutMs;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_running{0};
  std::mutex m_mutex;
  QList<RawExchange> m_exchanges;
  std::vector<std::thread> m_threads;
};

// What curl reported.
struct CurlResult {
  int exitCode = -1;  // curl's exit code; -1 when it did not end in time
  QByteArray out;     // standard output: with "-i" the reply head and body
  QByteArray err;
};

// Runs /usr/bin/curl with the arguments (always quiet about progress) and lets events run until it
// ends or timeoutMs have passed.
CurlResult runCurl(const QStringList& arguments, int timeoutMs = 60000);

// The body of a reply as curl -i printed it: everything after the first empty line.
QByteArray replyBody(const QByteArray& headAndBody);

}  // namespace zamo::test
