// The bookkeeping of callers by address: wrong answers after failed logins and summaries of refusals,
// with the bounds that keep a caller with many addresses from swelling them.
#include "shell/http/peer_limits.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/qt_printers.h"

namespace zamo::http {
namespace {

TEST(PeerLimitsTest, AnIPv4AddressCountsAsItselfAnIPv6AddressByItsSlash64) {
  const struct {
    const char* address;
    const char* key;
  } cases[] = {
      {"192.168.1.7", "192.168.1.7"},
      {"::ffff:192.168.1.7", "192.168.1.7"},
      // Every address of one /64 is one caller: a host may take any of them.
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:a1b2:c3d4:e5f6:789", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"fe80::1%1", "fe80::/64"},
      {"::1", "::/64"},
  };
  for (const auto& c : cases) EXPECT_EQ(peerKey(QHostAddress(QString::fromLatin1(c.address))), QString::fromLatin1(c.key)) << c.address;
}

TEST(PeerLimitsTest, WrongAnswersOfAnAddressTakeItsPlacesAndGoOutADelayApart) {
  WrongAnswers answers(8, 3);
  const QString a = QStringLiteral("10.0.0.1");
  // The first after a quiet time is due a delay after its look, each next a delay after the one
  // before, however close together they were looked at.
  EXPECT_EQ(answers.take(a, 0, 1000), 1000);
  EXPECT_EQ(answers.take(a, 10, 1000), 2000);
  EXPECT_EQ(answers.take(a, 20, 1000), 3000);
  EXPECT_EQ(answers.freePlaces(a, 999), 0);
  EXPECT_EQ(answers.nextDue(a, 999), 1000);
  EXPECT_EQ(answers.freePlaces(QStringLiteral("10.0.0.2"), 999), 3) << "another address is not affected";
  // An answer frees its place when it is due, whoever still waits for it.
  EXPECT_EQ(answers.freePlaces(a, 1000), 1);
  EXPECT_EQ(answers.take(a, 1500, 1000), 4000);
  EXPECT_EQ(answers.freePlaces(a, 3999), 2);
  EXPECT_EQ(answers.nextDue(a, 3999), 4000);
  // All given: the address is forgotten, and the next is due a delay after its look.
  EXPECT_EQ(answers.nextDue(a, 4000), -1);
  EXPECT_EQ(answers.size(), 0);
  EXPECT_EQ(answers.take(a, 9000, 1000), 10000);
}

TEST(PeerLimitsTest, AFullTableOfWrongAnswersForgetsTheAddressWhoseLastIsDueFirst) {
  WrongAnswers answers(2, 3);
  answers.take(QStringLiteral("10.0.0.1"), 0, 1000);
  answers.take(QStringLiteral("10.0.0.2"), 0, 1000);
  answers.take(QStringLiteral("10.0.0.2"), 0, 1000);
  // A third address: the one whose answers are all due first gives way.
  answers.take(QStringLiteral("10.0.0.3"), 100, 1000);
  EXPECT_EQ(answers.size(), 2);
  EXPECT_EQ(answers.freePlaces(QStringLiteral("10.0.0.1"), 100), 3);
  EXPECT_EQ(answers.freePlaces(QStringLiteral("10.0.0.2"), 100), 1);
  // Addresses whose answers are all given go before any other.
  EXPECT_EQ(answers.take(QStringLiteral("10.0.0.4"), 1500, 1000), 2500);
  EXPECT_EQ(answers.freePlaces(QStringLiteral("10.0.0.2"), 1500), 2);
  EXPECT_EQ(answers.freePlaces(QStringLiteral("10.0.0.4"), 1500), 2);
}

TEST(PeerLimitsTest, TheFirstRefusalOfAPeriodIsWrittenTheOthersAreSummedUpOnce) {
  const QDateTime at(QDate(2026, 2, 3), QTime(9, 5, 7));
  RefusalSummaries refusals(60000, 2, QStringLiteral("*"), {QStringLiteral("connections")});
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
  // A key that is no address has room whatever the addresses took.
  EXPECT_TRUE(refusals.note(QStringLiteral("connections"), 60080, at));
  EXPECT_FALSE(refusals.note(QStringLiteral("connections"), 60090, at));
  due = refusals.takeAll();
  ASSERT_EQ(due.size(), 3);
  std::sort(due.begin(), due.end(), [](const auto& x, const auto& y) { return x.key < y.key; });
  EXPECT_EQ(due[0].key, QStringLiteral("*"));
  EXPECT_EQ(due[0].count, 1);
  EXPECT_EQ(due[1].key, QStringLiteral("a"));
  EXPECT_EQ(due[1].count, 1);
  EXPECT_EQ(due[2].key, QStringLiteral("connections"));
  EXPECT_EQ(due[2].count, 1);
  EXPECT_TRUE(refusals.isEmpty());
}

}  // namespace
}  // namespace zamo::http
