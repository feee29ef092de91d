#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zamo::test {

// Clients for the HTTP servers under test. The servers live on the test's own thread and answer
// only while it lets Qt events run, so every client here runs elsewhere (a thread of its own, or
// curl as a process) and every wait lets events run.

// How long a test may run in all: ctest's --timeout in `make test`. A test stopped at that time
// loses the message that says which wait failed, so every wait here ends kTestReserveMs earlier,
// leaving that much for what follows the wait (stopping crowds, servers and client threads).
inline constexpr int kTestTimeLimitMs = 300000;
inline constexpr int kTestReserveMs = 30000;

// What is left of the running test's time for its waits (kTestTimeLimitMs less kTestReserveMs),
// counted from the process's start for its first test (ctest runs each test in a process of its
// own), else from the first wait of the test; below 0 once that time is up.
int testTimeLeftMs();

// A wait that lets no events run: its milliseconds within what is left of the test's time (never
// below 0), and whether that made them fewer. A wait so cut that ends unfinished calls failCutWait.
int withinTestTime(int milliseconds, bool& cut);
// Fails the test for a wait of `asked` milliseconds that ended unfinished after `waited` because
// the test's time was up.
void failCutWait(int asked, qint64 waited);

// Lets events run until done() holds or they have run for the milliseconds, however long the looks
// at done() took between them; true when done() held. A wait that would outlast the test's time
// (testTimeLeftMs) ends when that is up and fails the test, saying so.
bool pumpUntil(const std::function<bool()>& done, int milliseconds);

// A port on 127.0.0.1 that was free a moment ago (for a configuration that needs a number).
quint16 freeLocalPort();

// How long a connect may go on failing for want of the client's own resources before it fails for
// good: a local port of an address comes free at the latest when the connection that held it has
// left the system's TIME-WAIT (60 s).
inline constexpr int kConnectPatienceMs = 60000;

// A TCP socket connected from the source address (one of this machine's: any 127.x.y.z) to
// 127.0.0.1:port, with a receive buffer of receiveBuffer bytes when more than 0; -1 when the
// connect failed, with the system's reason in `why`. The connect does not need the server's
// events: the system completes it and holds it until the server takes it. While the test suite's
// crowds hold most local ports (each of their connections keeps its port for a while after it
// closed), the client may find none free for a moment: it tries again for up to patienceMs. A
// server that refuses the connect fails it at once, and so does the system giving up on a server
// that never completes it.
int connectFrom(const QByteArray& source, quint16 port, int receiveBuffer = 0, QString* why = nullptr,
                int patienceMs = kConnectPatienceMs);
// ... from 127.0.0.1.
int connectTo(quint16 port, int receiveBuffer = 0, QString* why = nullptr);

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

// How long the exchange takes with the server on the port, from the connect until the server closed
// the connection, the longest of `times`: what the machine as busy as it is now adds to each
// exchange. Tests take it just before they wait, and their waits and every timeout around them
// follow it; an exchange that fails counts as long as it took to fail.
int quietMilliseconds(quint16 port, const QByteArray& head, int times = 3);

// What a wait for work that takes workMs on this machine now (a measure such as quietMilliseconds,
// times the exchanges the wait is for) allows: room for the machine to slow down meanwhile, and
// never less than on a quiet machine; within the four minutes a test may wait in all. Only a
// failing test waits that long.
inline int patienceMs(qint64 workMs) {
  return static_cast<int>(std::clamp<qint64>(50 * workMs, 20000, 240000));
}

// Runs /usr/bin/curl with the arguments (always quiet about progress) and lets events run until it
// ends or timeoutMs have passed.
CurlResult runCurl(const QStringList& arguments, int timeoutMs = 60000);

// The body of a reply as curl -i printed it: everything after the first empty line.
QByteArray replyBody(const QByteArray& headAndBody);

}  // namespace zamo::test
