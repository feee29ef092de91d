/*
 * Checks that a password verifies only against the hash, salt and iteration count it was stored
 * with. A known key fixes the algorithm, fresh hashes show that salts differ, and damaged records
 * must give false rather than an error.
 */
#include "platform/officeline/password_hash.h"

#include <gtest/gtest.h>

namespace zamo::ol {
namespace {

TEST(PasswordHashTest, MatchesThePublishedPbkdf2Sha256Vector) {
  // RFC 7914, section 11: P = "passwd", S = "salt", c = 1 (first 32 bytes of the key).
  const PasswordHash stored{QStringLiteral("55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"),
                            QStringLiteral("73616c74"), 1};
  EXPECT_TRUE(verifyPassword(QStringLiteral("passwd"), stored));
  EXPECT_FALSE(verifyPassword(QStringLiteral("Passwd"), stored));
  // Hash and salt are unchanged, but two rounds derive another key than one, so the stored count
  // takes part in the check.
  EXPECT_FALSE(verifyPassword(QStringLiteral("passwd"), PasswordHash{stored.hashHex, stored.saltHex, 2}));
}

TEST(PasswordHashTest, NewHashesVerifyAndCarryTheirOwnSalt) {
  const PasswordHash first = hashPassword(QStringLiteral("Grüße"), 500);
  const PasswordHash second = hashPassword(QStringLiteral("Grüße"), 500);
  EXPECT_EQ(first.iterations, 500);
  // Two hex digits stand for one byte: a 16-byte salt gives 32 digits and a 32-byte key gives 64.
  EXPECT_EQ(first.saltHex.size(), 32);
  EXPECT_EQ(first.hashHex.size(), 64);
  EXPECT_NE(first.saltHex, second.saltHex);
  // Password and count are equal, so only the salt can make the keys differ.
  EXPECT_NE(first.hashHex, second.hashHex);
  EXPECT_TRUE(verifyPassword(QStringLiteral("Grüße"), first));
  EXPECT_TRUE(verifyPassword(QStringLiteral("Grüße"), second));
  EXPECT_FALSE(verifyPassword(QStringLiteral("Gruesse"), first));
  EXPECT_FALSE(verifyPassword(QString(), first));
}

TEST(PasswordHashTest, DamagedStoredHashesNeverMatch) {
  const PasswordHash good = hashPassword(QStringLiteral("x"), 10);
  // In order: no hash, a hash one byte short (62 of 64 digits), two digits that are not hex, a
  // salt with a stray odd character, and zero iterations.
  const PasswordHash cases[] = {
      {QString(), good.saltHex, 10},
      {good.hashHex.left(62), good.saltHex, 10},
      {good.hashHex.left(62) + QStringLiteral("zz"), good.saltHex, 10},
      {good.hashHex, good.saltHex + QStringLiteral("q"), 10},
      {good.hashHex, good.saltHex, 0},
  };
  for (const PasswordHash& damaged : cases) {
    EXPECT_FALSE(verifyPassword(QStringLiteral("x"), damaged)) << damaged.hashHex.toStdString();
  }
}

}  // namespace
}  // namespace zamo::ol
