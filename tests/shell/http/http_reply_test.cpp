// The reply head and the bytes that go out.
#include "shell/http/http_reply.h"

#include <gtest/gtest.h>

#include "foundation/program_info.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

// Compares the reply's text and bytes with literals by calling the builders directly, with no
// server or socket. The two styles supply the Server name and the Content-Type; the head tests
// also pass a fixed moment, so the Date line can be compared exactly.
const ReplyStyle kRequester{QStringLiteral("ZAMO HTTP-Requester"), QStringLiteral("text/plain;charset=ISO-8859-1")};
const ReplyStyle kWeb{QStringLiteral("ZAMO HTTP-Service"), QStringLiteral("text/html;charset=ISO-8859-1")};

// Built from programVersion(), so the expected Server line follows a change of the program's
// version.
QString version() {
  const ProgramVersion v = programVersion();
  return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.build);
}

TEST(HttpReplyTest, TheHeadHasItsLinesInOrderEachEndedByLfAlone) {
  const QDateTime moment(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
  EXPECT_EQ(BuildResponseHeader(200, kRequester, moment),
            QStringLiteral("HTTP/1.1 200 OK\n"
                           "Date: Sun, 06 Nov 1994 08:49:37 GMT\n"
                           "Server: ZAMO HTTP-Requester/") +
                version() +
                QStringLiteral("\n"
                               "Connection: close\n"
                               "Content-Type: text/plain;charset=ISO-8859-1\n"
                               "\n"));
  // The web interface's head differs in its Server and Content-Type lines only; a local time is
  // given in GMT.
  const QDateTime local = QDateTime(QDate(2026, 2, 3), QTime(10, 5, 7), Qt::OffsetFromUTC, 3600);
  // Splitting at LF alone would leave a stray CR at the end of a line and fail the comparison. The
  // offset is 3600 seconds, so 10:05:07 becomes 09:05:07.
  const QStringList lines = BuildResponseHeader(405, kWeb, local).split(u'\n');
  EXPECT_EQ(lines.at(0), QStringLiteral("HTTP/1.1 405 Method Not Allowed"));
  EXPECT_EQ(lines.at(1), QStringLiteral("Date: Tue, 03 Feb 2026 09:05:07 GMT"));
  EXPECT_EQ(lines.at(2), QStringLiteral("Server: ZAMO HTTP-Service/") + version());
  EXPECT_EQ(lines.at(4), QStringLiteral("Content-Type: text/html;charset=ISO-8859-1"));
}

TEST(HttpReplyTest, EachStatusHasItsText) {
  // The leading blank belongs to the text, which follows "HTTP/1.1" directly. Status 0 counts as
  // 200; 404 and -1 get the text of 500.
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, " 200 OK"},
      {200, " 200 OK"},
      {400, " 400 bad request"},
      {401, " 401 unauthorized"},
      {403, " 403 forbidden"},
      {405, " 405 Method Not Allowed"},
      {408, " 408 request timeout"},
      {429, " 429 too many requests"},
      {431, " 431 request header fields too large"},
      {404, " 500 internal server error"},
      {-1, " 500 internal server error"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(statusText(status), QString::fromUtf8(text)) << status;
}

TEST(HttpReplyTest, TheBodyGoesOutUnchangedInWindows1252) {
  const QByteArray bytes = replyBytes(200, QStringLiteral("\r\nZeile 1 für 5 €\r\nZeile 2 Ω"), kRequester);
  // The first LF pair ends the head, so the CR LF that opens the body stays part of it.
  const qsizetype body = bytes.indexOf("\n\n") + 2;
  // ü and € become one byte each; Ω has no Windows-1252 code and becomes "?".
  EXPECT_EQ(bytes.mid(body), QByteArray("\r\nZeile 1 f\xFCr 5 \x80\r\nZeile 2 ?"));
  EXPECT_TRUE(bytes.startsWith("HTTP/1.1 200 OK\nDate: ")) << bytes.constData();
}

}  // namespace
}  // namespace zamo::http
