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

// A reply whose client took some of it within this span is being read: its connection keeps its
// place however full the server is. About a second: a client that reads steadily, however slowly,
// takes something more often, and one that has stopped is told from it soon.
inline constexpr qint64 kReadingMilliseconds = 1000;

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
  // While Sending or Closing: the fewest bytes of the reply not with the client at any look so
  // far, and when that figure last fell, or when the reply began to be sent if it has not.
  qint64 lowestPending() const { return m_lowestPending; }
  qint64 lastProgressAt() const { return m_lastProgressAt; }

 private:
  friend class ConnectionTable;
  ConnectionState m_state = ConnectionState::Reading;
  qint64 m_lowestPending = -1;
  qint64 m_lastProgressAt = -1;
  // The figure fell at a look after the one when the reply began.
  bool m_progressed = false;
  std::list<ConnectionEntry*>::iterator m_inOrder;
  std::list<ConnectionEntry*>::iterator m_inFinished;
};

class ConnectionTable {
 public:
  // The bytes of the entry's reply that have not reached its client: those still in the server's
  // buffer and those the system holds that the client has not acknowledged. Asked only of
  // connections Sending or Closing; a figure below 0 counts as 0.
  using PendingLook = std::function<qint64(const ConnectionEntry& entry)>;

  explicit ConnectionTable(PendingLook look) : m_look(std::move(look)) {}
  ConnectionTable(const ConnectionTable&) = delete;
  ConnectionTable& operator=(const ConnectionTable&) = delete;

  // The send limit (check); 10 s unless set.
  void setSendMilliseconds(qint64 milliseconds) { m_sendMs = milliseconds; }
  // How often the server checks a reply: a tenth of the send limit (at least 10 ms), so that a
  // reply is cut between the limit and a tenth more after its last progress.
  qint64 checkIntervalMilliseconds() const { return std::max<qint64>(10, m_sendMs / 10); }

  // A new connection: Reading, counted open and without a head for its address, the last in the
  // order the connects came.
  void add(ConnectionEntry& entry);
  // Moves the connection to the state and keeps the tallies. A connection that is Done has left
  // the table: it is no longer counted and its state never changes again.
  void setState(ConnectionEntry& entry, ConnectionState state);

  // A reply begins to be sent (the connection is Sending, or already Closing when the system took
  // it whole): its first look, from which progress counts.
  void beginReply(ConnectionEntry& entry, qint64 nowMs);
  // A look at a reply's pending bytes: progress when they fell below the fewest seen. Returns them.
  qint64 look(ConnectionEntry& entry, qint64 nowMs);

  enum class ReplyCheck {
    Going,     // progress within the send limit, or the client has the reply and may still close
    Stalled,   // some of the reply has not reached the client, and none of it did for the send limit
    KeptOpen,  // the client has had all of the reply for the send limit and keeps the connection open
  };
  // Looks at the reply of a connection Sending or Closing and says what becomes of it.
  ReplyCheck check(ConnectionEntry& entry, qint64 nowMs);

  enum class GiveWay {
    Nothing,              // none may: the new connection is closed at once
    Delivered,            // Closing, its client has all of the reply: it only waits for the close
    WithoutHead,          // Reading, not taken in the batch in hand
    HeldForFailedLogins,  // Held, or Holding a wrong answer
    NotReading,           // Sending or Closing, its client took nothing of the reply lately
  };
  struct Candidate {
    ConnectionEntry* entry = nullptr;
    GiveWay why = GiveWay::Nothing;
  };
  // The connection that gives way to a new one when the server is full, the first kind that is
  // there of: the delivered connection that finished first; the one without a head that came
  // first (of an earlier batch than `batch`); the one held for failed logins that came first; the
  // one whose client has stopped reading, the one whose reply made no progress for the longest
  // first (a reply that has not made any counts from when it began, so a fresh one comes last).
  // Every reply it considers is looked at afresh. A connection that is waiting for its turn, is
  // being answered, holds back a reply that answers no failed login, or whose client has taken
  // part of its reply within kReadingMilliseconds never gives way. The caller closes the
  // candidate, or, once it has found it changed (a head that came meanwhile), asks again.
  Candidate toGiveWay(quint64 batch, qint64 nowMs);

  // Connections not Done.
  int open() const { return static_cast<int>(m_order.size()); }
  // The address's connections without a complete head.
  int withoutHeadFrom(const QString& key) const { return m_withoutHeadFrom.value(key); }
  // ... the same, in the order they came.
  QList<ConnectionEntry*> withoutHead(const QString& key) const;

 private:
  bool isReading(const ConnectionEntry& entry, qint64 nowMs) const;

  PendingLook m_look;
  qint64 m_sendMs = 10000;
  // The connections not Done, in the order the connects came.
  std::list<ConnectionEntry*> m_order;
  // The connections Closing, in the order they came to it.
  std::list<ConnectionEntry*> m_finished;
  QHash<QString, int> m_withoutHeadFrom;
};

}  // namespace zamo::http
