#include "platform/officeline/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Hashing and verifying both depend on this encoding, digest and key length; changing one of them
// makes existing hashes stop matching.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
  const QByteArray secret = password.toUtf8();
  QByteArray key(kHashBytes, '\0');
  const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                   reinterpret_cast<const unsigned char*>(salt.constData()),
                                   static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                                   reinterpret_cast<unsigned char*>(key.data()));
  if (ok != 1) raise(errors::kInvalidArgument, QStringLiteral("Kennwort-Hash konnte nicht gebildet werden"));
  return key;
}

}  // namespace

PasswordHash hashPassword(const QString& password, int iterations) {
  if (iterations < 1) raise(errors::kInvalidArgument, QStringLiteral("Ungültige Iterationszahl: %1").arg(iterations));
  QByteArray salt(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
    raise(errors::kInvalidArgument, QStringLiteral("Keine Zufallsdaten für das Salz verfügbar"));
  }
  return PasswordHash{QString::fromLatin1(derive(password, salt, iterations).toHex()),
                      QString::fromLatin1(salt.toHex()), iterations};
}

bool verifyPassword(const QString& password, const PasswordHash& stored) {
  // Refused here because the derivation needs at least one iteration; a damaged record gives
  // false, not an error.
  if (stored.iterations < 1) return false;
  const QByteArray expected = QByteArray::fromHex(stored.hashHex.toLatin1());
  const QByteArray salt = QByteArray::fromHex(stored.saltHex.toLatin1());
  // fromHex skips what is not hex; a stored text that does not round-trip is damaged.
  if (expected.size() != kHashBytes || QString::fromLatin1(expected.toHex()) != stored.hashHex.toLower() ||
      QString::fromLatin1(salt.toHex()) != stored.saltHex.toLower()) {
    return false;
  }
  // Uses the record's own count, so hashes made with a count other than the default still verify.
  const QByteArray actual = derive(password, salt, stored.iterations);
  return CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
}

// Costs the same as a real check only if iterations equals the count stored for real users; values
// below 1 are raised to 1.
void spendVerificationTime(int iterations) {
  derive(QStringLiteral("-"), QByteArray(kSaltBytes, '\x5a'), iterations < 1 ? 1 : iterations);
}

}  // namespace zamo::ol
