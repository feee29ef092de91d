#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <list>

namespace zamo::http {

// The connections of one HTTP server (http_server.h; docs/http-servers.md follows a connection
// through the server): where each stands, how many are open, how many of an address lack a
// complete request head, how far each reply has reached its client, and which connection gives
// way when the server is full. Times are milliseconds on a steady counter that the caller reads
// (only differences count); how many bytes of a reply have not reached the client comes from a
// look the caller supplies. Nothing here reads a clock, logs or touches a socket.

enum class ConnectionState {
  Reading,    // the head is not complete yet
  Waiting,    // the head is complete; its turn has not come
  Held,       // the head is complete; it waits for a place of its address for a wrong answer
  Answering,  // the handler or afterSend runs
  Holding,    // the reply waits for its delay
  Sending,    // the reply is being written: part of it is still in the server's buffer
  Closing,    // the reply is with the system and its end sent; what the client still sends is dropped
  Done,       // closed: out of the table, never in it again
};

// A reply whose client's system tells what its program has read (a client on this machine:
// client_socket.h) and whose program has read nothing of it may give way this long after the reply
// began: a program that reads takes the first bytes within moments of their coming. Short, so that
// clients that never read, connecting again at once, turn over fast in the places and in the
// system's queue ahead of everyone else.
inline constexpr qint64 kFirstReadMilliseconds = 100;

// What the table knows of one connection. The server's connection derives from it and sets the
// public fields before add(); the table refers to it from add() until it is Done, so it must live
// that long.
class ConnectionEntry {
 public:
  ConnectionEntry() = default;
  ConnectionEntry(const ConnectionEntry&) = delete;
  ConnectionEntry& operator=(const ConnectionEntry&) = delete;

  QString peerKey;           // its address, as peer_limits.h counts it
  qint64 acceptedAt = 0;     // when it was taken
  quint64 batch = 0;         // the batch it was taken in (the server's count)
  bool wrongAnswer = false;  // while Holding: the reply answers a failed login

  ConnectionState state() const { return m_state; }
  // While Sending or Closing: when the reply began to be sent; the fewest bytes of the reply not
  // with the client at any look so far, and when that figure last fell, or when the reply began if
  // it has not.
  qint64 replyBeganAt() const { return m_replyBeganAt; }
  qint64 lowestPending() const { return m_lowestPending; }
  qint64 lastProgressAt() const { return m_lastProgressAt; }
  // The most of the reply that the client's program was seen to have read (0 also when its system
  // does not tell), and when that figure last rose, or when the reply began if it has not.
  qint64 taken() const { return m_taken; }
  qint64 lastTakenAt() const { return m_lastTakenAt; }
  // Whether the client's system told, at the last look, what its program has read.
  bool clientTells() const { return m_clientTells; }

 private:
  friend class ConnectionTable;
  ConnectionState m_state = ConnectionState::Reading;
  qint64 m_replyBeganAt = -1;
  qint64 m_lowestPending = -1;
  qint64 m_lastProgressAt = -1;
  // The figure fell at a look after the one when the reply began.
  bool m_progressed = false;
  qint64 m_taken = 0;
  qint64 m_lastTakenAt = -1;
  bool m_clientTells = false;
  std::list<ConnectionEntry*>::iterator m_inOrder;
  std::list<ConnectionEntry*>::iterator m_inFinished;
};

// What a look at a reply finds.
struct ReplyFigures {
  // The bytes of the reply that have not reached the client: those still in the server's buffer
  // and those the system holds that the client has not acknowledged; below 0 counts as 0.
  qint64 pending = 0;
  // The bytes of the reply that the client's program has read, as far as its system tells (it
  // does for a client on this machine); -1 when it does not.
  qint64 taken = -1;
};

class ConnectionTable {
 public:
  // Looks at the entry's reply, asking the client's system what its program has read only with
  // askClient (the figure stays -1 without). Asked only of connections Sending or Closing; it takes
  // the bytes not with the client first and what the client's program has read after, so that the
  // second never counts bytes that arrived after the first was taken.
  using ReplyLook = std::function<ReplyFigures(ConnectionEntry& entry, bool askClient)>;

  explicit ConnectionTable(ReplyLook look) : m_look(std::move(look)) {}
  ConnectionTable(const ConnectionTable&) = delete;
  ConnectionTable& operator=(const ConnectionTable&) = delete;

  // The send limit (check); 10 s unless set.
  void setSendMilliseconds(qint64 milliseconds) { m_sendMs = milliseconds; }
  // How often the server checks a reply: a tenth of the send limit (at least 10 ms), so that a
  // reply is cut between the limit and a tenth more after its last progress.
  qint64 checkIntervalMilliseconds() const { return std::max<qint64>(10, m_sendMs / 10); }
  // How long a client that has read part of its reply may pause and keep its place whatever else
  // waits, and how long a reply keeps it whose client shows nothing but what its receive buffer
  // took at once when its system does not tell what its program read: half the send limit (5 s).
  // A client reading 80 KB/s over the loopback interface shows no progress for up to about 3.6 s
  // at a time.
  qint64 pauseMilliseconds() const { return m_sendMs / 2; }

  // A new connection: Reading, counted open and without a head for its address, the last in the
  // order the connects came.
  void add(ConnectionEntry& entry);
  // Moves the connection to the state and keeps the tallies. A connection that is Done has left
  // the table: it is no longer counted and its state never changes again.
  void setState(ConnectionEntry& entry, ConnectionState state);

  // A reply begins to be sent (the connection is Sending, or already Closing when the system took
  // it whole): its first look, from which progress counts.
  void beginReply(ConnectionEntry& entry, qint64 nowMs);
  // A look at a reply: progress when its pending bytes fell below the fewest seen, reading when its
  // client's program has read more than before (only with askClient). Returns the pending bytes.
  qint64 look(ConnectionEntry& entry, qint64 nowMs, bool askClient = true);

  enum class ReplyCheck {
    Going,     // progress within the send limit, or the client has the reply and may still close
    Stalled,   // some of the reply has not reached the client, and none of it did for the send limit
    KeptOpen,  // the client has had all of the reply for the send limit and keeps the connection open
  };
  // Looks at the reply of a connection Sending or Closing and says what becomes of it.
  ReplyCheck check(ConnectionEntry& entry, qint64 nowMs);

  enum class GiveWay {
    // None may. Before it takes a connect (acceptConnections), the server leaves it waiting with
    // the system until one may; for a connection it has taken (admit, makeRoom) it closes that
    // connection at once: only connections of its own batch, or ones whose heads came meanwhile,
    // could have given way.
    Nothing,
    Delivered,            // Closing, its client has all of the reply: it only waits for the close
    WithoutHead,          // Reading, not taken in the batch in hand
    HeldForFailedLogins,  // Held, or Holding a wrong answer
    NotReading,           // Sending or Closing, its client has read nothing of the reply
    PausedReading,        // Sending or Closing, its client read part of the reply and then paused
  };
  struct Candidate {
    ConnectionEntry* entry = nullptr;
    GiveWay why = GiveWay::Nothing;
    // With Nothing: when the first reply now looked at may give way if its client goes on as it
    // does (its time to read or to pause is up); -1 when none will.
    qint64 retryAt = -1;
  };
  // The connection that gives way to a new one when the server is full, the first kind that is
  // there of: the delivered connection that finished first; the one without a head that came
  // first (of an earlier batch than `batch`); the one held for failed logins that came first; the
  // one whose client has read nothing of its reply, the one that came first; the one whose client
  // read part of its reply and then paused, the longest paused first. Every reply it
  // considers is looked at afresh.
  //
  // A client has read nothing when its system tells that its program has read nothing of the
  // reply, kFirstReadMilliseconds after the reply began; or, when its system does not tell, when
  // nothing of the reply reached it beyond what its receive buffer took at once (its pending bytes
  // never fell after the first look), pauseMilliseconds after the reply began. A client that has
  // read gives way only when it has read nothing more for pauseMilliseconds, as its system tells
  // or, when it does not, as its pending bytes show. A connection that is waiting for its turn, is
  // being answered or holds back a reply that answers no failed login never gives way. The caller
  // closes the candidate, or, once it has found it changed (a head that came meanwhile), asks
  // again.
  Candidate toGiveWay(quint64 batch, qint64 nowMs);

  // Connections not Done.
  int open() const { return static_cast<int>(m_order.size()); }
  // The address's connections without a complete head.
  int withoutHeadFrom(const QString& key) const { return m_withoutHeadFrom.value(key); }
  // ... the same, in the order they came.
  QList<ConnectionEntry*> withoutHead(const QString& key) const;

 private:
  // Its client was seen to read: its program has read some of the reply, or, when its system does
  // not tell, its pending bytes fell after the first look.
  static bool seenReading(const ConnectionEntry& entry);

  ReplyLook m_look;
  qint64 m_sendMs = 10000;
  // The connections not Done, in the order the connects came.
  std::list<ConnectionEntry*> m_order;
  // The connections Closing, in the order they came to it.
  std::list<ConnectionEntry*> m_finished;
  QHash<QString, int> m_withoutHeadFrom;
};

}  // namespace zamo::http
