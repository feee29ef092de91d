/*
 * Decides whether a request's text carries the configured credentials. authenticate picks the mode
 * from the user name: hash mode cuts out the hashed text, recomputes the digest with the password
 * and compares it with the parameter hash, while user mode compares two parameters directly. Both
 * modes end in equalInConstantTime.
 */
#include "shell/http/requester_auth.h"

#include <QCryptographicHash>

#include "platform/text/win1252.h"
#include "shell/http/http_request.h"

namespace zamo::http {

bool isHashMode(const QString& user) { return user.compare(QLatin1String("MD5Hash"), Qt::CaseInsensitive) == 0; }

QString CalculateMD5(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text::toWin1252(text), QCryptographicHash::Md5).toHex());
}

QString hashedText(const QString& requestText, bool& found) {
  const qsizetype question = requestText.indexOf(u'?');
  const qsizetype from = question < 0 ? 0 : question + 1;
  const qsizetype hash = requestText.indexOf(QLatin1String("&hash"), from, Qt::CaseInsensitive);
  found = hash >= 0;
  return found ? requestText.mid(from, hash - from) : QString();
}

bool equalInConstantTime(const QString& given, const QString& expected) {
  // Every code unit of `expected` is looked at whatever `given` holds; a length difference is
  // folded into the same result.
  char16_t difference = given.size() == expected.size() ? 0 : 1;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    // A shorter given text reads as zeros past its end; the 1 already set for the length keeps the
    // result unequal.
    const char16_t theirs = i < given.size() ? given.at(i).unicode() : char16_t{0};
    difference |= static_cast<char16_t>(theirs ^ expected.at(i).unicode());
  }
  return difference == 0;
}

bool authenticate(const QString& requestText, const RequesterCredentials& credentials) {
  if (isHashMode(credentials.user)) {
    bool found = false;
    const QString hashed = hashedText(requestText, found);
    // Without "&hash" the digest is still computed, over an empty part, and found then refuses the
    // request whatever the comparison gives.
    const QString expected = CalculateMD5(hashed + QStringLiteral("&password=") + credentials.password);
    const bool matches = equalInConstantTime(GetQueryParam(requestText, QStringLiteral("hash")).toLower(), expected);
    return found && matches;
  }
  // Held in a variable because && directly between the two calls would skip the second after a
  // wrong user.
  const bool userMatches =
      equalInConstantTime(GetQueryParam(requestText, QStringLiteral("user")).toLower(), credentials.user.toLower());
  const bool passwordMatches = equalInConstantTime(GetQueryParam(requestText, QStringLiteral("password")), credentials.password);
  return userMatches && passwordMatches;
}

}  // namespace zamo::http
