/*
 * Registers ports with their host names, judges a table of URLs against them, then removes the
 * ports and checks that a match is gone.
 */
#include "shell/own_ports.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace zamo {
namespace {

TEST(OwnPortsTest, AUrlNamesAnOwnPortOnlyOnAHostThatReachesThisMachine) {
  registerOwnPort(8080, {QStringLiteral("192.168.10.5"), QStringLiteral("Shopserver")});
  registerOwnPort(80, {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
  const struct {
    const char* url;
    bool own;
  } cases[] = {
      {"http://192.168.10.5:8080/?function=IMPORT", true},
      {"HTTP://SHOPSERVER:8080/x", true},
      {"http://localhost:8080", true},
      {"http://127.0.0.2:8080/", true},
      {"http://[::1]:8080/", true},
      {"http://127.0.0.1/?function=GETLB", true},  // port 80 of http
      {"http://192.168.10.6:8080/", false},
      {"http://shop.example.com/?function=IMPORT", false},
      {"http://192.168.10.5:8081/", false},
      {"https://localhost/", false},  // 443 is not ours
      {"ftp://localhost:8080/", false},
      {"kein URL", false},
  };
  for (const auto& c : cases) EXPECT_EQ(urlNamesOwnPort(QString::fromLatin1(c.url)), c.own) << c.url;
  // Registrations outlast the calls that make them, so both are taken back here; localhost:8080,
  // true in the table, must then be false.
  unregisterOwnPort(8080);
  unregisterOwnPort(80);
  EXPECT_FALSE(urlNamesOwnPort(QStringLiteral("http://localhost:8080/")));
}

}  // namespace
}  // namespace zamo
