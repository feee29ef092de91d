/*
 * Turns a status, a body and a server's style into the bytes of a reply. replyBytes takes the
 * current UTC time, BuildResponseHeader puts the head together from statusText, httpDate and the
 * program version, and head and body then go through one conversion to Windows-1252. Nothing is
 * kept between calls.
 */
#include "shell/http/http_reply.h"

#include <QLocale>

#include "foundation/program_info.h"
#include "platform/text/win1252.h"

namespace zamo::http {

QString statusText(std::int16_t status) {
  switch (status) {
    // A handler may leave the status at 0, as clsHTTPRequester::handle does for a processed
    // request; it goes out as 200.
    case 0:
    case 200:
      return QStringLiteral(" 200 OK");
    case 400:
      return QStringLiteral(" 400 bad request");
    case 401:
      return QStringLiteral(" 401 unauthorized");
    case 403:
      return QStringLiteral(" 403 forbidden");
    case 405:
      return QStringLiteral(" 405 Method Not Allowed");
    case 408:
      return QStringLiteral(" 408 request timeout");
    case 429:
      return QStringLiteral(" 429 too many requests");
    case 431:
      return QStringLiteral(" 431 request header fields too large");
    default:
      return QStringLiteral(" 500 internal server error");
  }
}

QString httpDate(const QDateTime& moment) {
  // The English names of the standard, whatever the process locale says.
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  // The format prints no zone, so toUTC has to come before the fixed GMT: 10:00 at UTC+2 gives
  // 08:00:00 GMT.
  return english.toString(moment.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QStringLiteral(" GMT");
}

QString BuildResponseHeader(std::int16_t status, const ReplyStyle& style, const QDateTime& nowUtc) {
  const ProgramVersion version = programVersion();
  QString head = QStringLiteral("HTTP/1.1") + statusText(status) + u'\n';
  head += QStringLiteral("Date: ") + httpDate(nowUtc) + u'\n';
  head += QStringLiteral("Server: ") + style.serverName + u'/' + QString::number(version.major) + u'.' +
          QString::number(version.minor) + u'.' + QString::number(version.build) + u'\n';
  head += QStringLiteral("Connection: close\n");
  head += QStringLiteral("Content-Type: ") + style.contentType + u'\n';
  // Two LFs in a row now end the head, the mark at which isMomentaryRefusal splits off the body.
  head += u'\n';
  return head;
}

QByteArray replyBytes(std::int16_t status, const QString& body, const ReplyStyle& style) {
  return text::toWin1252(BuildResponseHeader(status, style, QDateTime::currentDateTimeUtc()) + body);
}

}  // namespace zamo::http
