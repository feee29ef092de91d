// The table of a server's connections: which one gives way to a new connection, and how a reply's
// progress is told from the bytes that have not reached its client, with made-up figures and times.
#include "shell/http/connection_table.h"

#include <gtest/gtest.h>

#include <QHash>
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

  QHash<const ConnectionEntry*, qint64> pending;
  ConnectionTable table{[this](const ConnectionEntry& entry) { return pending.value(&entry); }};
  std::vector<std::unique_ptr<ConnectionEntry>> entries;
  QHash<const ConnectionEntry*, QString> names;
};

TEST_F(ConnectionTableTest, AFullServerClosesFirstWhatCostsTheLeastAndNeverAReplyThatIsRead) {
  table.setSendMilliseconds(10000);
  // Replies: one that the system still holds for a client that has stopped, one its client has
  // whole, one that began later and is not read either, and one read steadily.
  ConnectionEntry& heldBySystem = reply("finished, the system holds its end", 100, 0, State::Closing);
  ConnectionEntry& read = reply("read steadily", 100000, 0);
  connection("without a head", State::Reading, 1);
  connection("without a head, of the batch in hand", State::Reading, 2);
  connection("waiting for its turn", State::Waiting);
  connection("being answered", State::Answering);
  connection("request held for failed logins", State::Held);
  connection("holding a reply", State::Holding);
  connection("holding a wrong answer", State::Holding).wrongAnswer = true;
  reply("not read, begun later", 5000, 500);
  reply("finished, its client has it all", 0, 600, State::Closing);
  EXPECT_EQ(table.open(), 11);

  const struct {
    const char* name;
    GiveWay why;
  } expected[] = {
      {"finished, its client has it all", GiveWay::Delivered},
      {"without a head", GiveWay::WithoutHead},
      {"request held for failed logins", GiveWay::HeldForFailedLogins},
      {"holding a wrong answer", GiveWay::HeldForFailedLogins},
      // The client that has taken nothing for the longest first, also while the system holds the
      // end of its reply.
      {"finished, the system holds its end", GiveWay::NotReading},
      {"not read, begun later", GiveWay::NotReading},
  };
  qint64 now = 1000;
  for (const auto& e : expected) {
    pending[&read] -= 4096;
    const ConnectionTable::Candidate candidate = table.toGiveWay(2, now);
    ASSERT_EQ(nameOf(candidate), QString::fromLatin1(e.name)) << now;
    EXPECT_EQ(candidate.why, e.why) << e.name;
    table.setState(*candidate.entry, State::Done);
    now += 100;
  }
  EXPECT_EQ(table.toGiveWay(2, now).why, GiveWay::Nothing);
  EXPECT_EQ(table.open(), 5);
  EXPECT_EQ(heldBySystem.state(), State::Done);
  EXPECT_EQ(read.state(), State::Sending);
}

// Whether a reply's client reads is told by its pending bytes falling after the first look: what a
// client takes in at once, its receive buffer holds whether or not it reads.
TEST_F(ConnectionTableTest, AReplyGivesWayOnceItsClientHasTakenNothingForASecond) {
  const struct {
    const char* name;
    std::vector<qint64> fallsAt;  // after it began at 0
    qint64 askedAt;
    bool givesWay;
  } cases[] = {
      {"fresh, nothing taken since its first look", {}, 10, true},
      {"fresh, taking", {50}, 60, false},
      {"took something half a second ago", {200, 400, 600}, 1100, false},
      {"took nothing for a second", {200, 400, 600}, 600 + kReadingMilliseconds, true},
  };
  for (const auto& c : cases) {
    ConnectionEntry& entry = reply(c.name, 50000, 0);
    for (const qint64 at : c.fallsAt) {
      pending[&entry] -= 1000;
      table.look(entry, at);
    }
    const ConnectionTable::Candidate candidate = table.toGiveWay(9, c.askedAt);
    EXPECT_EQ(candidate.why, c.givesWay ? GiveWay::NotReading : GiveWay::Nothing) << c.name;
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
