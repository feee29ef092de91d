/*
 * Keeps a map from each port to its host names, and one installed sender, both shared by the whole
 * program, to recognise URLs that lead back to the program's own servers. A caller tests a URL
 * with isOwnRequesterPost or urlNamesOwnPort, then passes it to postToOwnRequester or logs the
 * text of ownPortRefusalLine. Nothing here takes a lock, so all calls belong on one thread.
 */
#include "shell/own_ports.h"

#include <QMap>
#include <QUrl>

#include "foundation/log.h"
#include "foundation/run_state.h"

namespace zamo {
namespace {

QMap<std::uint16_t, QStringList>& ports() {
  static QMap<std::uint16_t, QStringList> registered;
  return registered;
}

OwnPortPostSender& sender() {
  static OwnPortPostSender installed;
  return installed;
}

// The URL before its first "?", as XMLHTTPSend splits it.
QString postAddress(const QString& url) {
  const qsizetype question = url.indexOf(u'?');
  return question < 0 ? url : url.left(question);
}

// A host in one spelling: lower case, an IPv6 address without brackets.
QString normalHost(QString host) {
  // Registered names and URL hosts both pass through here, so "[::1]" and "::1" compare equal.
  host = host.trimmed().toLower();
  if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
  return host;
}

bool isLoopbackName(const QString& host) {
  if (host == QLatin1String("localhost") || host == QLatin1String("::1")) return true;
  // 127.0.0.0/8 written as four decimal parts.
  const QStringList parts = host.split(u'.');
  if (parts.size() != 4 || parts.first() != QLatin1String("127")) return false;
  for (const QString& part : parts) {
    bool number = false;
    const int value = part.toInt(&number);
    if (!number || value < 0 || value > 255) return false;
  }
  return true;
}

}  // namespace

void registerOwnPort(std::uint16_t port, const QStringList& hostNames) {
  QStringList names;
  for (const QString& name : hostNames) names.append(normalHost(name));
  ports().insert(port, names);
}

void unregisterOwnPort(std::uint16_t port) { ports().remove(port); }

bool urlNamesOwnPort(const QString& url) {
  const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme().toLower();
  int defaultPort = 0;
  if (scheme == QLatin1String("http")) {
    defaultPort = 80;
  } else if (scheme == QLatin1String("https")) {
    defaultPort = 443;
  } else {
    return false;
  }
  const int port = parsed.port(defaultPort);
  // Must come before the cast, which would turn 65536 into port 0.
  if (port <= 0 || port > 65535) return false;
  const auto found = ports().constFind(static_cast<std::uint16_t>(port));
  if (found == ports().constEnd()) return false;
  const QString host = normalHost(parsed.host());
  return isLoopbackName(host) || found->contains(host);
}

bool isOwnRequesterPost(const QString& url) {
  return postAddress(url).contains(QLatin1String("/function="), Qt::CaseInsensitive) && urlNamesOwnPort(url);
}

void setOwnPortPostSender(OwnPortPostSender installed) { sender() = std::move(installed); }

bool postToOwnRequester(const QString& url) {
  // Calling an empty std::function would throw.
  if (!sender()) return false;
  const QString address = postAddress(url);
  const QByteArray body = address.size() < url.size() ? url.mid(address.size() + 1).toUtf8() : QByteArray();
  if (!sender()(address, body)) return false;
  WriteLog(gsLogFile, QStringLiteral("POST Befehl auf internem ZAMO-Port OK"), true);
  return true;
}

QString ownPortRefusalLine(const QString& label, const QString& url) {
  const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
  const QString address = parsed.scheme() + QStringLiteral("://") + parsed.host(QUrl::FullyEncoded) + u':' +
                          QString::number(parsed.port(parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
  return QStringLiteral("FEHLER: ") + label + QStringLiteral(" nicht ausgeführt, die Adresse ist ein eigener Port von ZAMO: ") +
         address;
}

}  // namespace zamo
