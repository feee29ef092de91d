/*
 * Keeps two tables keyed by caller: the due times of wrong answers, and counted refusals. In
 * WrongAnswers each lookup first prunes the address it finds, so old due times go when that
 * address is asked about again or when a new one meets a full table; no timer clears them. In
 * RefusalSummaries, note opens an entry and counts into it, and takeDue or takeAll hands the
 * counts out and renews or removes the entries.
 */
#include "shell/http/peer_limits.h"

#include <algorithm>

namespace zamo::http {

QString peerKey(const QHostAddress& address) {
  bool isIPv4 = false;
  const quint32 v4 = address.toIPv4Address(&isIPv4);
  if (isIPv4) return QHostAddress(v4).toString();
  if (address.protocol() != QAbstractSocket::IPv6Protocol) return address.toString();
  Q_IPV6ADDR network = address.toIPv6Address();
  // Clears the lower 64 bits, so 2001:db8:1:2::5 and 2001:db8:1:2::9 share one key.
  for (int i = 8; i < 16; ++i) network[i] = 0;
  return QHostAddress(network).toString() + QStringLiteral("/64");
}

// After false the iterator is no longer valid, because its entry is erased; take sets it to end()
// for that reason.
bool WrongAnswers::prune(QHash<QString, QList<qint64>>::iterator found, qint64 nowMs) {
  QList<qint64>& due = found.value();
  qsizetype given = 0;
  while (given < due.size() && due.at(given) <= nowMs) ++given;
  due.remove(0, given);
  if (!due.isEmpty()) return true;
  m_dueAt.erase(found);
  return false;
}

int WrongAnswers::freePlaces(const QString& peer, qint64 nowMs) {
  const auto found = m_dueAt.find(peer);
  if (found == m_dueAt.end() || !prune(found, nowMs)) return m_places;
  return m_places - static_cast<int>(found.value().size());
}

qint64 WrongAnswers::take(const QString& peer, qint64 nowMs, qint64 delayMs) {
  auto found = m_dueAt.find(peer);
  if (found != m_dueAt.end() && !prune(found, nowMs)) found = m_dueAt.end();
  if (found == m_dueAt.end()) {
    if (m_dueAt.size() >= m_maxPeers) {
      // Only a caller with thousands of addresses gets here; the addresses whose answers are all
      // given go first.
      m_dueAt.removeIf([nowMs](const QHash<QString, QList<qint64>>::iterator& it) { return it.value().last() <= nowMs; });
    }
    if (m_dueAt.size() >= m_maxPeers) {
      const auto first = std::min_element(m_dueAt.begin(), m_dueAt.end(),
                                          [](const QList<qint64>& a, const QList<qint64>& b) { return a.last() < b.last(); });
      m_dueAt.erase(first);
    }
    // The list is empty only until the append below. A stored list needs at least one due time,
    // since the scans above read its last.
    found = m_dueAt.insert(peer, {});
  }
  // An address without outstanding answers had its last one given by nowMs at the latest.
  QList<qint64>& due = found.value();
  // With a delay of 1000, answers taken at 5000 and 5200 are due at 6000 and 7000. Building on the
  // last due time keeps the list ascending, which prune relies on.
  const qint64 at = (due.isEmpty() ? nowMs : std::max(nowMs, due.last())) + delayMs;
  due.append(at);
  return at;
}

qint64 WrongAnswers::nextDue(const QString& peer, qint64 nowMs) {
  const auto found = m_dueAt.find(peer);
  if (found == m_dueAt.end() || !prune(found, nowMs)) return -1;
  return found.value().first();
}

qsizetype RefusalSummaries::addressEntries() const {
  qsizetype own = 0;
  for (const QString& key : m_ownKeys) own += m_entries.contains(key) ? 1 : 0;
  return m_entries.size() - own;
}

bool RefusalSummaries::note(const QString& key, qint64 nowMs, const QDateTime& wallNow) {
  auto found = m_entries.find(key);
  if (found == m_entries.end()) {
    // An address that finds the entries taken is counted under the overflow key, which always has
    // room.
    const QString counted = !m_ownKeys.contains(key) && addressEntries() >= m_maxKeys ? m_overflowKey : key;
    // The overflow key may have no entry yet; its first refusal then opens one and returns true,
    // as for an ordinary key.
    found = m_entries.find(counted);
    if (found == m_entries.end()) {
      m_entries.insert(counted, Entry{nowMs, 0, QDateTime()});
      return true;
    }
  }
  Entry& entry = found.value();
  if (entry.count == 0) entry.since = wallNow;
  ++entry.count;
  return false;
}

void RefusalSummaries::count(const QString& key, qint64 nowMs, const QDateTime& wallNow) {
  if (!note(key, nowMs, wallNow)) return;
  // The first of its period was given no line: the summary counts it as well.
  note(key, nowMs, wallNow);
}

QList<RefusalSummaries::Summary> RefusalSummaries::takeDue(qint64 nowMs) {
  QList<Summary> due;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    Entry& entry = it.value();
    // With a period of 60000 begun at 10000, an entry is passed over at 69999 and handled at
    // 70000.
    if (nowMs - entry.periodStart < m_periodMs) {
      ++it;
      continue;
    }
    if (entry.count == 0) {
      it = m_entries.erase(it);
      continue;
    }
    due.append({it.key(), entry.count, entry.since});
    // The new period starts at nowMs, not where the old one ended, so a late call shifts it.
    entry = Entry{nowMs, 0, QDateTime()};
    ++it;
  }
  return due;
}

QList<RefusalSummaries::Summary> RefusalSummaries::takeAll() {
  QList<Summary> all;
  for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
    if (it.value().count > 0) all.append({it.key(), it.value().count, it.value().since});
  }
  m_entries.clear();
  return all;
}

}  // namespace zamo::http
