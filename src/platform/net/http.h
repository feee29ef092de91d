#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <utility>

#include "platform/values/error.h"

namespace zamo::net {

// One synchronous HTTP/1.1 exchange over libcurl, as the shop calls need it: a method, a URL, a
// few header lines, an optional body and credentials; the answer's status code, its reason phrase
// as the status line wrote it, and its body as bytes and as text.
//
// - Only http and https URLs are fetched, also behind a redirect (followed up to 10 times;
//   credentials go only to the host of the first URL). Any other scheme raises.
// - HTTP/1.1 is used always, so the answer has a status line with a reason phrase.
// - With a non-empty user, the credentials answer the server's authentication challenge (Basic,
//   Digest and the other schemes libcurl knows); without a user no credentials are sent. The
//   password may be empty.
// - TLS is verified (tls.h).
// - Characters of the URL outside printable ASCII are sent percent-encoded as UTF-8; the rest
//   of the URL is sent as given.

// Milliseconds, each above 0. Resolving the name and connecting share one limit, their sum.
// Sending and receiving share a low-speed limit: the transfer fails when fewer than one byte
// moved in the smaller of the two, rounded up to whole seconds.
struct HttpTimeouts {
  int resolveMs = 90000;
  int connectMs = 90000;
  int sendMs = 43200000;
  int receiveMs = 43200000;
};

struct HttpRequest {
  QByteArray method = "GET";  // "GET" or "POST"; only POST sends the body
  QString url;
  QString user;
  QString password;
  QList<QPair<QByteArray, QByteArray>> headers;  // sent as given, after libcurl's own
  QByteArray body;
  HttpTimeouts timeouts;
};

struct HttpResponse {
  int statusCode = 0;
  // The text behind the code in the last status line, without the line end ("OK", "Ok",
  // "Not Found"); empty when the server sent none.
  QString reasonPhrase;
  QByteArray contentType;  // the Content-Type header as sent; empty when none
  QByteArray body;         // as received (a chunked transfer joined; no content encoding is asked for)
  // The body decoded by the charset of the Content-Type header, UTF-8 when it names none
  // (charset.h).
  QString text() const;
};

// A transfer that failed: the number is the negated libcurl code, the description libcurl's
// detail. requestSent() tells whether the whole request went out and the server took it without
// complaint before the failure (it closed the connection in order or stayed silent until a
// limit ran out); a refused connection, a reset or a failed send leave it false.
class HttpTransferError : public Error {
 public:
  HttpTransferError(int number, QString description, bool requestSent)
      : Error(number, std::move(description)), m_requestSent(requestSent) {}
  bool requestSent() const { return m_requestSent; }

 private:
  bool m_requestSent;
};

// Sends the request and waits for the answer. An HTTP error status (404, 500, ...) is an answer,
// not a failure. Raises HttpTransferError when no answer came (name not found, connection
// refused, time-out, TLS failure, a scheme other than http or https, a malformed URL).
HttpResponse httpRequest(const HttpRequest& request);

}  // namespace zamo::net
