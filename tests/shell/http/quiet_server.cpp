// A server of the HTTP server tests' requester profile in a process of its own, which no crowd
// reaches: a test times a page on it while a crowd keeps the server under test busy, and so learns
// what answering that page costs on the machine as busy as it is then, without what the server
// under test spends on the crowd (on the test's thread, a server there would wait for that too).
//
//   http_quiet_server <log folder>
//
// Listens on a port of 127.0.0.1 that the system picks and prints it as "port <n>"; answers PING
// with "PONG", PAGE with 64 KB and LEAF with 16 KB of "x", as the tests' own server does, and logs
// as it does. Lets its events run as the tests do (a pass, then 2 ms of sleep) until it is ended.
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <cstdio>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/http/http_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: http_quiet_server <log folder>\n");
    return 2;
  }
  zamo::gsLogFile = QDir(arguments.at(1)).filePath(QStringLiteral("ZAMO_QUIET.LOG"));
  zamo::cfg.ExtendedLogging = true;
  zamo::http::HttpServer server(
      {{QStringLiteral("ZAMO HTTP-Requester"), QStringLiteral("text/plain;charset=ISO-8859-1")}, false},
      [](const zamo::http::HttpRequest& request) {
        const QString function = zamo::http::GetQueryParam(request.parameterRegion, QStringLiteral("function"));
        zamo::http::HttpReply reply;
        if (function == QLatin1String("PING")) reply.body = QStringLiteral("PONG");
        if (function == QLatin1String("PAGE")) reply.body = QString(64 * 1024, u'x');
        if (function == QLatin1String("LEAF")) reply.body = QString(16 * 1024, u'x');
        return reply;
      });
  if (!server.start(0, QString())) return 1;
  std::printf("port %u\n", static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  while (true) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
}
