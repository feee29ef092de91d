// The web interface in a real browser: headless chromium loads the pages, and the tests read the
// DOM it built from them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "foundation/run_state.h"
#include "shell/http/http_server.h"
#include "support/headless_browser.h"
#include "support/qt_printers.h"
#include "web_interface_fixture.h"

namespace zamo::http {
namespace {

class WebInterfaceBrowserTest : public test::WebInterfaceTest {};

TEST_F(WebInterfaceBrowserTest, TheLogPageShowsALoggedScriptRequestAsText) {
  // A request with markup in it, logged the way the requester logs its requests: into the log.
  HttpServer requester({{QStringLiteral("ZAMO HTTP-Requester"), QStringLiteral("text/plain;charset=ISO-8859-1")}, false},
                       [](const HttpRequest&) { return HttpReply{0, QStringLiteral("OK"), {}}; });
  ASSERT_TRUE(requester.start(0, QString()));
  test::RawHttpClient client(requester.port(),
                             {"GET /?function=<script>document.title='pwned'</script>&x=<b>fett</b> HTTP/1.1\r\n"
                              "Host: 127.0.0.1\r\n\r\n"});
  ASSERT_TRUE(client.wait().received.startsWith("HTTP/1.1 200 OK")) << client.wait().error.toStdString();
  requester.stop();

  const test::BrowserResult page = test::dumpDom(url(QStringLiteral("?function=LOG")));
  ASSERT_TRUE(page.ok) << page.error.toStdString();
  const QString& dom = page.output;
  EXPECT_TRUE(dom.contains(QStringLiteral("Funktion: Log anzeigen"))) << dom.toStdString();
  // The request is text of the page: the browser built neither a script nor a bold element from it.
  EXPECT_TRUE(dom.contains(QStringLiteral("GET /?function=&lt;script&gt;document.title='pwned'&lt;/script&gt;"
                                          "&amp;x=&lt;b&gt;fett&lt;/b&gt; HTTP/1.1?Host: 127.0.0.1?")))
      << dom.toStdString();
  EXPECT_FALSE(dom.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << dom.toStdString();
  EXPECT_FALSE(dom.contains(QStringLiteral("<b>fett"))) << dom.toStdString();
  EXPECT_FALSE(dom.contains(QStringLiteral("pwned</title>"))) << dom.toStdString();
}

TEST_F(WebInterfaceBrowserTest, ImportStartsARunOnTheDemoErpAndThePageShowsItsSummary) {
  writeOrderFile(QStringLiteral("order-1.xml"), {test::salesOrder(QStringLiteral("B-1"))});
  const test::BrowserResult page = test::dumpDom(url(QStringLiteral("?function=IMPORT")));
  ASSERT_TRUE(page.ok) << page.error.toStdString();
  const QString& dom = page.output;
  EXPECT_TRUE(dom.contains(QStringLiteral("Funktion: Import</font>"))) << dom.toStdString();
  // The page is sent in Windows-1252; the browser read "ä" as "ä".
  for (const char* line : {"Zusammenfassung", " - Fehler: 0<br>", " - Anzahl Belege/Datensätze: 1<br>",
                           " - Verarbeitete Belege/Datensätze: 1<br>"}) {
    EXPECT_TRUE(dom.contains(QString::fromUtf8(line))) << line << "\n" << dom.toStdString();
  }
  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP1B-1")});
  EXPECT_EQ(calls(), QStringList{QStringLiteral("gbImport")});
}

// A picture of the page after an import, as a person's browser shows it, written to the test
// artefact folder for a person to look at; it checks no pixels.
TEST_F(WebInterfaceBrowserTest, PictureOfTheImportPage) {
  writeOrderFile(QStringLiteral("bestellungen.xml"),
                 {test::salesOrder(QStringLiteral("7001")), test::salesOrder(QStringLiteral("7002"))});
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZAMO_TEST_ARTEFACT_DIR)));
  const QString file = QStringLiteral(ZAMO_TEST_ARTEFACT_DIR "/web-interface.png");
  QFile::remove(file);
  const test::BrowserResult shot = test::screenshot(url(QStringLiteral("?function=IMPORT")), file, 1000, 700);
  ASSERT_TRUE(shot.ok) << shot.error.toStdString();
  // A PNG of the window's size: signature, then the width and height of its IHDR chunk.
  QFile picture(file);
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << file.toStdString();
  const QByteArray head = picture.read(24);
  ASSERT_EQ(head.size(), 24);
  EXPECT_TRUE(head.startsWith("\x89PNG\r\n\x1a\n"));
  EXPECT_EQ(qFromBigEndian<quint32>(head.constData() + 16), 1000u);
  EXPECT_EQ(qFromBigEndian<quint32>(head.constData() + 20), 700u);
  EXPECT_EQ(storedSalesOrders().size(), 2);
}

}  // namespace
}  // namespace zamo::http
