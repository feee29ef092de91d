#pragma once

#include <QString>

namespace zamo {

// Hides a password in a text that a log line or a mail is about to show: every occurrence of the
// password as written, and of its URL-encoded forms, becomes kPasswordMask. The encoded forms are
// the one of gsURLEncode (Windows-1252, a blank as "+") and the percent-encoding of its UTF-8 bytes
// that URL libraries write (a blank as "%20" or "+"); their hexadecimal digits match in either
// letter case. So do the forms an XML answer quoting the password shows: "&", "<" and ">" as
// entities, and in an attribute also '"'. The mask always has the same length, so it tells nothing about the password. An
// empty password, or an empty text, comes back unchanged.
QString maskPassword(const QString& text, const QString& password);

inline constexpr char kPasswordMask[] = "********";

}  // namespace zamo
