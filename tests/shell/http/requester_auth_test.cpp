// How the HTTP requester authenticates a request, and which callers it lets through.
#include <gtest/gtest.h>

#include <QHostAddress>

#include "shell/http/caller_filter.h"
#include "shell/http/requester_auth.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

TEST(RequesterAuthTest, Md5IsTheStandardDigestOverWindows1252Bytes) {
  const struct {
    QString text;
    const char* digest;
  } cases[] = {
      {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
      {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
      {QStringLiteral("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Lengths where the padding needs a block of its own.
      {QString(56, u'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {QString(63, u'a'), "b06521f39153d618550606be297466d5"},
      // One byte per character: "ä" is 0xE4 and "€" 0x80, not their UTF-8 forms.
      {QStringLiteral("ä€"), "33be7d70fdd1a683ef437f6d4a6b37e8"},
  };
  for (const auto& c : cases) EXPECT_EQ(CalculateMD5(c.text), QString::fromLatin1(c.digest)) << c.text.size();
}

TEST(RequesterAuthTest, HashedTextRunsFromTheQuestionMarkToHash) {
  const struct {
    const char* request;
    const char* hashed;
    bool found;
  } cases[] = {
      {"GET /?function=GETLB&Artikelnummer=4711&hash=abc HTTP/1.1", "function=GETLB&Artikelnummer=4711", true},
      {"GET /?function=GETLB&HASH=abc HTTP/1.1", "function=GETLB", true},
      // Without "?" the text is hashed from its start.
      {"function=GETLB&hash=abc", "function=GETLB", true},
      // A hash placed first has no "&hash" behind the "?".
      {"GET /?hash=abc&function=GETLB HTTP/1.1", "", false},
  };
  for (const auto& c : cases) {
    bool found = false;
    EXPECT_EQ(hashedText(QString::fromLatin1(c.request), found), QString::fromLatin1(c.hashed)) << c.request;
    EXPECT_EQ(found, c.found) << c.request;
  }
}

TEST(RequesterAuthTest, UserAndHashModeAcceptOnlyTheRightCredentials) {
  const RequesterCredentials user{QStringLiteral("Shop"), QStringLiteral("Geheim")};
  const RequesterCredentials hash{QStringLiteral("md5hash"), QStringLiteral("geheim")};
  const QString digest = QStringLiteral("47d4ac1b2f8879ffbe03071737f4e4ab");
  const struct {
    const RequesterCredentials* credentials;
    QString request;
    bool accepted;
  } cases[] = {
      {&user, QStringLiteral("GET /?function=GETLB&user=SHOP&password=Geheim HTTP/1.1"), true},
      {&user, QStringLiteral("GET /?function=GETLB&user=Shop&password=geheim HTTP/1.1"), false},
      {&user, QStringLiteral("GET /?function=GETLB&user=Shop&password=Geheim2 HTTP/1.1"), false},
      {&user, QStringLiteral("GET /?function=GETLB&user=Sho&password=Geheim HTTP/1.1"), false},
      {&user, QStringLiteral("GET /?function=GETLB&password=Geheim HTTP/1.1"), false},
      {&hash, QStringLiteral("GET /?function=GETLB&Artikelnummer=4711&hash=") + digest + QStringLiteral(" HTTP/1.1"), true},
      {&hash, QStringLiteral("GET /?function=GETLB&Artikelnummer=4711&hash=") + digest.toUpper() + QStringLiteral(" HTTP/1.1"),
       true},
      // Another article number changes the hashed text.
      {&hash, QStringLiteral("GET /?function=GETLB&Artikelnummer=4712&hash=") + digest + QStringLiteral(" HTTP/1.1"), false},
      {&hash, QStringLiteral("GET /?hash=") + digest + QStringLiteral("&function=GETLB&Artikelnummer=4711 HTTP/1.1"), false},
      {&hash, QStringLiteral("GET /?function=GETLB&Artikelnummer=4711 HTTP/1.1"), false},
      // In hash mode the user name is no password.
      {&hash, QStringLiteral("GET /?function=GETLB&user=md5hash&password=geheim HTTP/1.1"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(authenticate(c.request, *c.credentials), c.accepted) << c.request.toStdString();
}

TEST(RequesterAuthTest, ConstantTimeComparisonTellsEveryDifference) {
  EXPECT_TRUE(equalInConstantTime(QStringLiteral("geheim"), QStringLiteral("geheim")));
  EXPECT_TRUE(equalInConstantTime(QString(), QString()));
  EXPECT_FALSE(equalInConstantTime(QStringLiteral("geheiM"), QStringLiteral("geheim")));
  EXPECT_FALSE(equalInConstantTime(QStringLiteral("geheim2"), QStringLiteral("geheim")));
  EXPECT_FALSE(equalInConstantTime(QStringLiteral("gehei"), QStringLiteral("geheim")));
  EXPECT_FALSE(equalInConstantTime(QString(), QStringLiteral("geheim")));
  // A given text that ends in NUL where the expected one ends is still longer.
  EXPECT_FALSE(equalInConstantTime(QStringLiteral("ab") + QChar(u'\0'), QStringLiteral("ab")));
}

TEST(CallerFilterTest, LetsThroughListedAddressesAndSubnets) {
  QStringList invalid;
  const CallerFilter filter =
      CallerFilter::parse(QStringLiteral(" 192.168.1.0/24, 10.0.0.7;fd00::/8  203.0.113.9"), invalid);
  EXPECT_TRUE(invalid.isEmpty()) << invalid.join(u' ').toStdString();
  const struct {
    const char* caller;
    bool allowed;
  } cases[] = {
      {"192.168.1.200", true},  {"192.168.2.1", false},     {"10.0.0.7", true},       {"10.0.0.8", false},
      {"fd12::1", true},        {"fe80::1", false},         {"203.0.113.9", true},    {"127.0.0.1", false},
      // An IPv4 caller on a dual-stack socket.
      {"::ffff:10.0.0.7", true}, {"::ffff:127.0.0.1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(filter.allows(QHostAddress(QString::fromLatin1(c.caller))), c.allowed) << c.caller;

  // No list: every caller.
  EXPECT_TRUE(CallerFilter::parse(QString(), invalid).allows(QHostAddress(QStringLiteral("198.51.100.1"))));
  // Entries that are neither address nor subnet are named, so that the caller can refuse the list.
  invalid.clear();
  const CallerFilter typo = CallerFilter::parse(QStringLiteral("10.0.0.1, shop.example.com, 10.0.0.0/33"), invalid);
  EXPECT_EQ(invalid, (QStringList{QStringLiteral("shop.example.com"), QStringLiteral("10.0.0.0/33")}));
  EXPECT_FALSE(typo.isEmpty());
}

}  // namespace
}  // namespace zamo::http
