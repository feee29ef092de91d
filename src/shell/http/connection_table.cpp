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
  entry.m_replyBeganAt = nowMs;
  entry.m_lowestPending = -1;
  entry.m_lastProgressAt = nowMs;
  entry.m_progressed = false;
  entry.m_taken = 0;
  entry.m_lastTakenAt = nowMs;
  look(entry, nowMs);
}

qint64 ConnectionTable::look(ConnectionEntry& entry, qint64 nowMs, bool askClient) {
  const ReplyFigures figures = m_look(entry, askClient);
  const qint64 pending = std::max<qint64>(0, figures.pending);
  if (entry.m_lowestPending < 0) {
    // What the client had taken in by the first look, its receive buffer took whether or not it
    // reads: only a fall after that is progress.
    entry.m_lowestPending = pending;
  } else if (pending < entry.m_lowestPending) {
    entry.m_lowestPending = pending;
    entry.m_lastProgressAt = nowMs;
    entry.m_progressed = true;
  }
  if (!askClient) return pending;
  // What its program has read counts from the first look on.
  entry.m_clientTells = figures.taken >= 0;
  if (figures.taken > entry.m_taken) {
    entry.m_taken = figures.taken;
    entry.m_lastTakenAt = nowMs;
  }
  return pending;
}

ConnectionTable::ReplyCheck ConnectionTable::check(ConnectionEntry& entry, qint64 nowMs) {
  const qint64 pending = look(entry, nowMs);
  if (nowMs - entry.m_lastProgressAt < m_sendMs) return ReplyCheck::Going;
  return pending > 0 ? ReplyCheck::Stalled : ReplyCheck::KeptOpen;
}

bool ConnectionTable::seenReading(const ConnectionEntry& entry) {
  return entry.m_taken > 0 || (!entry.m_clientTells && entry.m_progressed);
}

ConnectionTable::Candidate ConnectionTable::toGiveWay(quint64 batch, qint64 nowMs) {
  for (ConnectionEntry* entry : m_finished) {
    // The system still holds the end of its reply: closing it would cut that end off.
    if (look(*entry, nowMs, false) <= 0) return {entry, GiveWay::Delivered};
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
  const auto replying = [](const ConnectionEntry* entry) {
    return entry->m_state == ConnectionState::Sending || entry->m_state == ConnectionState::Closing;
  };
  // The first that came of those whose clients have read nothing. A client seen to read keeps its
  // place meanwhile, whatever it does, and is not looked at.
  const qint64 pause = pauseMilliseconds();
  qint64 retryAt = -1;
  const auto retry = [&retryAt](qint64 at) {
    if (retryAt < 0 || at < retryAt) retryAt = at;
  };
  for (ConnectionEntry* entry : m_order) {
    if (!replying(entry) || seenReading(*entry)) continue;
    if (look(*entry, nowMs) <= 0 || seenReading(*entry)) continue;
    // With its system telling, a program that reads would have taken something by now; without,
    // a client that reads slowly shows no more than what its receive buffer took at once for
    // seconds, as one that never reads.
    const qint64 due = entry->m_replyBeganAt + (entry->m_clientTells ? kFirstReadMilliseconds : pause);
    if (nowMs >= due) return {entry, GiveWay::NotReading};
    retry(due);
  }
  ConnectionEntry* paused = nullptr;
  qint64 longest = -1;
  for (ConnectionEntry* entry : m_order) {
    if (!replying(entry) || !seenReading(*entry)) continue;
    if (look(*entry, nowMs) <= 0) continue;
    const qint64 since = nowMs - (entry->m_clientTells ? entry->m_lastTakenAt : entry->m_lastProgressAt);
    if (since >= pause && since > longest) {
      paused = entry;
      longest = since;
    }
    if (since < pause) retry(nowMs - since + pause);
  }
  if (paused != nullptr) return {paused, GiveWay::PausedReading};
  return {nullptr, GiveWay::Nothing, retryAt};
}

QList<ConnectionEntry*> ConnectionTable::withoutHead(const QString& key) const {
  QList<ConnectionEntry*> entries;
  for (ConnectionEntry* entry : m_order) {
    if (entry->m_state == ConnectionState::Reading && entry->peerKey == key) entries.append(entry);
  }
  return entries;
}

}  // namespace zamo::http
