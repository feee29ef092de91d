// The table of a server's connections: which one gives way to a new connection, and how a reply's
// progress is told from the bytes that have not reached its client and, where the client's system
// tells, from what its program has read, with made-up figures and times.
#include "shell/http/connection_table.h"

#include <gtest/gtest.h>

#include <QHash>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "support/qt_printers.h"

namespace zamo::http {
namespace {

using State = ConnectionState;
using GiveWay = ConnectionTable::GiveWay;
using ReplyCheck = ConnectionTable::ReplyCheck;

// A table whose pending figures are set by the test.
class ConnectionTableTest : public ::testing::Test {
 protected:
  ConnectionEntry& connection(const char* name, State state, quint64 batch = 1) {
    entries.push_back(std::make_unique<ConnectionEntry>());
    ConnectionEntry& entry = *entries.back();
    entry.peerKey = QStringLiteral("10.0.0.1");
    entry.batch = batch;
    names.insert(&entry, QString::fromLatin1(name));
    table.add(entry);
    table.setState(entry, state);
    return entry;
  }
  // A connection whose reply began at nowMs with `bytes` not yet with its client.
  ConnectionEntry& reply(const char* name, qint64 bytes, qint64 nowMs, State state = State::Sending) {
    ConnectionEntry& entry = connection(name, State::Answering);
    table.setState(entry, state);
    pending[&entry] = bytes;
    table.beginReply(entry, nowMs);
    return entry;
  }
  QString nameOf(const ConnectionTable::Candidate& candidate) const { return names.value(candidate.entry); }

  // What the client's program has read, for the clients whose systems tell.
  QHash<const ConnectionEntry*, qint64> pending;
  QHash<const ConnectionEntry*, qint64> taken;
  ConnectionTable table{[this](ConnectionEntry& entry, bool askClient) {
    return ReplyFigures{pending.value(&entry), askClient ? taken.value(&entry, -1) : -1};
  }};
  std::vector<std::unique_ptr<ConnectionEntry>> entries;
  QHash<const ConnectionEntry*, QString> names;
};

TEST_F(ConnectionTableTest, AFullServerClosesFirstWhatCostsTheLeastAndNeverAReplyThatIsRead) {
  table.setSendMilliseconds(10000);
  // Replies: one that the system still holds for a client that has read nothing, one its client has
  // whole, one that began later and is not read either, one whose client read a little and then
  // paused (for longer than the others have been begun), and one read steadily. The clients'
  // systems tell what their programs read.
  ConnectionEntry& heldBySystem = reply("finished, the system holds its end", 100, 0, State::Closing);
  taken[&heldBySystem] = 0;
  ConnectionEntry& read = reply("read steadily", 100000, 0);
  taken[&read] = 0;
  ConnectionEntry& paused = reply("read a little, then paused", 100000, 0);
  taken[&paused] = 4096;
  connection("without a head", State::Reading, 1);
  connection("without a head, of the batch in hand", State::Reading, 2);
  connection("waiting for its turn", State::Waiting);
  connection("being answered", State::Answering);
  connection("request held for failed logins", State::Held);
  connection("holding a reply", State::Holding);
  connection("holding a wrong answer", State::Holding).wrongAnswer = true;
  taken[&reply("not read, begun later", 5000, 1000)] = 0;
  reply("finished, its client has it all", 0, 1000, State::Closing);
  table.look(paused, 100);
  EXPECT_EQ(table.open(), 12);

  const struct {
    const char* name;
    GiveWay why;
    qint64 at;
  } expected[] = {
      {"finished, its client has it all", GiveWay::Delivered, 1300},
      {"without a head", GiveWay::WithoutHead, 1400},
      {"request held for failed logins", GiveWay::HeldForFailedLogins, 1500},
      {"holding a wrong answer", GiveWay::HeldForFailedLogins, 1600},
      // Clients that have read nothing, the one that came first first, also while the system holds
      // the end of its reply; before a client that read, however long it has paused.
      {"finished, the system holds its end", GiveWay::NotReading, 1700},
      {"not read, begun later", GiveWay::NotReading, 1800},
      // Then one that read, once it has paused for half the send limit: not before.
      {"read a little, then paused", GiveWay::Nothing, 5000},
      {"read a little, then paused", GiveWay::PausedReading, 5100},
  };
  qint64 now = 1000;
  for (const auto& e : expected) {
    while (now < e.at) {
      now += 100;
      pending[&read] -= 4096;
      taken[&read] += 4096;
      table.look(read, now);
    }
    const ConnectionTable::Candidate candidate = table.toGiveWay(2, now);
    EXPECT_EQ(candidate.why, e.why) << e.name << " at " << now;
    if (e.why == GiveWay::Nothing) continue;
    ASSERT_EQ(nameOf(candidate), QString::fromLatin1(e.name)) << now;
    table.setState(*candidate.entry, State::Done);
  }
  EXPECT_EQ(table.toGiveWay(2, now).why, GiveWay::Nothing);
  EXPECT_EQ(table.open(), 5);
  EXPECT_EQ(heldBySystem.state(), State::Done);
  EXPECT_EQ(read.state(), State::Sending);
}

// Whether a reply's client reads is told by what its program has read where its system tells (a
// client on the server's machine), and otherwise by its pending bytes falling after the first look:
// what a client takes in at once, its receive buffer holds whether or not it reads, and a client
// that reads slowly may show no more than that for seconds (its system acknowledges what it takes
// in steps). A client that has read nothing gives way a moment after its reply began where its
// system tells, after half the send limit where it does not; one that has read, once it has paused
// for half the send limit.
TEST_F(ConnectionTableTest, AReplyGivesWayByWhatItsClientHasRead) {
  table.setSendMilliseconds(10000);
  ASSERT_EQ(table.pauseMilliseconds(), 5000);
  const struct {
    const char* name;
    bool tells;
    std::vector<qint64> readAt;   // its program reads 4 KB (where its system tells)
    std::vector<qint64> fallsAt;  // its pending bytes fall by 64 KB
    qint64 askedAt;
    GiveWay why;
  } cases[] = {
      {"its program has read nothing, just begun", true, {}, {}, 90, GiveWay::Nothing},
      {"its program has read nothing for a tenth of a second", true, {}, {}, 100, GiveWay::NotReading},
      {"its program has read nothing, its buffer filled after the first look", true, {}, {50}, 300, GiveWay::NotReading},
      {"read 16 KB, paused for 1.5 s", true, {50, 100, 150, 200}, {}, 1700, GiveWay::Nothing},
      {"reads 80 KB/s, nothing acknowledged for 3.6 s", true, {0, 50, 100, 3550}, {}, 3600, GiveWay::Nothing},
      {"read, then paused for half the send limit", true, {50, 200}, {}, 5200, GiveWay::PausedReading},
      {"not told, nothing beyond what its buffer took at once for 3.6 s", false, {}, {}, 3600, GiveWay::Nothing},
      {"not told, nothing beyond its buffer for half the send limit", false, {}, {}, 5000, GiveWay::NotReading},
      {"not told, acknowledged at 1.7 s, nothing for 3.6 s since", false, {}, {1700}, 5300, GiveWay::Nothing},
      {"not told, acknowledged at 1.7 s, nothing for half the send limit since", false, {}, {1700}, 6700,
       GiveWay::PausedReading},
  };
  for (const auto& c : cases) {
    ConnectionEntry& entry = reply(c.name, 500000, 0);
    if (c.tells) taken[&entry] = 0;
    table.look(entry, 0);
    std::vector<qint64> times = c.readAt;
    times.insert(times.end(), c.fallsAt.begin(), c.fallsAt.end());
    std::sort(times.begin(), times.end());
    for (const qint64 at : times) {
      if (std::count(c.readAt.begin(), c.readAt.end(), at) > 0) taken[&entry] += 4096;
      if (std::count(c.fallsAt.begin(), c.fallsAt.end(), at) > 0) pending[&entry] -= 65536;
      table.look(entry, at);
    }
    const ConnectionTable::Candidate candidate = table.toGiveWay(9, c.askedAt);
    EXPECT_EQ(candidate.why, c.why) << c.name;
    table.setState(entry, State::Done);
  }
}

TEST_F(ConnectionTableTest, AReplyIsCutAfterTheSendLimitWithoutProgressAndNeverWhileItsClientReads) {
  constexpr qint64 kSendMs = 10000;
  table.setSendMilliseconds(kSendMs);
  const qint64 interval = table.checkIntervalMilliseconds();
  ASSERT_EQ(interval, 1000);
  const struct {
    const char* name;
    // The bytes not yet with the client at a time after the reply began.
    std::function<qint64(qint64 at)> pendingAt;
    ReplyCheck outcome;
    qint64 lastProgressAt;  // the outcome comes between this plus the send limit and an interval more
  } cases[] = {
      // 6.5 MB read at 80 KB/s: the figure falls at every look, for 80 s.
      {"read slowly and steadily", [](qint64 at) { return std::max<qint64>(6500000 - at * 80, 1); }, ReplyCheck::Going, -1},
      {"never read", [](qint64) { return 300000; }, ReplyCheck::Stalled, 0},
      {"read until 4.5 s", [](qint64 at) { return 300000 - std::min<qint64>(at, 4500) * 10; }, ReplyCheck::Stalled, 4500},
      {"delivered at 2.5 s, the connection kept open", [](qint64 at) { return at < 2500 ? 300000 - at * 100 : 0; },
       ReplyCheck::KeptOpen, 2500},
  };
  for (const auto& c : cases) {
    ConnectionEntry& entry = reply(c.name, c.pendingAt(0), 0);
    qint64 at = 0;
    ReplyCheck outcome = ReplyCheck::Going;
    while (outcome == ReplyCheck::Going && at < 80000) {
      at += interval;
      pending[&entry] = c.pendingAt(at);
      outcome = table.check(entry, at);
    }
    EXPECT_EQ(outcome, c.outcome) << c.name << " at " << at;
    if (c.lastProgressAt >= 0) {
      EXPECT_GE(at, c.lastProgressAt + kSendMs) << c.name;
      EXPECT_LE(at, c.lastProgressAt + kSendMs + interval) << c.name;
    }
    table.setState(entry, State::Done);
  }
}

// A connection closed once, whatever happens to it later (a late signal, a reply written to a
// client that is gone), never comes back into a count.
TEST_F(ConnectionTableTest, AClosedConnectionIsCountedOutOnce) {
  ConnectionEntry& gone = connection("gone", State::Reading);
  connection("other", State::Reading);
  table.setState(gone, State::Done);
  for (const State state : {State::Closing, State::Reading, State::Done}) table.setState(gone, state);
  EXPECT_EQ(gone.state(), State::Done);
  EXPECT_EQ(table.open(), 1);
  EXPECT_EQ(table.withoutHeadFrom(QStringLiteral("10.0.0.1")), 1);
  EXPECT_EQ(table.toGiveWay(2, 0).entry, entries.back().get());
}

}  // namespace
}  // namespace zamo::http
