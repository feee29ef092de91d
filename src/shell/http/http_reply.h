#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zamo::http {

// The reply side of the two HTTP servers: the reply head and the bytes that go out. A reply is the
// head directly followed by the body, as 8-bit text in Windows-1252 (which the head announces as
// ISO-8859-1), and ends where the server closes the connection: there is no Content-Length.

// What one server writes into its replies.
struct ReplyStyle {
  QString serverName;   // "ZAMO HTTP-Requester" or "ZAMO HTTP-Service": the Server line
  QString contentType;  // "text/plain;charset=ISO-8859-1" or "text/html;charset=ISO-8859-1"
};

// The status line's text after "HTTP/1.1" for a status number: " 200 OK" for 200 and 0,
// " 400 bad request", " 401 unauthorized", " 403 forbidden" (a foreign Host, a caller outside
// the caller filter), " 405 Method Not Allowed", " 408 request timeout" (no complete head in
// time), " 429 too many requests" (a handler's status; the servers refuse no request with it),
// " 431 request header fields too large" (a head over the size limit), and " 500 internal server
// error" for any other number.
QString statusText(std::int16_t status);

// The reply head, each line ended by LF alone: the status line, the Date line (IMF-fixdate, GMT),
// "Server: " + serverName + "/" + the program's version as major.minor.build, "Connection: close",
// "Content-Type: " + contentType, and the empty line. `nowUtc` is the moment the Date line gives.
QString BuildResponseHeader(std::int16_t status, const ReplyStyle& style, const QDateTime& nowUtc);

// The Date header field's form of a moment: "Sun, 06 Nov 1994 08:49:37 GMT".
QString httpDate(const QDateTime& moment);

// The whole reply as it goes out: the head for the current time and the body, unchanged (a CR LF
// inside the body stays), in Windows-1252; a character the code page cannot hold becomes "?".
QByteArray replyBytes(std::int16_t status, const QString& body, const ReplyStyle& style);

}  // namespace zamo::http
