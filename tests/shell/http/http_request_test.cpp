// Reading a request: the end of its head, the parameter region, parameters, Host and the masked
// log copy.
#include "shell/http/http_request.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace zamo::http {
namespace {

TEST(HttpRequestTest, TheHeadEndsAtTheFirstEmptyLine) {
  struct Case {
    const char* received;
    qsizetype end;  // -1: incomplete
  };
  const Case cases[] = {
      {"GET /?function=LOG HTTP/1.1\r\nHost: a\r\n\r\n", 40},
      {"GET /?function=LOG HTTP/1.0\n\n", 29},
      {"GET / HTTP/1.0\nHost: a\n\r\n", 25},
      // A body does not belong to the head.
      {"POST / HTTP/1.1\r\nHost: a\r\n\r\nfunction=LOG", 28},
      {"GET /?function=LOG HTTP/1.1\r\n", -1},
      {"GET /?function=LOG HTTP/1.1\r\nHost: a\r\n", -1},
      {"GET /?function=LOG", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(requestHeadEnd(QByteArray(c.received)), c.end) << c.received;
  }
}

TEST(HttpRequestTest, TheParameterRegionEndsBeforeTheFirstHttp) {
  struct Case {
    const char* head;
    bool bad;
    const char* region;
  };
  const Case cases[] = {
      {"GET /?function=GETLB&Artikelnummer=4711 HTTP/1.1\r\nHost: a\r\n\r\n", false,
       "GET /?function=GETLB&Artikelnummer=4711 "},
      // Method and path are not looked at.
      {"POST /any/path?function=LOG HTTP/1.1\r\n\r\n", false, "POST /any/path?function=LOG "},
      // An older protocol and a protocol name in lower case count the same.
      {"GET /?function=LOG http/1.0\r\n\r\n", false, "GET /?function=LOG "},
      // A value holding "http" ends the region there.
      {"GET /?Statement=SELECT%20'http://x'&function=SQL HTTP/1.1\r\n\r\n", false, "GET /?Statement=SELECT%20'"},
      {"no protocol at all\r\n\r\n", true, ""},
      {"HTTP/1.1 GET /\r\n\r\n", true, ""},
  };
  for (const Case& c : cases) {
    const HttpRequest request = parseRequest(QByteArray(c.head));
    EXPECT_EQ(request.bad, c.bad) << c.head;
    EXPECT_EQ(request.parameterRegion, QString::fromUtf8(c.region)) << c.head;
  }
  // The text is read byte by byte in Windows-1252.
  EXPECT_EQ(parseRequest(QByteArray("GET /?a=\x80\xE4 HTTP/1.1\r\n\r\n")).parameterRegion, QStringLiteral("GET /?a=€ä "));
}

TEST(HttpRequestTest, GetQueryParamTakesTheFirstNameFollowedByEquals) {
  struct Case {
    const char* text;
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"GET /?function=GETLB&Artikelnummer=4711 ", "function", "GETLB"},
      {"GET /?function=GETLB&Artikelnummer=4711 ", "FUNCTION", "GETLB"},
      {"GET /?function=GETLB&Artikelnummer=4711 ", "Artikelnummer", "4711"},
      {"GET /?function=GETLB&Artikelnummer=4711 ", "Menge", ""},
      // Inside a longer name, the first occurrence counts.
      {"GET /?myuser=x&user=y ", "user", "x"},
      // To the end of the text without "&" or blank.
      {"function=LOG", "function", "LOG"},
      {"GET /?function=", "function", ""},
      {"GET /?function= x", "function", ""},
      // Nothing is decoded.
      {"GET /?Statement=SELECT%20*+x ", "Statement", "SELECT%20*+x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetQueryParam(QString::fromUtf8(c.text), QString::fromUtf8(c.name)), QString::fromUtf8(c.value))
        << c.text << " / " << c.name;
  }
}

TEST(HttpRequestTest, TheLogCopyHidesPasswordsHashesAndAuthorization) {
  struct Case {
    const char* text;
    const char* logged;
  };
  const Case cases[] = {
      {"GET /?function=GETLB&user=shop&password=Geheim.7 HTTP/1.1\r\n",
       "GET /?function=GETLB&user=shop&password=******** HTTP/1.1\r\n"},
      {"GET /?function=GETLB&hash=0cc175b9c0f1b6a8&PASSWORD=x&mypassword=y",
       "GET /?function=GETLB&hash=********&PASSWORD=********&mypassword=********"},
      {"GET / HTTP/1.1\r\nAuthorization: Basic c2hvcDpnZWhlaW0=\r\nproxy-authorization: Digest x\r\nHost: a\r\n\r\n",
       "GET / HTTP/1.1\r\nAuthorization: ********\r\nproxy-authorization: ********\r\nHost: a\r\n\r\n"},
      // Also where a header line repeats a query, and an empty value stays empty.
      {"GET /?password= HTTP/1.1\r\nReferer: http://x/?password=abc&function=LOG\r\n",
       "GET /?password= HTTP/1.1\r\nReferer: http://x/?password=********&function=LOG\r\n"},
      {"GET /?function=LOG&Artikelnummer=4711 HTTP/1.1\r\n", "GET /?function=LOG&Artikelnummer=4711 HTTP/1.1\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(maskRequestForLog(QString::fromUtf8(c.text)), QString::fromUtf8(c.logged)) << c.text;
  }
}

TEST(HttpRequestTest, OnlyTheBoundNamesPassTheHostCheck) {
  const QStringList loopback{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
  const QStringList v6{QStringLiteral("::1"), QStringLiteral("localhost")};
  struct Case {
    const char* head;
    const QStringList& names;
    bool allowed;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8101\r\n\r\n", loopback, true},
      {"GET / HTTP/1.1\r\nhost: LOCALHOST\r\n\r\n", loopback, true},
      // A forwarded port does not matter.
      {"GET / HTTP/1.1\r\nHost: localhost:9000\r\n\r\n", loopback, true},
      // A name of another site that its DNS points at this address.
      {"GET / HTTP/1.1\r\nHost: attacker.example:8101\r\n\r\n", loopback, false},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1.attacker.example\r\n\r\n", loopback, false},
      {"GET / HTTP/1.1\r\nHost: [::1]:8101\r\n\r\n", loopback, false},
      {"GET / HTTP/1.1\r\nHost: [::1]:8101\r\n\r\n", v6, true},
      {"GET / HTTP/1.1\r\nHost: [0:0::1]\r\n\r\n", v6, true},
      {"GET / HTTP/1.1\r\nHost:\r\n\r\n", loopback, false},
      // No browser sends a request without Host.
      {"GET / HTTP/1.0\r\n\r\n", loopback, true},
      // Only a header line is a Host line.
      {"GET /?Host: 127.0.0.1 HTTP/1.1\r\nHost: attacker.example\r\n\r\n", loopback, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostIsAllowed(parseRequest(QByteArray(c.head)), c.names), c.allowed) << c.head;
  }
}

}  // namespace
}  // namespace zamo::http
