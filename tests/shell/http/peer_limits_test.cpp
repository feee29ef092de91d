// The bookkeeping of callers by address: pauses after failed logins and summaries of refusals,
// with the bounds that keep a caller with many addresses from swelling them.
#include "shell/http/peer_limits.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/qt_printers.h"

namespace zamo::http {
namespace {

TEST(PeerLimitsTest, AnIPv4AddressCountsAsItselfAlsoWhenItArrivesMapped) {
  EXPECT_EQ(peerKey(QHostAddress(QStringLiteral("::ffff:192.168.1.7"))), QStringLiteral("192.168.1.7"));
  EXPECT_EQ(peerKey(QHostAddress(QStringLiteral("192.168.1.7"))), QStringLiteral("192.168.1.7"));
  EXPECT_EQ(peerKey(QHostAddress(QStringLiteral("fd00::1"))), QStringLiteral("fd00::1"));
}

TEST(PeerLimitsTest, AFailedLoginPausesItsAddressOnlyAndAFullTableForgetsTheEarliestEnd) {
  LoginPauses pauses(2);
  pauses.failed(QStringLiteral("10.0.0.1"), 0, 1000);
  EXPECT_FALSE(pauses.allows(QStringLiteral("10.0.0.1"), 999));
  EXPECT_TRUE(pauses.allows(QStringLiteral("10.0.0.2"), 999));
  EXPECT_TRUE(pauses.allows(QStringLiteral("10.0.0.1"), 1000));
  EXPECT_EQ(pauses.size(), 0) << "a pause that is over is forgotten";

  // A third address finds the table full: the pause that ends first gives way.
  pauses.failed(QStringLiteral("10.0.0.1"), 0, 1000);
  pauses.failed(QStringLiteral("10.0.0.2"), 100, 1000);
  pauses.failed(QStringLiteral("10.0.0.3"), 200, 1000);
  EXPECT_EQ(pauses.size(), 2);
  EXPECT_TRUE(pauses.allows(QStringLiteral("10.0.0.1"), 300));
  EXPECT_FALSE(pauses.allows(QStringLiteral("10.0.0.2"), 300));
  EXPECT_FALSE(pauses.allows(QStringLiteral("10.0.0.3"), 300));
}

TEST(PeerLimitsTest, TheFirstRefusalOfAPeriodIsWrittenTheOthersAreSummedUpOnce) {
  const QDateTime at(QDate(2026, 2, 3), QTime(9, 5, 7));
  RefusalSummaries refusals(60000, 2, QStringLiteral("*"));
  EXPECT_TRUE(refusals.note(QStringLiteral("a"), 0, at));
  EXPECT_FALSE(refusals.note(QStringLiteral("a"), 10, at.addSecs(1)));
  EXPECT_FALSE(refusals.note(QStringLiteral("a"), 20, at.addSecs(2)));
  EXPECT_TRUE(refusals.note(QStringLiteral("b"), 30, at));
  EXPECT_TRUE(refusals.takeDue(59999).isEmpty());

  // "a" counted two, since its first counted one; "b" counted none and is forgotten.
  QList<RefusalSummaries::Summary> due = refusals.takeDue(60030);
  ASSERT_EQ(due.size(), 1);
  EXPECT_EQ(due[0].key, QStringLiteral("a"));
  EXPECT_EQ(due[0].count, 2);
  EXPECT_EQ(due[0].since, at.addSecs(1));
  // "a" goes on in a new period: a refusal now is counted, not written.
  EXPECT_FALSE(refusals.note(QStringLiteral("a"), 60040, at));
  EXPECT_TRUE(refusals.note(QStringLiteral("b"), 60050, at)) << "a forgotten key is written at once again";

  // A third key finds the table full: its refusals are counted under the overflow key, whose first
  // is written.
  EXPECT_TRUE(refusals.note(QStringLiteral("c"), 60060, at));
  EXPECT_FALSE(refusals.note(QStringLiteral("d"), 60070, at));
  due = refusals.takeAll();
  ASSERT_EQ(due.size(), 2);
  std::sort(due.begin(), due.end(), [](const auto& x, const auto& y) { return x.key < y.key; });
  EXPECT_EQ(due[0].key, QStringLiteral("*"));
  EXPECT_EQ(due[0].count, 1);
  EXPECT_EQ(due[1].key, QStringLiteral("a"));
  EXPECT_EQ(due[1].count, 1);
  EXPECT_TRUE(refusals.isEmpty());
}

}  // namespace
}  // namespace zamo::http
