// The one page of the web interface.
#include "shell/http/web_page.h"

#include <gtest/gtest.h>

#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "support/foundation_fixture.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

class WebPageTest : public test::FoundationTest {};

// BuildWebPage gets only the function line and the message as arguments. Shop name, shop ID and
// log file come from the globals, so these have to be set before the call.
TEST_F(WebPageTest, ThePageShowsShopLogFileAndMessageWithTheTextOnlyWhenThereIsOne) {
  cfg.Shopname = QStringLiteral("Webshop");
  cfg.ShopID = QStringLiteral("SHOP1");
  gsLogFile = QStringLiteral("/var/log/zamo/ZAMO_2602030905.LOG");
  const QString head = QStringLiteral(
                           "<html><body bgcolor='#F0F8FF'><p><b><font face='Arial' size='5'>ZAMO-Web-Interface</font>"
                           "</b></p><HR NOSHADE SIZE=5><font face='Arial' size='1'>") +
                       pageText(programCopyright()) +
                       QStringLiteral(
                           "</font><HR NOSHADE SIZE=5><font face='Arial' size='2'>Shopname: Webshop<br>ShopID: SHOP1"
                           "</font><HR NOSHADE SIZE=5><font face='Arial' size='2'>Log-Datei: "
                           "/var/log/zamo/ZAMO_2602030905.LOG</font><HR NOSHADE SIZE=5>"
                           "<font face='Arial' size='2'>Funktion: Log anzeigen</font>");
  const QString end = QStringLiteral("<HR NOSHADE SIZE=5></body></html>");
  // An empty message drops its whole block with the rule before it, so the closing rule follows
  // the function line directly.
  EXPECT_EQ(BuildWebPage(QStringLiteral("Funktion: Log anzeigen"), QString()), head + end);
  // The leading CR LF counts as well: two line breaks in the message give two br tags, the first
  // ahead of any text.
  EXPECT_EQ(BuildWebPage(QStringLiteral("Funktion: Log anzeigen"), QStringLiteral("\r\nZeile 1\r\nZeile 2")),
            head + QStringLiteral("<HR NOSHADE SIZE=5><font face='Arial' size='2'><br>Zeile 1<br>Zeile 2</font>") +
                end);
}

TEST_F(WebPageTest, EveryTextIsEscapedBeforeLineBreaksBecomeBr) {
  struct Case {
    QString text;
    QString content;
  };
  // Escaping has to come first: the other way round, the br tag made from a CR LF would itself be
  // escaped. A reference carries the whole code point in decimal: U+03A9 gives 937, and U+1F600,
  // two UTF-16 units in a QString, gives the single number 128512.
  const Case cases[] = {
      {QStringLiteral("GET /?function=<script>alert(1)</script> HTTP/1.1\r\n"),
       QStringLiteral("GET /?function=&lt;script&gt;alert(1)&lt;/script&gt; HTTP/1.1<br>")},
      {QStringLiteral("A & B \"C\" 'D'"), QStringLiteral("A &amp; B &quot;C&quot; 'D'")},
      // An escaped line break is no line break, and "<br>" written by someone is text.
      {QStringLiteral("a<br>b\r\nc"), QStringLiteral("a&lt;br&gt;b<br>c")},
      {QStringLiteral("lone\nfeed"), QStringLiteral("lone\nfeed")},
      // What the code page holds stays; the rest goes in as a reference.
      {QStringLiteral("Müller 5 €"), QStringLiteral("Müller 5 €")},
      {QStringLiteral("Ω 😀"), QStringLiteral("&#937; &#128512;")},
  };
  for (const Case& c : cases) EXPECT_EQ(pageText(c.text), c.content) << c.text.toStdString();

  // The settings and the file name are texts of the page as well.
  cfg.Shopname = QStringLiteral("<b>Shop</b>");
  gsLogFile = QStringLiteral("/tmp/<i>.LOG");
  const QString page = BuildWebPage(QStringLiteral("<script>x</script>"), QString());
  EXPECT_TRUE(page.contains(QStringLiteral("Shopname: &lt;b&gt;Shop&lt;/b&gt;"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("Log-Datei: /tmp/&lt;i&gt;.LOG"))) << page.toStdString();
  // Searches the whole page for the raw tag, which was passed in as the function line.
  EXPECT_FALSE(page.contains(QStringLiteral("<script>"))) << page.toStdString();
}

}  // namespace
}  // namespace zamo::http
