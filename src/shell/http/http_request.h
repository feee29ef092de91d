#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zamo::http {

// The request side of the two HTTP servers (the HTTP requester and the web interface): finding the
// end of a request head in the bytes received so far, reading the head as text, the parameters and
// the Host header, and the copy of a request that may go into the log. Pure functions over text:
// nothing here touches a socket, raises or logs.
//
// A request's parameters are not parsed as a URL: the parameter region is the request text before
// its first "http" (letter case ignored), so method and path are never looked at and "GET /?a=1 "
// and "POST /x?a=1 " give the same parameters. Nothing is decoded: percent escapes and "+" stay.

// The position just behind the empty line that ends the head in `received` (the head is
// received.left(position)), or -1 while the head is incomplete. A line ends with LF or CR LF;
// the empty line may be written either way ("\r\n\r\n", "\n\n" and "\n\r\n" all end a head).
qsizetype requestHeadEnd(const QByteArray& received);

// One request as the servers read it.
struct HttpRequest {
  // The head as text, one character per byte in Windows-1252, header lines included.
  QString text;
  // The text before the first "http"; empty when the request is bad.
  QString parameterRegion;
  // No "http" in the text, or "http" as its very first characters: answered with status 400.
  bool bad = true;
  // The value of the Host header line, trimmed; hasHost is false when the head has no such line.
  QString host;
  bool hasHost = false;
};

// Reads a complete head (the bytes up to requestHeadEnd). Never fails: a head without "http" is
// a request with bad set.
HttpRequest parseRequest(const QByteArray& head);

// The value of one parameter in a parameter region: the first occurrence of the name directly
// followed by "=", letter case ignored, wherever it stands, also inside a longer name (user finds
// "myuser=x"); the value runs from behind the "=" up to, not including, the first "&" or blank, or
// to the end of the text. The empty text when the name does not occur, and for "name=" at the end
// of the text or before a blank.
QString GetQueryParam(const QString& text, const QString& name);

// The request text as a log line may show it: the value of every parameter whose name ends in
// "password" or "hash" (letter case ignored; "password=", "mypassword=", "hash=" alike, wherever
// they stand, also in a Referer line) and the value of every Authorization and
// Proxy-Authorization header line are replaced by the fixed mask of foundation/password_mask.h, so
// neither secrets nor their length reach the log. An empty value stays empty.
QString maskRequestForLog(const QString& text);

// Whether a Host header names the address a server is bound to. `allowedNames` are the names the
// server answers to, in lower case (the bound address as text, and the names that lead to it; see
// HttpServer); an IPv6 address may stand with or without its brackets. The port behind the name,
// if any, is not compared: a forwarded port reaches the server under another number. A browser
// always sends Host, so a request without one (hasHost false) is never a page of a foreign site
// rebound to this address and is allowed.
bool hostIsAllowed(const HttpRequest& request, const QStringList& allowedNames);

}  // namespace zamo::http
