#include "shell/http/connection_table.h"

#include <algorithm>

namespace zamo::http {

void ConnectionTable::add(ConnectionEntry& entry) {
  entry.m_state = ConnectionState::Reading;
  entry.m_inOrder = m_order.insert(m_order.end(), &entry);
  ++m_withoutHeadFrom[entry.peerKey];
}

void ConnectionTable::setState(ConnectionEntry& entry, ConnectionState state) {
  const ConnectionState before = entry.m_state;
  // A closed connection was counted out once; it never comes back into a tally.
  if (before == ConnectionState::Done || before == state) return;
  entry.m_state = state;
  if (before == ConnectionState::Reading) {
    const auto from = m_withoutHeadFrom.find(entry.peerKey);
    if (from != m_withoutHeadFrom.end() && --from.value() <= 0) m_withoutHeadFrom.erase(from);
  }
  if (before == ConnectionState::Closing) m_finished.erase(entry.m_inFinished);
  if (state == ConnectionState::Closing) entry.m_inFinished = m_finished.insert(m_finished.end(), &entry);
  if (state == ConnectionState::Done) m_order.erase(entry.m_inOrder);
}

void ConnectionTable::beginReply(ConnectionEntry& entry, qint64 nowMs) {
  entry.m_lowestPending = std::max<qint64>(0, m_look(entry));
  entry.m_lastProgressAt = nowMs;
  entry.m_progressed = false;
}

qint64 ConnectionTable::look(ConnectionEntry& entry, qint64 nowMs) {
  const qint64 pending = std::max<qint64>(0, m_look(entry));
  if (pending < entry.m_lowestPending) {
    entry.m_lowestPending = pending;
    entry.m_lastProgressAt = nowMs;
    entry.m_progressed = true;
  }
  return pending;
}

ConnectionTable::ReplyCheck ConnectionTable::check(ConnectionEntry& entry, qint64 nowMs) {
  const qint64 pending = look(entry, nowMs);
  if (nowMs - entry.m_lastProgressAt < m_sendMs) return ReplyCheck::Going;
  return pending > 0 ? ReplyCheck::Stalled : ReplyCheck::KeptOpen;
}

bool ConnectionTable::isReading(const ConnectionEntry& entry, qint64 nowMs) const {
  // What a client had taken in at the first look, its receive buffer took whether or not it reads:
  // only a fall after that counts. (The rest of that buffer, acknowledged a moment later, counts
  // too: a client that never reads is taken for a reader for one span after it.)
  return entry.m_progressed && nowMs - entry.m_lastProgressAt < kReadingMilliseconds;
}

ConnectionTable::Candidate ConnectionTable::toGiveWay(quint64 batch, qint64 nowMs) {
  for (ConnectionEntry* entry : m_finished) {
    // The system still holds the end of its reply: closing it would cut that end off.
    if (look(*entry, nowMs) <= 0) return {entry, GiveWay::Delivered};
  }
  for (ConnectionEntry* entry : m_order) {
    if (entry->m_state == ConnectionState::Reading && entry->batch != batch) return {entry, GiveWay::WithoutHead};
  }
  for (ConnectionEntry* entry : m_order) {
    if (entry->m_state == ConnectionState::Held ||
        (entry->m_state == ConnectionState::Holding && entry->wrongAnswer)) {
      return {entry, GiveWay::HeldForFailedLogins};
    }
  }
  ConnectionEntry* stalled = nullptr;
  for (ConnectionEntry* entry : m_order) {
    if (entry->m_state != ConnectionState::Sending && entry->m_state != ConnectionState::Closing) continue;
    if (look(*entry, nowMs) <= 0 || isReading(*entry, nowMs)) continue;
    if (stalled == nullptr || entry->m_lastProgressAt < stalled->m_lastProgressAt) stalled = entry;
  }
  if (stalled != nullptr) return {stalled, GiveWay::NotReading};
  return {};
}

QList<ConnectionEntry*> ConnectionTable::withoutHead(const QString& key) const {
  QList<ConnectionEntry*> entries;
  for (ConnectionEntry* entry : m_order) {
    if (entry->m_state == ConnectionState::Reading && entry->peerKey == key) entries.append(entry);
  }
  return entries;
}

}  // namespace zamo::http
