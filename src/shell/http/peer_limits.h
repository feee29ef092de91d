#pragma once

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>

namespace zamo::http {

// What the HTTP servers remember of their callers, by address, so that no caller without the
// password can slow or swell the program by sending many requests: the wrong answers (to failed
// logins) an address has outstanding, and the refusals that the log summarises instead of writing
// a line for each. Both tables are bounded, so a caller using many addresses cannot swell them
// either. Times are milliseconds on a steady counter that the caller reads (only differences
// count); nothing here reads a clock, logs or touches a socket.

// The key under which an address is counted: an IPv4 address as text, also one that reaches a
// server as an IPv6-mapped address (::ffff:a.b.c.d); any other IPv6 address by the network of its
// first 64 bits, as "2001:db8:1:2::/64", since one host may use every address of its /64.
QString peerKey(const QHostAddress& address);

// The wrong answers of each address: an answer to a failed login counts as outstanding from the
// moment the request was looked at until the moment it is due to go out, whether or not its
// caller still waits for it. An address has a few places for them; the answers of one address go
// out one after another, a delay apart. So however many connections an address opens, and whether
// or not its callers hang up, it gets about one guess looked at per delay.
class WrongAnswers {
 public:
  // `places` outstanding answers per address. At most maxPeers addresses are remembered; when a
  // new one comes to a full table, the address whose last answer is due first is forgotten (it
  // may guess again sooner).
  WrongAnswers(int maxPeers, int places) : m_maxPeers(maxPeers), m_places(places) {}

  // The address's places that are free at nowMs: answers due by then are given.
  int freePlaces(const QString& peer, qint64 nowMs);
  // A wrong answer of the address, looked at at nowMs, takes a place: it is due delayMs after
  // nowMs, and no sooner than delayMs after the address's answer before; returns when it is due.
  // Called only while the address has a free place.
  qint64 take(const QString& peer, qint64 nowMs, qint64 delayMs);
  // When the address's earliest outstanding answer is due, which frees its place; -1 when it has
  // none outstanding at nowMs.
  qint64 nextDue(const QString& peer, qint64 nowMs);

  qsizetype size() const { return m_dueAt.size(); }

 private:
  // Drops the answers due by nowMs; forgets an address that has none left. True when it remains.
  bool prune(QHash<QString, QList<qint64>>::iterator found, qint64 nowMs);

  int m_maxPeers;
  int m_places;
  // The due times of each address's outstanding answers, in ascending order.
  QHash<QString, QList<qint64>> m_dueAt;
};

// The log of refusals: the first refusal of an address (or of any other key, such as one for all
// addresses) in a period is written as its own line, the others are counted and written as one
// summary line when the period is over; a period in which nothing was counted ends the key's
// entry, and the next refusal is written at once again.
class RefusalSummaries {
 public:
  // What is left to write for a key whose period is over: `count` refusals since `since`.
  struct Summary {
    QString key;
    int count = 0;
    QDateTime since;
  };

  // Periods of periodMs. At most maxKeys addresses have entries of their own; the refusals of an
  // address that finds them taken are counted under overflowKey, which the summary then names
  // instead of the address. The overflow key and the ownKeys (keys that are no address) always
  // have room.
  RefusalSummaries(qint64 periodMs, int maxKeys, QString overflowKey, const QStringList& ownKeys = {})
      : m_periodMs(periodMs), m_maxKeys(maxKeys), m_overflowKey(std::move(overflowKey)),
        m_ownKeys(ownKeys.begin(), ownKeys.end()) {
    m_ownKeys.insert(m_overflowKey);
  }

  // A refusal under the key at nowMs (wallNow: the same moment on the wall clock). True when it
  // is the first of its key's period and gets its own line; false when it was counted instead.
  bool note(const QString& key, qint64 nowMs, const QDateTime& wallNow);
  // Counts one under the key without a line of its own, also the first of a period: only the
  // summary tells of it.
  void count(const QString& key, qint64 nowMs, const QDateTime& wallNow);
  // The summaries of the periods that are over at nowMs; their keys start a new period with
  // nothing counted (a key whose period counted nothing is forgotten).
  QList<Summary> takeDue(qint64 nowMs);
  // The summaries of every key that counted something, whether its period is over or not; then
  // every key is forgotten (a server that stops).
  QList<Summary> takeAll();

  bool isEmpty() const { return m_entries.isEmpty(); }
  void setPeriod(qint64 periodMs) { m_periodMs = periodMs; }

 private:
  struct Entry {
    qint64 periodStart = 0;
    int count = 0;
    QDateTime since;
  };

  qsizetype addressEntries() const;

  qint64 m_periodMs;
  int m_maxKeys;
  QString m_overflowKey;
  QSet<QString> m_ownKeys;
  QHash<QString, Entry> m_entries;
};

}  // namespace zamo::http
