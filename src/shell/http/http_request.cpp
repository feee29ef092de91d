#include "shell/http/http_request.h"

#include <QHostAddress>

#include "foundation/password_mask.h"
#include "platform/text/win1252.h"

namespace zamo::http {
namespace {

// Where a parameter value ends: at "&", a blank or the end of its line.
bool endsValue(QChar ch) { return ch == u'&' || ch == u' ' || ch == u'\r' || ch == u'\n'; }

// Replaces the value behind every "<suffix>=" (letter case ignored) with the mask.
QString maskParameter(QString text, const QString& suffix) {
  const QString marker = suffix + u'=';
  const QString mask = QString::fromLatin1(kPasswordMask);
  for (qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(marker, at, Qt::CaseInsensitive)) {
    const qsizetype from = at + marker.size();
    qsizetype to = from;
    while (to < text.size() && !endsValue(text.at(to))) ++to;
    if (to > from) {
      text.replace(from, to - from, mask);
      to = from + mask.size();
    }
    at = to;
  }
  return text;
}

// Replaces the value of every header line with one of the names (compared ignoring letter case).
QString maskHeaderLines(const QString& text, const QStringList& names) {
  QStringList lines = text.split(u'\n');
  const QString mask = QString::fromLatin1(kPasswordMask);
  for (QString& line : lines) {
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0) continue;
    const QString name = line.left(colon).trimmed();
    if (!names.contains(name, Qt::CaseInsensitive)) continue;
    const bool carriageReturn = line.endsWith(u'\r');
    line = line.left(colon + 1) + u' ' + mask + (carriageReturn ? QStringLiteral("\r") : QString());
  }
  return lines.join(u'\n');
}

// The value of the first header line with this name (ignoring letter case); the request line is
// never a header line.
bool headerValue(const QString& text, const QString& name, QString& value) {
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0) continue;
    if (line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
    value = line.mid(colon + 1).trimmed();
    return true;
  }
  return false;
}

// A host name or address in one spelling: lower case, IPv6 without brackets, an address in its
// canonical text.
QString normalHost(QString name) {
  name = name.trimmed().toLower();
  if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
  const QHostAddress address(name);
  return address.isNull() ? name : address.toString().toLower();
}

// The name part of a Host header value: without the port, and for a bracketed IPv6 address the
// part inside the brackets. An unbracketed value with several colons is taken whole.
QString hostName(const QString& value) {
  if (value.startsWith(u'[')) {
    const qsizetype close = value.indexOf(u']');
    return close < 0 ? value : value.mid(1, close - 1);
  }
  const qsizetype colon = value.indexOf(u':');
  if (colon >= 0 && value.indexOf(u':', colon + 1) < 0) return value.left(colon);
  return value;
}

}  // namespace

qsizetype requestHeadEnd(const QByteArray& received) {
  for (qsizetype at = received.indexOf('\n'); at >= 0; at = received.indexOf('\n', at + 1)) {
    if (at + 1 < received.size() && received.at(at + 1) == '\n') return at + 2;
    if (at + 2 < received.size() && received.at(at + 1) == '\r' && received.at(at + 2) == '\n') return at + 3;
  }
  return -1;
}

HttpRequest parseRequest(const QByteArray& head) {
  HttpRequest request;
  request.text = text::fromWin1252(head);
  const qsizetype http = request.text.indexOf(QStringLiteral("http"), 0, Qt::CaseInsensitive);
  request.bad = http <= 0;
  if (!request.bad) request.parameterRegion = request.text.left(http);
  request.hasHost = headerValue(request.text, QStringLiteral("Host"), request.host);
  return request;
}

QString GetQueryParam(const QString& text, const QString& name) {
  const qsizetype at = text.indexOf(name + u'=', 0, Qt::CaseInsensitive);
  if (at < 0) return QString();
  const qsizetype from = at + name.size() + 1;
  qsizetype to = from;
  while (to < text.size() && text.at(to) != u'&' && text.at(to) != u' ') ++to;
  return text.mid(from, to - from);
}

QString maskRequestForLog(const QString& text) {
  QString masked = maskParameter(text, QStringLiteral("password"));
  masked = maskParameter(masked, QStringLiteral("hash"));
  return maskHeaderLines(masked, {QStringLiteral("Authorization"), QStringLiteral("Proxy-Authorization")});
}

bool hostIsAllowed(const HttpRequest& request, const QStringList& allowedNames) {
  if (!request.hasHost) return true;
  const QString name = normalHost(hostName(request.host));
  if (name.isEmpty()) return false;
  for (const QString& allowed : allowedNames) {
    if (normalHost(allowed) == name) return true;
  }
  return false;
}

}  // namespace zamo::http
