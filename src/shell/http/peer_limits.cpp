#include "shell/http/peer_limits.h"

#include <algorithm>

namespace zamo::http {

QString peerKey(const QHostAddress& address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4).toString() : address.toString();
}

bool LoginPauses::allows(const QString& peer, qint64 nowMs) {
  const auto found = m_pauseEnds.find(peer);
  if (found == m_pauseEnds.end()) return true;
  if (nowMs < found.value()) return false;
  m_pauseEnds.erase(found);
  return true;
}

void LoginPauses::failed(const QString& peer, qint64 nowMs, qint64 pauseMs) {
  const qint64 end = nowMs + pauseMs;
  const auto found = m_pauseEnds.find(peer);
  if (found != m_pauseEnds.end()) {
    found.value() = std::max(found.value(), end);
    return;
  }
  if (m_pauseEnds.size() >= m_maxPeers) {
    // Only a caller with thousands of addresses gets here; the pauses that are over go first.
    m_pauseEnds.removeIf([nowMs](const QHash<QString, qint64>::iterator& it) { return it.value() <= nowMs; });
  }
  if (m_pauseEnds.size() >= m_maxPeers) {
    const auto first = std::min_element(m_pauseEnds.begin(), m_pauseEnds.end());
    m_pauseEnds.erase(first);
  }
  m_pauseEnds.insert(peer, end);
}

bool RefusalSummaries::note(const QString& key, qint64 nowMs, const QDateTime& wallNow) {
  auto found = m_entries.find(key);
  if (found == m_entries.end()) {
    const qsizetype keys = m_entries.size() - (m_entries.contains(m_overflowKey) ? 1 : 0);
    // A full table counts the refusal under the overflow key, which always has room.
    if (keys >= m_maxKeys) found = m_entries.find(m_overflowKey);
    if (found == m_entries.end()) {
      m_entries.insert(keys >= m_maxKeys ? m_overflowKey : key, Entry{nowMs, 0, QDateTime()});
      return true;
    }
  }
  Entry& entry = found.value();
  if (entry.count == 0) entry.since = wallNow;
  ++entry.count;
  return false;
}

QList<RefusalSummaries::Summary> RefusalSummaries::takeDue(qint64 nowMs) {
  QList<Summary> due;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    Entry& entry = it.value();
    if (nowMs - entry.periodStart < m_periodMs) {
      ++it;
      continue;
    }
    if (entry.count == 0) {
      it = m_entries.erase(it);
      continue;
    }
    due.append({it.key(), entry.count, entry.since});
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
