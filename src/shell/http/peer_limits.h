#pragma once

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace zamo::http {

// What the HTTP servers remember of their callers, by address, so that no caller without the
// password can slow or swell the program by sending many requests: the pause a failed login
// costs its address, and the refusals of an address that the log summarises instead of writing a
// line for each. Both tables are bounded, so a caller using many addresses cannot swell them
// either. Times are milliseconds on a steady counter that the caller reads (only differences
// count); nothing here reads a clock, logs or touches a socket.

// The key under which an address is counted: the address as text, an IPv4 address that reaches a
// server as an IPv6-mapped address (::ffff:a.b.c.d) as the IPv4 address.
QString peerKey(const QHostAddress& address);

// The pause after a failed login: while it runs, no further request of that address is looked
// at (the server refuses it at once), however many connections the address opens; so an address
// gets about one guess per pause. Requests of other addresses are not affected.
class LoginPauses {
 public:
  // At most this many addresses are remembered; when a new one comes, the one whose pause ends
  // first is forgotten (its pause ends early).
  explicit LoginPauses(int maxPeers) : m_maxPeers(maxPeers) {}

  // Whether a request of the address may be looked at now: no pause of it runs at nowMs. An
  // address whose pause is over is forgotten here.
  bool allows(const QString& peer, qint64 nowMs);
  // A failed login of the address at nowMs: its pause runs until nowMs + pauseMs (a later end
  // than a running pause's replaces it).
  void failed(const QString& peer, qint64 nowMs, qint64 pauseMs);

  qsizetype size() const { return m_pauseEnds.size(); }

 private:
  int m_maxPeers;
  QHash<QString, qint64> m_pauseEnds;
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

  // Periods of periodMs; at most maxKeys keys are remembered. The refusals of a key that finds
  // the table full are counted under overflowKey (always remembered), which the summary then
  // names instead of the key.
  RefusalSummaries(qint64 periodMs, int maxKeys, QString overflowKey)
      : m_periodMs(periodMs), m_maxKeys(maxKeys), m_overflowKey(std::move(overflowKey)) {}

  // A refusal under the key at nowMs (wallNow: the same moment on the wall clock). True when it
  // is the first of its key's period and gets its own line; false when it was counted instead.
  bool note(const QString& key, qint64 nowMs, const QDateTime& wallNow);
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

  qint64 m_periodMs;
  int m_maxKeys;
  QString m_overflowKey;
  QHash<QString, Entry> m_entries;
};

}  // namespace zamo::http
