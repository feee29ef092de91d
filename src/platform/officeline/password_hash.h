#pragma once

#include <QByteArray>
#include <QString>

namespace zamo::ol {

// A stored password: PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes over a random salt. Salt
// and hash are hex text, as the system database keeps them.
struct PasswordHash {
  QString hashHex;
  QString saltHex;
  int iterations = 0;
};

// The iteration count new passwords get unless a caller asks for another one.
inline constexpr int kDefaultPasswordIterations = 600000;

// A new hash with a fresh 16-byte salt from the system's random source. Iterations below 1 raise
// zamo::Error errors::kInvalidArgument.
PasswordHash hashPassword(const QString& password, int iterations = kDefaultPasswordIterations);

// Whether password matches the stored hash, compared in constant time. A stored hash that is not
// valid hex, or has no iterations, never matches.
bool verifyPassword(const QString& password, const PasswordHash& stored);

// The same amount of work as verifying one password, for a login whose user does not exist, so
// that the time a refused login takes tells nothing about which part was wrong.
void spendVerificationTime(int iterations = kDefaultPasswordIterations);

}  // namespace zamo::ol
