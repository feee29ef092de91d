#pragma once

#include <QString>

namespace zamo::http {

// How the HTTP requester tells an authorised request from any other. Every request authenticates
// on its whole request text, in one of two modes that the configured user name chooses:
// - user mode (any user name but "MD5Hash"): the parameter user must equal the user name,
//   letter case ignored, and the parameter password the password exactly;
// - hash mode (user name "MD5Hash", letter case ignored): the request carries the parameter hash,
//   the MD5 digest of the text between the request's first "?" (its start when there is none) and
//   the first "&hash" behind it, followed by "&password=" and the password; the digest's letter
//   case does not count. A request without "&hash" behind its "?" is refused.
// Nothing is decoded: parameters are read as http_request.h reads them. Every comparison takes the
// same time whatever position the first wrong character has, and the user name and the password
// are both compared also when the first of them is wrong.

// The credentials a started requester keeps (copied from HTTPRequesterUser and
// HTTPRequesterPassword at its start).
struct RequesterCredentials {
  QString user;
  QString password;
};

// Whether the user name selects hash mode.
bool isHashMode(const QString& user);

// The MD5 digest (RFC 1321) of the text, each character taken as one Windows-1252 byte (a
// character the code page cannot hold as "?"), as 32 lower-case hexadecimal digits.
QString CalculateMD5(const QString& text);

// The part of a request text that hash mode hashes: after the first "?" (from the start without
// one) up to, not including, the first "&hash" behind it (letter case ignored). Empty with
// `found` false when there is no "&hash" behind the "?".
QString hashedText(const QString& requestText, bool& found);

// Whether the request text authenticates against the credentials.
bool authenticate(const QString& requestText, const RequesterCredentials& credentials);

// Whether two texts are equal, comparing their UTF-16 code units in a time that depends on the
// length of `expected` only.
bool equalInConstantTime(const QString& given, const QString& expected);

}  // namespace zamo::http
