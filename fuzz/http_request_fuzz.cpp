// Reading a request of the HTTP servers: the end of the head, the parameter region, parameters,
// the Host check, the masked log copy, and the page text a request may end up in.
//
// Input: the bytes received, then NUL and a parameter name.
// Properties:
// - a head ends right behind an empty line, and no earlier: the head minus its last byte has no end;
// - the text has one character per byte; a request that is not bad has a parameter region that
//   is the text's beginning, holds no "http" and is followed by "http";
// - a parameter value is a piece of the region and holds neither "&" nor a blank;
// - the log copy keeps the lines of the text, and behind every "password=" or "hash=" stands
//   nothing or the mask;
// - page text holds no markup but its own "<br>", and no CR LF.
#include "fuzz_support.h"
#include "foundation/password_mask.h"
#include "shell/http/http_request.h"
#include "shell/http/web_page.h"

namespace {

using zamo::fuzz::check;
namespace http = zamo::http;

void checkMasked(const QString& text) {
  const QString masked = http::maskRequestForLog(text);
  check(masked.count(u'\n') == text.count(u'\n'), "the log copy keeps the lines", text);
  const QString mask = QString::fromLatin1(zamo::kPasswordMask);
  for (const QString& marker : {QStringLiteral("password="), QStringLiteral("hash=")}) {
    for (qsizetype at = masked.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0;
         at = masked.indexOf(marker, at + 1, Qt::CaseInsensitive)) {
      const QString behind = masked.mid(at + marker.size());
      const bool empty = behind.isEmpty() || QStringLiteral("& \r\n").contains(behind.at(0));
      check(empty || behind.startsWith(mask), "a secret is masked", text + QStringLiteral("\n->\n") + masked);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zamo::fuzz::ensureApplication();
  const QList<QByteArray> parts = zamo::fuzz::fields(data, size, 1);
  const QByteArray& received = parts.at(0);
  const QString name = QString::fromLatin1(parts.at(1));

  const qsizetype end = http::requestHeadEnd(received);
  QByteArray head = received;
  if (end >= 0) {
    check(end >= 2 && end <= received.size(), "the end lies inside what was received");
    check(received.at(end - 1) == '\n' &&
              (received.at(end - 2) == '\n' || (end >= 3 && received.at(end - 2) == '\r' && received.at(end - 3) == '\n')),
          "a head ends with an empty line");
    check(http::requestHeadEnd(received.left(end - 1)) == -1, "the first empty line ends the head");
    head = received.left(end);
  }

  const http::HttpRequest request = http::parseRequest(head);
  check(request.text.size() == head.size(), "one character per byte");
  if (request.bad) {
    check(request.parameterRegion.isEmpty(), "a bad request has no parameters");
  } else {
    const QString& region = request.parameterRegion;
    check(!region.isEmpty() && request.text.startsWith(region), "the region is the text's beginning");
    check(!region.contains(QStringLiteral("http"), Qt::CaseInsensitive), "the region holds no http");
    check(request.text.mid(region.size(), 4).compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0,
          "http follows the region");
    if (!name.isEmpty()) {
      const QString value = http::GetQueryParam(region, name);
      check(!value.contains(u'&') && !value.contains(u' '), "a value ends at & or blank", value);
      check(region.contains(value), "a value is a piece of the region", value);
    }
  }
  http::hostIsAllowed(request, {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
  checkMasked(request.text);

  const QString page = http::pageText(request.text);
  QString withoutBreaks = page;
  withoutBreaks.remove(QStringLiteral("<br>"));
  check(!withoutBreaks.contains(u'<') && !withoutBreaks.contains(u'>'), "page text holds no markup", page);
  check(!page.contains(QStringLiteral("\r\n")), "every CR LF became <br>", page);
  return 0;
}
