// The connection handling of the HTTP servers, with real clients off the server's thread: curl
// processes and raw socket clients on threads of their own.
#include "shell/http/http_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/values/error.h"
#include "support/foundation_fixture.h"
#include "support/http_client.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

using test::CurlResult;
using test::RawExchange;
using test::RawHttpClient;
using test::runCurl;

constexpr qsizetype kBigBody = 3 * 1024 * 1024;
constexpr int kHoldMs = 1500;

// A server with the requester's profile (its lines go to the log) and a handler that answers by
// the parameter function: PING "PONG", FAIL an error text, RAISE raises, SLOW lets events run for
// 1.5 s as a run does, DENY a 401 held back for kHoldMs, BIG 3 MB of "x". The handler records "NAME>" when it starts and "<NAME"
// when it ends.
class HttpServerTest : public test::FoundationTest {
 protected:
  HttpServerTest() {
    gsLogFile = path(QStringLiteral("ZAMO_TEST.LOG"));
    cfg.ExtendedLogging = true;
  }

  void SetUp() override {
    ASSERT_TRUE(server.start(0, QString())) << logText().toStdString();
    port = server.port();
  }

  HttpReply answer(const HttpRequest& request) {
    const QString function = GetQueryParam(request.parameterRegion, QStringLiteral("function"));
    regions.append(request.parameterRegion);
    calls.append(function + u'>');
    HttpReply reply;
    if (function == QLatin1String("PING")) reply.body = QStringLiteral("PONG");
    if (function == QLatin1String("FAIL")) reply.body = QStringLiteral("ERROR: kaputt");
    if (function == QLatin1String("RAISE")) throw Error(5, QStringLiteral("Kaputt"));
    if (function == QLatin1String("SLOW")) {
      QElapsedTimer running;
      running.start();
      while (running.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      reply.body = QStringLiteral("SLOW done");
    }
    if (function == QLatin1String("DENY")) reply = {401, QStringLiteral("ERROR: denied"), {}, kHoldMs};
    if (function == QLatin1String("BIG")) reply.body = QString(kBigBody, u'x');
    if (function == QLatin1String("SMALLER")) reply.body = QString(kBigBody / 8, u'x');
    calls.append(u'<' + function);
    return reply;
  }

  QString url(const QString& query) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(query); }

  static QByteArray request(const QByteArray& query) {
    return "GET /" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  }

  // The log as it is on disk; the extended log repeats its lines.
  QString logText() const { return text::fromWin1252(test::readBytes(gsLogFile)); }
  QString extendedLogText() const { return text::fromWin1252(test::readBytes(extendedLogFileName(gsLogFile))); }

  HttpServer server{{{QStringLiteral("ZAMO HTTP-Requester"), QStringLiteral("text/plain;charset=ISO-8859-1")}, false},
                    [this](const HttpRequest& request) { return answer(request); }};
  quint16 port = 0;
  QStringList calls;
  QStringList regions;
};

TEST_F(HttpServerTest, CurlGetsTheHandlersReplyAndBothAreLogged) {
  struct Case {
    const char* query;
    const char* statusLine;
    const char* body;
  };
  const Case cases[] = {
      {"?function=PING&x=1", "HTTP/1.1 200 OK", "PONG"},
      {"?function=FAIL", "HTTP/1.1 405 Method Not Allowed", "ERROR: kaputt"},
      {"?function=RAISE", "HTTP/1.1 405 Method Not Allowed", "ERROR: ZAMO HTTP-Requester - Unknown Error: 5/Kaputt"},
  };
  for (const Case& c : cases) {
    const CurlResult result = runCurl({QStringLiteral("-i"), url(QString::fromUtf8(c.query))});
    ASSERT_EQ(result.exitCode, 0) << c.query << result.err.constData();
    const QList<QByteArray> lines = result.out.split('\n');
    EXPECT_EQ(lines.value(0), QByteArray(c.statusLine)) << c.query;
    EXPECT_TRUE(result.out.contains("\nConnection: close\nContent-Type: text/plain;charset=ISO-8859-1\n\n"))
        << result.out.constData();
    EXPECT_EQ(test::replyBody(result.out), QByteArray(c.body)) << c.query;
  }
  EXPECT_EQ(regions.value(0), QStringLiteral("GET /?function=PING&x=1 "));
  const QString log = logText();
  // The request head stays on the log line: its line breaks are written as "?".
  EXPECT_TRUE(log.contains(QStringLiteral("ZAMO HTTP-Requester, Request from localhost(127.0.0.1): GET /?function=PING&x=1 HTTP/1.1?")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("ZAMO HTTP-Requester, Response sent: 'PONG'"))) << log.toStdString();
}

TEST_F(HttpServerTest, ARequestThatArrivesInPiecesIsAnsweredOnceItsHeadIsComplete) {
  RawHttpClient client(port, {"GET /?funct", "ion=PING HTTP/1.1\r\nHo", "st: 127.0.0.1\r\n", "\r\n"}, 300);
  const RawExchange& result = client.wait();
  ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
  EXPECT_TRUE(result.received.startsWith("HTTP/1.1 200 OK\n")) << result.received.constData();
  EXPECT_EQ(test::replyBody(result.received), QByteArray("PONG"));
  EXPECT_EQ(calls, (QStringList{QStringLiteral("PING>"), QStringLiteral("<PING")}));
}

TEST_F(HttpServerTest, IdleAndDrippingClientsAreClosedAfterTheLimitWhileOthersAreServed) {
  server.setLimits({16 * 1024, 2000, 10000, 3000});
  SetUp();  // the limits hold for connections accepted from now on
  RawHttpClient idle(port, {});
  RawHttpClient dripping(port, {"G", "E", "T", " ", "/", "?", "f", "u", "n", "c", "t"}, 300);
  const CurlResult served = runCurl({url(QStringLiteral("?function=PING"))});
  EXPECT_EQ(served.exitCode, 0) << served.err.constData();
  EXPECT_EQ(served.out, QByteArray("PONG"));
  EXPECT_FALSE(idle.finished()) << "the idle client was closed before the second one was served";

  for (RawHttpClient* client : {&idle, &dripping}) {
    const RawExchange& result = client->wait();
    ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
    EXPECT_TRUE(result.received.startsWith("HTTP/1.1 408 request timeout\n")) << result.received.constData();
    EXPECT_EQ(test::replyBody(result.received), QByteArray("ERROR: ZAMO HTTP-Requester - Request Timeout"));
    EXPECT_GE(result.closedAfterMs, 1900);
    EXPECT_LT(result.closedAfterMs, 6000);
  }
  EXPECT_EQ(calls, (QStringList{QStringLiteral("PING>"), QStringLiteral("<PING")}));
  // Both come from one address: the first gets its line, the second is counted and summed up
  // once the period is over.
  EXPECT_EQ(logText().count(QStringLiteral(": no complete request head within 2 s, connection closed")), 1)
      << logText().toStdString();
  const QString summary = QStringLiteral("ZAMO HTTP-Requester, Request from localhost(127.0.0.1): 1 more request refused since ");
  EXPECT_TRUE(test::pumpUntil([&] { return logText().contains(summary); }, 10000)) << logText().toStdString();
  EXPECT_FALSE(logText().contains(QStringLiteral("Response sent: 'ERROR"))) << logText().toStdString();
}

TEST_F(HttpServerTest, AHeadOverSixteenKibIsRefusedAndTheServerGoesOn) {
  const QByteArray start = "GET /?function=PING HTTP/1.1\r\nX-Filler: ";
  const QByteArray end = "\r\n\r\n";
  const auto headOf = [&](qsizetype size) { return start + QByteArray(size - start.size() - end.size(), 'a') + end; };

  RawHttpClient atLimit(port, {headOf(16 * 1024)});
  EXPECT_TRUE(atLimit.wait().received.startsWith("HTTP/1.1 200 OK\n")) << atLimit.wait().received.left(200).constData();

  // One byte more, and an endless line without any line break.
  RawHttpClient over(port, {headOf(16 * 1024 + 1)});
  RawHttpClient endless(port, {QByteArray("GET /?function=PING") + QByteArray(40000, 'b')});
  for (RawHttpClient* client : {&over, &endless}) {
    const RawExchange& result = client->wait();
    ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
    EXPECT_TRUE(result.received.startsWith("HTTP/1.1 431 request header fields too large\n"))
        << result.received.left(200).constData();
    EXPECT_EQ(test::replyBody(result.received), QByteArray("ERROR: ZAMO HTTP-Requester - Request Header Too Large"));
    EXPECT_LT(result.closedAfterMs, 5000) << "refused without waiting for the time limit";
  }
  const CurlResult big = runCurl({QStringLiteral("-i"), QStringLiteral("-H"),
                                  QStringLiteral("X-Filler: ") + QString(20000, u'c'), url(QStringLiteral("?function=PING"))});
  EXPECT_TRUE(big.out.startsWith("HTTP/1.1 431 ")) << big.out.left(200).constData() << big.err.constData();

  EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}).out, QByteArray("PONG"));
  EXPECT_EQ(calls.count(QStringLiteral("PING>")), 2);
  EXPECT_TRUE(logText().contains(QStringLiteral(": request head over 16384 bytes refused")));
}

TEST_F(HttpServerTest, BadRequestsAndForeignHostsNeverReachTheHandler) {
  RawHttpClient bad(port, {"hello server\r\n\r\n"});
  EXPECT_EQ(bad.wait().received.split('\n').value(0), QByteArray("HTTP/1.1 400 bad request"));
  EXPECT_EQ(test::replyBody(bad.wait().received), QByteArray("ERROR: ZAMO HTTP-Requester - Bad Request"));

  const CurlResult rebound = runCurl(
      {QStringLiteral("-i"), QStringLiteral("-H"), QStringLiteral("Host: attacker.example"), url(QStringLiteral("?function=PING"))});
  EXPECT_TRUE(rebound.out.startsWith("HTTP/1.1 403 forbidden\n")) << rebound.out.constData();
  EXPECT_EQ(test::replyBody(rebound.out), QByteArray("ERROR: ZAMO HTTP-Requester - Host not allowed"));

  const CurlResult local = runCurl({QStringLiteral("http://localhost:%1/?function=PING").arg(port)});
  EXPECT_EQ(local.out, QByteArray("PONG")) << local.err.constData();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("PING>"), QStringLiteral("<PING")}));
}

TEST_F(HttpServerTest, APortThatCannotBeTakenIsAnErrorAndTheServerDoesNotRun) {
  EXPECT_EQ(server.allowedHosts(), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}));
  server.stop();
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  struct Case {
    std::int32_t port;
    QString bind;
    QString line;
  };
  const Case cases[] = {
      {holder.serverPort(), QString(),
       QStringLiteral("FEHLER: ZAMO HTTP-Requester kann nicht starten an 127.0.0.1, Port:%1 - ").arg(holder.serverPort())},
      {0, QStringLiteral("no-such-host.invalid"),
       QStringLiteral("FEHLER: ZAMO HTTP-Requester kann nicht starten an no-such-host.invalid, Port:0 - Adresse nicht gefunden")},
      {70000, QString(), QStringLiteral("FEHLER: ZAMO HTTP-Requester kann nicht starten an 127.0.0.1, Port:70000 - ungültiger Port")},
  };
  for (const Case& c : cases) {
    QFile::remove(gsLogFile);
    gnErrorCount = 0;
    EXPECT_FALSE(server.start(c.port, c.bind)) << c.line.toStdString();
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(server.port(), 0);
    const QString log = logText();
    EXPECT_TRUE(log.contains(c.line)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("gestartet"))) << log.toStdString();
    EXPECT_EQ(gnErrorCount, 1);
  }
}

TEST_F(HttpServerTest, PasswordsHashesAndAuthorizationNeverReachTheLog) {
  const CurlResult result =
      runCurl({QStringLiteral("-H"), QStringLiteral("Authorization: Basic U2VjcmV0LVRva2Vu"),
               url(QStringLiteral("?function=PING&user=shop&password=Geheim-42&hash=0CC175B9C0F1B6A8"))});
  ASSERT_EQ(result.out, QByteArray("PONG")) << result.err.constData();
  const QString log = logText() + extendedLogText();
  EXPECT_TRUE(log.contains(QStringLiteral("&user=shop&password=********&hash=******** HTTP/1.1"))) << log.toStdString();
  for (const char* secret : {"Geheim-42", "0CC175B9C0F1B6A8", "U2VjcmV0LVRva2Vu"}) {
    EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
  }
}

TEST_F(HttpServerTest, ARequestThatArrivesWhileOneIsAnsweredWaitsItsTurn) {
  // The first client leaves before its slow reply; the second asks while the first is answered.
  RawHttpClient leaving(port, {request("?function=SLOW")}, 0, 300, false);
  RawHttpClient waiting(port, {"", request("?function=PING")}, 500);
  const RawExchange& result = waiting.wait();
  ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
  EXPECT_EQ(test::replyBody(result.received), QByteArray("PONG"));
  EXPECT_GE(result.closedAfterMs, 1000) << "answered inside the slow request";
  EXPECT_EQ(calls, (QStringList{QStringLiteral("SLOW>"), QStringLiteral("<SLOW"), QStringLiteral("PING>"),
                                QStringLiteral("<PING")}));
  EXPECT_FALSE(server.isBusy());
  EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}).out, QByteArray("PONG"));
}

TEST_F(HttpServerTest, AHeldReplyHoldsUpNoOtherRequest) {
  RawHttpClient denied(port, {request("?function=DENY")});
  // This one leaves before its reply is due: the server must not write to it.
  RawHttpClient leaving(port, {request("?function=DENY")}, 0, 300, false);
  ASSERT_TRUE(test::pumpUntil([this] { return calls.count(QStringLiteral("<DENY")) == 2; }, 10000));
  EXPECT_FALSE(server.isBusy());
  EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}).out, QByteArray("PONG"));
  EXPECT_FALSE(denied.finished()) << "the held reply went out before the next request was answered";

  const RawExchange& result = denied.wait();
  ASSERT_TRUE(result.closedByServer) << result.error.toStdString();
  EXPECT_TRUE(result.received.startsWith("HTTP/1.1 401 ")) << result.received.constData();
  EXPECT_EQ(test::replyBody(result.received), QByteArray("ERROR: denied"));
  EXPECT_GE(result.closedAfterMs, kHoldMs);
  leaving.wait();
  EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}).out, QByteArray("PONG"));
  EXPECT_EQ(logText().count(QStringLiteral("Response sent: 'ERROR: denied'")), 1) << logText().toStdString();
}

TEST_F(HttpServerTest, ASlowReaderGetsTheWholeReplyAndAStalledOneIsCutOff) {
  server.setLimits({16 * 1024, 10000, 1000});
  SetUp();
  // About three seconds at 1 MB/s: the one-second limit restarts with every progress.
  const CurlResult slow = runCurl({QStringLiteral("--limit-rate"), QStringLiteral("1M"), url(QStringLiteral("?function=BIG"))});
  EXPECT_EQ(slow.exitCode, 0) << slow.err.constData();
  EXPECT_EQ(slow.out.size(), kBigBody);
  EXPECT_EQ(slow.out.count('x'), kBigBody);

  // A client that stops reading holds its connection open far longer than the limit. The larger
  // reply stalls in the server's buffer, the smaller one, written out whole, in the system's.
  const QString cutOff = QStringLiteral("Response to localhost(127.0.0.1) not sent completely within 1 s");
  for (const QByteArray& function : {QByteArray("BIG"), QByteArray("SMALLER")}) {
    const qsizetype cutsBefore = logText().count(cutOff);
    RawHttpClient stalled(port, {request("?function=" + function)}, 0, 60000, false);
    ASSERT_TRUE(test::pumpUntil([&] { return logText().count(cutOff) > cutsBefore; }, 30000))
        << function.constData() << logText().right(300).toStdString();
    EXPECT_FALSE(stalled.finished());
    EXPECT_EQ(runCurl({url(QStringLiteral("?function=PING"))}).out, QByteArray("PONG"));
  }
}

}  // namespace
}  // namespace zamo::http
