/*
 * Performs one blocking HTTP exchange with libcurl and turns its outcome into a response or an
 * exception. httpRequest() sets up a fresh handle; while the transfer runs, libcurl hands header
 * lines and body pieces to two callbacks that fill a shared Collector. Afterwards the status code
 * and content type are read from the handle, the reason phrase and body from the Collector. A
 * failed transfer is also judged by whether the request had gone out completely.
 */
#include "platform/net/http.h"

#include "platform/net/charset.h"
#include "platform/net/curl_easy.h"

#include <algorithm>

namespace zamo::net {
namespace {

using detail::CurlEasy;
using detail::CurlList;

// Collects the answer while libcurl runs. A new status line (after a redirect, a challenge or an
// interim 100) starts a new answer.
struct Collector {
  QString reasonPhrase;
  QByteArray body;
};

// libcurl calls this once per header line, with bytes that are not NUL-terminated, so the length
// must come from size and count. Returning any other number would end the transfer with a write
// error.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* collector = static_cast<Collector*>(user);
  const size_t length = size * count;
  const QByteArray line = QByteArray(data, static_cast<qsizetype>(length));
  if (line.startsWith("HTTP/")) {
    // "HTTP/1.1 200 OK": the reason phrase is everything behind the code's blank.
    QByteArray rest = line;
    while (rest.endsWith('\n') || rest.endsWith('\r')) rest.chop(1);
    const qsizetype firstBlank = rest.indexOf(' ');
    const qsizetype secondBlank = firstBlank < 0 ? -1 : rest.indexOf(' ', firstBlank + 1);
    // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, so the phrase starts at 13;
    // "HTTP/1.1 200" has no second blank and gives an empty phrase.
    collector->reasonPhrase = secondBlank < 0 ? QString() : QString::fromLatin1(rest.mid(secondBlank + 1));
    collector->body.clear();
  }
  return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* collector = static_cast<Collector*>(user);
  const size_t length = size * count;
  collector->body.append(data, static_cast<qsizetype>(length));
  return length;
}

// Printable ASCII stays as given (a "%" too, so pre-encoded URLs pass unchanged); every other
// character goes out percent-encoded as UTF-8.
QByteArray encodeUrl(const QString& url) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray out;
  for (const char byte : url.toUtf8()) {
    // The cast keeps bytes from 0x80 up positive, as the shift and table lookup below need: "ä" is
    // C3 A4 and goes out as %C3%A4.
    const auto b = static_cast<unsigned char>(byte);
    if (b > 0x20 && b < 0x7F) {
      out.append(byte);
    } else {
      out.append('%');
      out.append(kHex[b >> 4]);
      out.append(kHex[b & 0x0F]);
    }
  }
  return out;
}

// Rounds up, so 1500 ms become 2 s, and never gives 0, which would switch libcurl's low-speed
// check off.
long wholeSeconds(int milliseconds) { return std::max(1L, (static_cast<long>(milliseconds) + 999) / 1000); }

void applyTimeouts(CurlEasy& curl, const HttpTimeouts& timeouts) {
  curl.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.resolveMs) + static_cast<long>(timeouts.connectMs));
  curl.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl.set(CURLOPT_LOW_SPEED_TIME, wholeSeconds(std::min(timeouts.sendMs, timeouts.receiveMs)));
}

// Failures that come after the server took the whole request: it closed the connection in order
// without an answer, answered in a form libcurl refuses, or stayed silent until the limit.
bool failsAfterDelivery(CURLcode code) {
  return code == CURLE_GOT_NOTHING || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_PARTIAL_FILE ||
         code == CURLE_WEIRD_SERVER_REPLY;
}

bool wholeRequestSent(CurlEasy& curl, const HttpRequest& request, bool post) {
  long headerBytes = 0;
  curl_off_t bodyBytes = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_REQUEST_SIZE, &headerBytes);
  curl_easy_getinfo(curl.get(), CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
  // A GET counts as sent once header bytes went out; a POST also needs its upload count to equal
  // the body size, so 300 of 500 bytes give false.
  return headerBytes > 0 && (!post || bodyBytes == static_cast<curl_off_t>(request.body.size()));
}

}  // namespace

QString HttpResponse::text() const { return decodeCharset(body, charsetOf(contentType)); }

HttpResponse httpRequest(const HttpRequest& request) {
  const bool post = request.method == "POST";
  if (!post && request.method != "GET") {
    throw HttpTransferError(detail::curlErrorNumber(CURLE_UNSUPPORTED_PROTOCOL),
                            QStringLiteral("HTTP method %1 is not supported").arg(QString::fromLatin1(request.method)),
                            false);
  }
  // The handle keeps raw pointers to the collector and the header list, so both are declared
  // outside the try block and outlive the transfer.
  CurlEasy curl;
  Collector collector;
  CurlList headers;
  try {
    const QByteArray url = encodeUrl(request.url);
    curl.set(CURLOPT_URL, url.constData());
    curl.set(CURLOPT_PROTOCOLS_STR, "http,https");
    curl.set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.set(CURLOPT_FOLLOWLOCATION, 1L);
    curl.set(CURLOPT_MAXREDIRS, 10L);
    curl.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl.verifyTls();
    applyTimeouts(curl, request.timeouts);
    if (!request.user.isEmpty()) {
      curl.setText(CURLOPT_USERNAME, request.user);
      curl.setText(CURLOPT_PASSWORD, request.password);
      curl.set(CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
    }
    if (post) {
      curl.set(CURLOPT_POST, 1L);
      curl.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      // libcurl does not copy the body, so request.body must stay unchanged until perform()
      // returns. The explicit size above lets it hold NUL bytes.
      curl.set(CURLOPT_POSTFIELDS, request.body.constData());
    } else {
      curl.set(CURLOPT_HTTPGET, 1L);
    }
    // No "Expect: 100-continue" round trip before large bodies: the shops do not all know it.
    headers.append("Expect:");
    for (const auto& [name, value] : request.headers) headers.append(name + ": " + value);
    curl.set(CURLOPT_HTTPHEADER, headers.get());
    curl.set(CURLOPT_HEADERFUNCTION, &onHeader);
    curl.set(CURLOPT_HEADERDATA, &collector);
    curl.set(CURLOPT_WRITEFUNCTION, &onBody);
    curl.set(CURLOPT_WRITEDATA, &collector);
  } catch (const Error& e) {
    // Nothing has been sent during setup, so the error is raised again as the type callers expect,
    // with requestSent() false.
    throw HttpTransferError(e.number(), e.description(), false);
  }

  const CURLcode code = curl.perform();
  if (code != CURLE_OK) {
    const bool sent = failsAfterDelivery(code) && wholeRequestSent(curl, request, post);
    throw HttpTransferError(detail::curlErrorNumber(code), curl.describe(code), sent);
  }

  HttpResponse response;
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  response.statusCode = static_cast<int>(status);
  const char* contentType = nullptr;
  curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &contentType);
  // The pointer belongs to the handle and is null without such a header; the text is copied before
  // the handle goes.
  if (contentType != nullptr) response.contentType = contentType;
  response.reasonPhrase = collector.reasonPhrase;
  response.body = std::move(collector.body);
  return response;
}

}  // namespace zamo::net
