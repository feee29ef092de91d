#include "foundation/password_scrambler.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zamo {
namespace {

TEST(PasswordScrambler, StoredFormsOfTheBuiltInKey) {
  // Stored files hold these forms: the built-in key must never change.
  struct Case {
    const char* password;
    const char* stored;
  } cases[] = {
      {"Geheim!1", "#%#jqJ$zSK$"},
      // Twelve characters: the eleventh shifts by 1, the twelfth by the key's first character;
      // the blanks, outside the alphabet, stay in place.
      {"req pw 2024", "#%#AqS 6c %pM3"},
      {"Shop-Pass.9", "#%#vtQCP)u2hd8"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gsScramblePassword(QString::fromUtf8(c.password), false), QString::fromUtf8(c.stored)) << c.password;
    EXPECT_EQ(gsScramblePassword(QString::fromUtf8(c.stored), true), QString::fromUtf8(c.password)) << c.stored;
  }
  EXPECT_EQ(gsScramblePassword(QStringLiteral("#%#"), true), QString());
  EXPECT_EQ(gsScramblePassword(QStringLiteral("plain"), true), QStringLiteral("plain"));
}

TEST(PasswordScrambler, RoundTripsEveryText) {
  QString all;
  for (char16_t c = 0x20; c < 0x180; ++c) all += QChar(c);
  for (qsizetype length = 1; length <= 30; ++length) {
    const QString password = all.mid(length * 7 % all.size(), length);
    const QString stored = gsScramblePassword(password, false);
    EXPECT_EQ(stored.size(), password.size() + 3);
    EXPECT_EQ(gsScramblePassword(stored, true), password) << password.toStdString();
  }
  const QString twelve = QStringLiteral("AAAAAAAAAAAA");
  const QString stored = gsScramblePassword(twelve, false).mid(3);
  EXPECT_EQ(stored[10], QChar(u'.'));   // shift 1 from "A" wraps to the last character
  EXPECT_EQ(stored[11], stored[0]);     // the key starts again
}

TEST(PasswordScrambler, KeyFromTheEnvironment) {
  const QString builtIn = gsScramblePassword(QStringLiteral("secret"), false);
  ASSERT_EQ(setenv("ZAMO_SCRAMBLE_KEY", "abcdefghij", 1), 0);
  const QString other = gsScramblePassword(QStringLiteral("secret"), false);
  EXPECT_NE(other, builtIn);
  EXPECT_EQ(gsScramblePassword(other, true), QStringLiteral("secret"));
  ASSERT_EQ(setenv("ZAMO_SCRAMBLE_KEY", "too short", 1), 0);  // unusable: the built-in key holds
  EXPECT_EQ(gsScramblePassword(QStringLiteral("secret"), false), builtIn);
  unsetenv("ZAMO_SCRAMBLE_KEY");
}

}  // namespace
}  // namespace zamo
