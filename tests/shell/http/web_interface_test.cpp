// The web interface's pages, asked for by curl.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "crowd.h"
#include "socket_table.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/service_restart.h"
#include "shell/shell_hooks.h"
#include "support/qt_printers.h"
#include "web_interface_fixture.h"

namespace zamo::http {
namespace {

class WebInterfacePageTest : public test::WebInterfaceTest {};

TEST_F(WebInterfacePageTest, EachFunctionWithoutARunAnswersWithItsPage) {
  WriteLog(gsLogFile, QStringLiteral("Zeile mit <b>Markup</b>"));
  cfg.SupportEMailAddress = QStringLiteral("support@example.com");
  struct Case {
    const char* request;
    const char* message;
    const char* textContains;  // empty: the page has no text part
  };
  const Case cases[] = {
      {"?function=showlog", "Funktion: Log anzeigen", "Zeile mit &lt;b&gt;Markup&lt;/b&gt;<br>"},
      {"?function=LOG&x=1", "Funktion: Log anzeigen", "Zeile mit &lt;b&gt;Markup&lt;/b&gt;<br>"},
      {"?function=Support", "Brightmoor Support: support@example.com", ""},
      // The name as the request wrote it, letter case kept and escaped.
      {"?function=Foo", "ERROR: ZAMO HTTP-Service - Funktion 'Foo' nicht unterstützt", ""},
      {"?function=%3Cscript%3E", "ERROR: ZAMO HTTP-Service - Funktion '%3Cscript%3E' nicht unterstützt", ""},
      // A browser's request for the site's icon.
      {"favicon.ico", "ERROR: ZAMO HTTP-Service - Funktion '' nicht unterstützt", ""},
  };
  for (const Case& c : cases) {
    const Reply reply = get(QString::fromUtf8(c.request));
    EXPECT_EQ(reply.statusLine, QByteArray("HTTP/1.1 200 OK")) << c.request;
    EXPECT_TRUE(reply.body.startsWith(QStringLiteral("<html>"))) << reply.body.toStdString();
    EXPECT_EQ(message(reply.body), QString::fromUtf8(c.message)) << c.request;
    const QString textPart = text(reply.body);
    if (*c.textContains == '\0') {
      EXPECT_EQ(parts(reply.body).size(), 6) << c.request;
    } else {
      EXPECT_TRUE(textPart.contains(QString::fromUtf8(c.textContains))) << textPart.toStdString();
    }
  }
  // A request without "http" gets another status, and no page.
  test::RawHttpClient bad(port, {"hello\r\n\r\n"});
  EXPECT_EQ(bad.wait().received.split('\n').value(0), QByteArray("HTTP/1.1 400 bad request"));
  EXPECT_EQ(test::replyBody(bad.wait().received), QByteArray("ERROR: ZAMO HTTP-Service - Bad Request"));
  // Nor does a page of a foreign site whose name was pointed at this machine: the web interface has
  // no login, so the Host decides.
  const test::CurlResult rebound = test::runCurl(
      {QStringLiteral("-i"), QStringLiteral("-H"), QStringLiteral("Host: attacker.example"), url(QStringLiteral("?function=STARTIMPORT"))});
  EXPECT_TRUE(rebound.out.startsWith("HTTP/1.1 403 forbidden\n")) << rebound.out.constData();
  EXPECT_EQ(test::replyBody(rebound.out), QByteArray("ERROR: ZAMO HTTP-Service - Host not allowed"));
  EXPECT_TRUE(calls().isEmpty());
  // Nothing of this touched the ERP.
  EXPECT_TRUE(newLogLines().filter(QStringLiteral("Anmeldung")).isEmpty()) << newLogLines().join(u'\n').toStdString();
}

TEST_F(WebInterfacePageTest, RestartSendsItsPageFirstAndThenRestartsTheService) {
  // The restart ends the service as its stop event does; the page must be out before that.
  gbServiceMode = true;
  shellHooks().ServiceStop = [this] { record(QStringLiteral("ServiceStop")); };
  const Reply reply = get(QStringLiteral("?function=SERVICERESTART"));
  gbServiceMode = false;
  EXPECT_EQ(message(reply.body), QStringLiteral("Funktion: Dienst-Neustart"));
  EXPECT_EQ(text(reply.body), QStringLiteral("Neustart wird ausgeführt..."));
  EXPECT_TRUE(serviceRestartRequested());
  EXPECT_EQ(calls(), QStringList{QStringLiteral("ServiceStop")});
  const QStringList order = journalWith({QStringLiteral("Response sent: '"), QStringLiteral("TEST: ServiceStop")});
  ASSERT_EQ(order.size(), 2) << order.join(u'\n').toStdString();
  EXPECT_TRUE(order.at(0).contains(QStringLiteral("Response sent"))) << order.join(u'\n').toStdString();

  // Outside service mode nothing would start the program again: the request is refused, and the
  // page says so rather than announcing a restart.
  resetServiceRestart();
  clearCalls();
  const Reply refused = get(QStringLiteral("?function=RESTART"));
  EXPECT_EQ(refused.statusLine, QByteArray("HTTP/1.1 200 OK"));
  EXPECT_EQ(message(refused.body), QStringLiteral("Funktion: Dienst-Neustart"));
  EXPECT_EQ(text(refused.body), QStringLiteral("WARNUNG: Service-Restart abgelehnt, das Programm läuft nicht als Service"));
  EXPECT_FALSE(refused.body.contains(QStringLiteral("Neustart wird ausgeführt"))) << refused.body.toStdString();
  EXPECT_FALSE(serviceRestartRequested());
  EXPECT_TRUE(calls().isEmpty());
  EXPECT_EQ(newLogLines().filter(QStringLiteral("WARNUNG: Service-Restart")),
            QStringList{QStringLiteral("WARNUNG: Service-Restart abgelehnt, das Programm läuft nicht als Service")});
}

TEST_F(WebInterfacePageTest, ImportRunsOnTheErpAndThePageCountsTheRunsErrors) {
  writeOrderFile(QStringLiteral("order-1.xml"), {test::salesOrder(QStringLiteral("W-1"))});
  Reply reply = get(QStringLiteral("?function=Import"));
  EXPECT_EQ(reply.statusLine, QByteArray("HTTP/1.1 200 OK"));
  // With extended logging the run log is the page's text: it begins with a line break.
  EXPECT_EQ(message(reply.body), QStringLiteral("Funktion: Import"));
  EXPECT_TRUE(text(reply.body).startsWith(QStringLiteral("<br>"))) << reply.body.toStdString();
  EXPECT_TRUE(text(reply.body).contains(QStringLiteral(" - Anzahl Belege/Datensätze: 1<br>"))) << reply.body.toStdString();
  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP1W-1")});
  EXPECT_EQ(calls(), QStringList{QStringLiteral("gbImport")});
  EXPECT_FALSE(gbJobRunning);
  EXPECT_EQ(newLogLines().filter(QRegularExpression(QStringLiteral("^Office Line (Anmeldung|Logout): OK$"))),
            (QStringList{QStringLiteral("Office Line Anmeldung: OK"), QStringLiteral("Office Line Logout: OK")}));

  // Without extended logging the message alone tells the outcome.
  cfg.ExtendedLogging = false;
  writeOrderFile(QStringLiteral("order-2.xml"), {test::salesOrder(QStringLiteral("W-2"))});
  reply = get(QStringLiteral("?function=STARTIMPORT"));
  EXPECT_EQ(message(reply.body), QStringLiteral("Funktion: Import - OK"));
  EXPECT_EQ(parts(reply.body).size(), 6);

  // A file that cannot be read is an error of the run; the page says how many the run had.
  test::writeBytes(path(QStringLiteral("orders/broken.xml")), "<OLOrders><OLWebOrder>");
  const std::uint64_t before = errorLinesLogged();
  reply = get(QStringLiteral("?function=IMPORT"));
  const std::uint64_t errors = errorLinesLogged() - before;
  ASSERT_GT(errors, 0u);
  EXPECT_EQ(message(reply.body), QStringLiteral("Funktion: Import - %1 Fehler").arg(errors));
}

TEST_F(WebInterfacePageTest, ExportsRunUnderTheirOwnLoginAndCountTheirErrors) {
  Reply reply = get(QStringLiteral("?function=STARTEXPORT"));
  EXPECT_EQ(message(reply.body), QStringLiteral("Funktion: Export"));
  EXPECT_EQ(calls(), QStringList{QStringLiteral("gbExport")});
  // The web interface's own login comes first, and its logout after the run is the last line.
  const QStringList steps =
      newLogLines().filter(QRegularExpression(QStringLiteral("Anmeldung: OK|TEST: gbExport|Logout: OK")));
  ASSERT_GE(steps.size(), 3) << steps.join(u'\n').toStdString();
  EXPECT_EQ(steps.first(), QStringLiteral("Office Line Anmeldung: OK"));
  EXPECT_TRUE(steps.contains(QStringLiteral("TEST: gbExport")));
  EXPECT_EQ(steps.last(), QStringLiteral("Office Line Logout: OK"));
  EXPECT_FALSE(gbJobRunning);

  // An export of the run that fails is an error of the run, and the page counts it.
  cfg.ProductExport.DataCfgFile[101] = path(QStringLiteral("fehlt.cfg"));
  cfg.ProductExport.ExportFile[101] = path(QStringLiteral("lager.csv"));
  reply = get(QStringLiteral("?function=exportstock"));
  const QStringList failures = newLogLines().filter(QStringLiteral("FEHLER:"));
  ASSERT_FALSE(failures.isEmpty());
  const QString missing = QStringLiteral("FEHLER: Artikelexport, Export-Konfigurationsdatei '") +
                          path(QStringLiteral("fehlt.cfg")) + QStringLiteral("' nicht vorhanden");
  EXPECT_TRUE(failures.contains(missing)) << failures.join(u'\n').toStdString();
  EXPECT_EQ(message(reply.body), QStringLiteral("Funktion: Lager-Export - %1 Fehler").arg(failures.size()));
}

TEST_F(WebInterfacePageTest, RunsAreRefusedWhileARunIsInProgressTheEditorIsOpenOrTheLoginFails) {
  struct Case {
    bool jobRunning;
    bool configOpen;
    const char* password;
    const char* message;
  };
  const Case cases[] = {
      {true, false, test::ErpFixture::kPassword,
       "ERROR: ZAMO HTTP-Service - Es läuft bereits ein Import oder Export, Funktion nicht gestartet"},
      {false, true, test::ErpFixture::kPassword,
       "ERROR: ZAMO HTTP-Service - Die Konfiguration ist geöffnet, Funktion nicht gestartet"},
      {false, false, "falsch", "ERROR: ZAMO HTTP-Service - Office Line Login fehlgeschlagen"},
  };
  writeOrderFile(QStringLiteral("order-1.xml"), {test::salesOrder(QStringLiteral("W-1"))});
  for (const Case& c : cases) {
    gbJobRunning = c.jobRunning;
    gbConfigOpen = c.configOpen;
    cfg.OLPassword = QString::fromUtf8(c.password);
    for (const char* function : {"IMPORT", "EXPORT", "EXPORTSTOCK"}) {
      const Reply reply = get(QStringLiteral("?function=") + QString::fromUtf8(function));
      EXPECT_EQ(reply.statusLine, QByteArray("HTTP/1.1 200 OK"));
      EXPECT_EQ(message(reply.body), QString::fromUtf8(c.message)) << function;
    }
    EXPECT_EQ(gbJobRunning, c.jobRunning);
  }
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u',').toStdString();
  EXPECT_TRUE(storedSalesOrders().isEmpty());
  // Only the case with the wrong password tried to log in, and nothing logged out.
  EXPECT_TRUE(newLogLines().filter(QRegularExpression(QStringLiteral("Anmeldung: OK|Logout: OK"))).isEmpty())
      << newLogLines().join(u'\n').toStdString();
}

// Complete requests from forty addresses, eight connections each, every one left open once
// answered (and opened again when its client closes it after ten seconds, or at once when the web
// interface closes it without an answer): the browser's requests are answered.
TEST_F(WebInterfacePageTest, ACrowdOfAnsweredConnectionsLeftOpenKeepsOutNoBrowserRequest) {
  const QByteArray support = "GET /?function=SUPPORT HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const int wait = test::patienceMs(test::quietMilliseconds(port, support));
  test::Crowd crowd({QStringLiteral("churn"), QString::number(port), QStringLiteral("127.0.0.2"), QStringLiteral("40"),
                     QStringLiteral("320"), QStringLiteral("600"), test::escapedRequest(support)},
                    wait);
  ASSERT_TRUE(crowd.started(wait));
  // The crowd fills the web interface first, as far as its clients keep up on this machine now:
  // it holds as many connections as it keeps, or the crowd has had the time to fill it.
  test::pumpUntil([this] { return test::ownConnectionsOn(port).size() >= http::webInterfaceServer().maxConnections(); },
                  wait);
  for (int i = 0; i < 5; ++i) {
    const Reply reply = get(QStringLiteral("?function=SUPPORT"), wait);
    EXPECT_EQ(reply.statusLine, QByteArray("HTTP/1.1 200 OK")) << i;
    EXPECT_TRUE(message(reply.body).startsWith(QStringLiteral("Brightmoor Support: "))) << i << reply.body.toStdString();
  }
  const QJsonObject result = crowd.stop(wait);
  // More than it keeps were answered and left open.
  EXPECT_GT(result.value(QStringLiteral("answered")).toInt(), http::webInterfaceServer().maxConnections())
      << QJsonDocument(result).toJson().constData() << crowd.errors().constData();
}

}  // namespace
}  // namespace zamo::http
