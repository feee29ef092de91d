/*
 * Sends HTTP gets and posts to a scripted local shop and checks the result, the text handed back,
 * the requests that arrived and the lines in log and trace. The shop gives its prepared steps in
 * order, so the calls of a test must follow the order of its step list. Success and content are
 * judged apart: for an answered request the reason phrase decides the result, while the body
 * passes through XML parsing and, if that fails, through repairs. Settings, log file, list rows
 * and counters are shared with the client, and the additional CA file is reset around each test.
 */
#include "transfer/http_client.h"

#include <gtest/gtest.h>

#include "foundation/password_mask.h"
#include "foundation/url_encode.h"
#include "platform/net/tls.h"
#include "support/qt_printers.h"
#include "support/scripted_shop.h"
#include "transfer/order_reader_fixture.h"

namespace zamo {
namespace {

using test::ScriptedShop;
using test::ShopRequest;
using test::ShopStep;

// Status and reason phrase are separate parameters because the client judges by the phrase; the
// tests need pairs that contradict each other, such as 500 with "OK".
ShopStep answer(const QByteArray& body, const QString& reason = QStringLiteral("OK"), int status = 200) {
  ShopStep step;
  step.status = status;
  step.reason = reason;
  step.body = body;
  return step;
}

ShopStep withCharset(ShopStep step, const QString& contentType) {
  // Replaces the whole header list, so headers set on the step before this call are lost.
  step.headers = {{QStringLiteral("Content-Type"), contentType}};
  return step;
}

// The log and extended log of OrderReaderTest (ExtendedLogging on, rows of the log list in
// listRows), the replace pattern file in the temp folder, and one scripted shop per test.
class HttpClientTest : public test::OrderReaderTest {
 protected:
  HttpClientTest() {
    // Only the path is set here; the file itself exists once a test calls writePatterns.
    cfg.SellOrderImport.ReplacePatternsFile = path(QStringLiteral("ReplacePatterns.INI"));
    net::setExtraCaFile(QString());
  }
  // The CA file is set through a free function and would outlive the fixture, so it is cleared
  // again; otherwise a later test could accept the test certificate without asking for it.
  ~HttpClientTest() override { net::setExtraCaFile(QString()); }

  void startShop(const QList<ShopStep>& steps, ScriptedShop::Transport transport = ScriptedShop::Transport::Http) {
    // A fatal check leaves just this helper: the failure is recorded, but the test body goes on
    // with its next line.
    ASSERT_TRUE(shop.start(steps, transport)) << shop.error().toStdString();
  }
  // An address where nobody listens: the port of a shop that has been stopped.
  QString refusedUrl(const QString& path) {
    ScriptedShop gone;
    // A function that returns a value cannot use the fatal ASSERT macros, hence EXPECT.
    EXPECT_TRUE(gone.start({ShopStep{}})) << gone.error().toStdString();
    const QString url = gone.url(path);
    gone.stop();
    return url;
  }
  void writePatterns(const QString& content) {
    // The patterns are written as Windows-1252 and not as UTF-8, so umlauts in them would take one
    // byte each.
    test::writeBytes(path(QStringLiteral("ReplacePatterns.INI")), text::toWin1252(content));
  }
  // Keeps the order of the trace, so for a line written once per request the index in the result
  // is the number of the request.
  QStringList tracesStartingWith(const QString& prefix) const {
    QStringList result;
    for (const QString& line : traceMessages()) {
      if (line.startsWith(prefix)) result << line;
    }
    return result;
  }

  ScriptedShop shop;
};

// The phrase is compared with its letter case: "Ok" with status 200 fails, "OK" with status 500
// succeeds. An answer that parses as XML comes back rewritten, without its encoding declaration
// and the blanks between elements and with a line break at the end; other text comes back as it
// is.
TEST_F(HttpClientTest, SucceedsOnlyOnTheReasonPhraseOK) {
  const struct {
    ShopStep step;
    bool result;
    QString response;
  } cases[] = {
      {answer("<Orders/>", QStringLiteral("Ok")), false, QStringLiteral("<?xml version=\"1.0\"?>\n<Orders/>\n")},
      {answer("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Orders>  <Order>1</Order></Orders>"), true,
       QStringLiteral("<?xml version=\"1.0\"?>\n<Orders><Order>1</Order></Orders>\n")},
      {answer("keine neuen Bestellungen"), true, QStringLiteral("keine neuen Bestellungen")},
      {answer(""), true, QString()},
      {answer("<Orders/>", QStringLiteral("OK"), 500), true, QStringLiteral("<?xml version=\"1.0\"?>\n<Orders/>\n")},
      {answer("not here", QStringLiteral("Not Found"), 404), false, QStringLiteral("not here")},
  };
  // Steps and expectations come from the same table, so request number i meets case number i.
  QList<ShopStep> steps;
  for (const auto& c : cases) steps << c.step;
  startShop(steps);
  for (const auto& c : cases) {
    // The preset value proves that the response is replaced even when the call returns false or
    // the body is empty. It also turns up in the Start line checked below.
    QString response = QStringLiteral("vorher");
    EXPECT_EQ(XMLHTTPGet(shop.url(QStringLiteral("/orders")), QString(), QString(), response), c.result) << c.step.body.data();
    EXPECT_EQ(response, c.response) << c.step.body.data();
  }
  EXPECT_TRUE(logMessages().isEmpty());  // an HTTP error status writes no line
  const QStringList notXml = tracesStartingWith(QStringLiteral("XMLHTTPGet-ReadResponseText Warnung: ResponseText ungültig, "
                                                               "muss mit '<?xml version=' beginnen, Prüfung über StatusText"));
  EXPECT_EQ(notXml.size(), 3);  // the no-orders text, the empty body, the 404 text

  const QStringList status = tracesStartingWith(QStringLiteral("XMLHTTPGet-Status/StatusText/ResponseText 6.0: "));
  ASSERT_EQ(status.size(), 6);
  // The answer stays on the trace's line: its line breaks are written as "?".
  EXPECT_EQ(status[0], QStringLiteral("XMLHTTPGet-Status/StatusText/ResponseText 6.0: 200 - Ok - ?<?xml version=\"1.0\"?>?<Orders/>?"));
  // This body has no line break, so the "?" in front of it stands for one that the trace line
  // itself puts before the answer.
  EXPECT_EQ(status[2], QStringLiteral("XMLHTTPGet-Status/StatusText/ResponseText 6.0: 200 - OK - ?keine neuen Bestellungen"));
  const QStringList start = tracesStartingWith(QStringLiteral("XMLHTTPGet-Start: "));
  ASSERT_EQ(start.size(), 6);
  EXPECT_EQ(start[0], QStringLiteral("XMLHTTPGet-Start: vorher -> ") + shop.url(QStringLiteral("/orders")));
  // Reading with value gives an empty string if there are fewer lines, so a missing one fails the
  // comparison instead of ending the run.
  EXPECT_EQ(tracesStartingWith(QStringLiteral("XMLHTTPGet-LoadResponseStream (XMLStatus=")).value(5),
            QStringLiteral("XMLHTTPGet-LoadResponseStream (XMLStatus=404-Not Found)"));

  const QList<ShopRequest> requests = shop.requests();
  ASSERT_EQ(requests.size(), 6);
  EXPECT_EQ(requests[0].method, QStringLiteral("GET"));
  EXPECT_EQ(requests[0].headers.value(QStringLiteral("content-type")), QStringLiteral("text/xml"));
}

// The last argument switches off two of the trace lines; those about loading and reading the
// answer are still written.
TEST_F(HttpClientTest, WithoutTheLogSwitchOnlyTheStartAndStatusLinesAreLeftOut) {
  startShop({answer("no orders")});
  QString response;
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/")), QString(), QString(), response, false));
  EXPECT_EQ(response, QStringLiteral("no orders"));
  EXPECT_TRUE(tracesStartingWith(QStringLiteral("XMLHTTPGet-Start: ")).isEmpty());
  EXPECT_TRUE(tracesStartingWith(QStringLiteral("XMLHTTPGet-Status/StatusText/ResponseText 6.0: ")).isEmpty());
  EXPECT_EQ(tracesStartingWith(QStringLiteral("XMLHTTPGet-LoadResponseStream")).size(), 1);
  EXPECT_EQ(tracesStartingWith(QStringLiteral("XMLHTTPGet-ReadXMLTextFromObject: ")).size(), 1);
}

TEST_F(HttpClientTest, RepairsABrokenXmlAnswerStepByStep) {
  // The bare "&" makes this invalid XML. The leading "junk" is cut off by mid(4) below, so the
  // answer starts with its declaration and the ampersand is its one defect.
  const QByteArray unescaped = "junk<?xml version=\"1.0\"?><Orders><Name>A & B</Name></Orders>";
  // The character 0x01 is not allowed in XML 1.0. The space after the escape matters, since a hex
  // escape takes in every hex digit that follows it.
  const QByteArray broken = "<?xml version=\"1.0\"?><Orders><Name>A \x01 B</Name></Orders>";
  const QByteArray hopeless = "<?xml version=\"1.0\"?><Orders><Name>x</Orders>";
  startShop({answer(unescaped.mid(4)), answer(broken), answer(hopeless)});
  // A line holds the search text, an equals sign and the replacement. It fits the first answer
  // alone, so the second has to be mended by the character clean-up and the third cannot be
  // mended.
  writePatterns(QStringLiteral("A & B=A &amp; B\r\n"));

  QString response;
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/1")), QString(), QString(), response));
  // A repaired answer comes back as the mended text, not rewritten by the parser: there is no line
  // break after the declaration or at the end. This repair leaves a trace line but no log line.
  EXPECT_EQ(response, QStringLiteral("<?xml version=\"1.0\"?><Orders><Name>A &amp; B</Name></Orders>"));
  EXPECT_EQ(tracesStartingWith(QStringLiteral("XMLHTTPGet-ReadResponseText LoadXML Warnung: ResponseText nicht valide, "
                                              "ReplacePatterns Ersetzung wird durchgeführt"))
                .size(),
            1);
  EXPECT_TRUE(logMessages().isEmpty());

  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/2")), QString(), QString(), response));
  // The forbidden character is replaced by "?", so the length of the text stays the same. Both
  // lines go to the log, but just the warning reaches the log list.
  EXPECT_EQ(response, QStringLiteral("<?xml version=\"1.0\"?><Orders><Name>A ? B</Name></Orders>"));
  EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("WARNUNG: XMLHTTPGet-ReadResponseText fehlerhaft oder Format/Zeichensatz ungültig"),
                                         QStringLiteral("XML-Daten werden auf ungültige Zeichen geprüft und bereinigt...")}));
  EXPECT_EQ(listRows, QStringList{QStringLiteral("WARNUNG: XMLHTTPGet-ReadResponseText fehlerhaft oder Format/Zeichensatz ungültig")});

  response = QStringLiteral("vorher");
  // The result is true with an empty response, and the earlier value is gone. A caller therefore
  // has to check the text as well as the result.
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/3")), QString(), QString(), response));  // the status alone decides
  EXPECT_EQ(response, QString());
  // Counted over all three requests: the first two answers were mended before this point and must
  // not add such a line.
  EXPECT_EQ(tracesStartingWith(QStringLiteral("XMLHTTPGet-ReadResponseText LoadXML Warnung: ResponseText nach ReplacePatterns "
                                              "Ersetzung immer noch nicht valide, Prüfung über StatusText (XML 4.0)"))
                .size(),
            1);
}

TEST_F(HttpClientTest, KeepsUmlautsOfALatin1Answer) {
  // Declared as Latin-1: the bytes parse at once. Declared as UTF-8 but sent as Latin-1 under a
  // charset header: only the text, decoded by the header, parses.
  const QByteArray declared = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Name>M\xE4rz</Name>";
  // In UTF-8 the byte 0xE4 opens a sequence that the following "r" breaks, so parsing the bytes by
  // their own declaration fails. The text decoded by the charset header parses and is returned as
  // text, which is why it keeps the UTF-8 declaration.
  const QByteArray mislabelled = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Name>M\xE4rz</Name>";
  startShop({answer(declared), withCharset(answer(mislabelled), QStringLiteral("text/xml; charset=ISO-8859-1"))});
  QString response;
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/")), QString(), QString(), response));
  EXPECT_EQ(response, QStringLiteral("<?xml version=\"1.0\"?>\n<Name>März</Name>\n"));
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/")), QString(), QString(), response));
  EXPECT_EQ(response, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Name>März</Name>"));
  EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(HttpClientTest, PostsThePartAfterTheFirstQuestionMark) {
  startShop({answer("ignored"), answer("", QStringLiteral("Ok"))});
  // The address is split at the first question mark; the second one, in "why?", stays part of the
  // body.
  EXPECT_TRUE(XMLHTTPSend(shop.url(QStringLiteral("/status?order=1001&note=why?&x=1")), QString(), QString()));
  // False because of the phrase "Ok", not because of the empty body: an address without a question
  // mark is still posted.
  EXPECT_FALSE(XMLHTTPSend(shop.url(QStringLiteral("/status/1001")), QString(), QString()));
  const QList<ShopRequest> requests = shop.requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].method, QStringLiteral("POST"));
  EXPECT_EQ(requests[0].path, QStringLiteral("/status"));
  EXPECT_EQ(requests[0].body, QByteArray("order=1001&note=why?&x=1"));
  EXPECT_EQ(requests[0].headers.value(QStringLiteral("content-type")), QStringLiteral("text/xml"));
  EXPECT_EQ(requests[1].path, QStringLiteral("/status/1001"));
  EXPECT_EQ(requests[1].body, QByteArray());
  // The whole trace is compared, so a post writes exactly three lines, and its Start line shows
  // the address without the parameters.
  EXPECT_EQ(traceMessages(), (QStringList{QStringLiteral("XMLHTTPSend-Start: ") + shop.url(QStringLiteral("/status")),
                                          QStringLiteral("XMLHTTPSend-Parameter: order=1001&note=why?&x=1"),
                                          QStringLiteral("XMLHTTPSend-Status/StatusText: 200 - OK"),
                                          QStringLiteral("XMLHTTPSend-Start: ") + shop.url(QStringLiteral("/status/1001")),
                                          QStringLiteral("XMLHTTPSend-Parameter: "),
                                          QStringLiteral("XMLHTTPSend-Status/StatusText: 200 - Ok")}));
}

TEST_F(HttpClientTest, AnswersTheShopsChallengeWithTheConfiguredUser) {
  ShopStep guarded = answer("<ok/>");
  guarded.authUser = QStringLiteral("shopuser");
  guarded.authPassword = QStringLiteral("geheim");
  // One step answers all five requests of this test.
  startShop({guarded});
  QString response;
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/")), QStringLiteral("shopuser"), QStringLiteral("geheim"), response));
  EXPECT_TRUE(XMLHTTPSend(shop.url(QStringLiteral("/s?a=1")), QStringLiteral("shopuser"), QStringLiteral("geheim")));
  EXPECT_FALSE(XMLHTTPGet(shop.url(QStringLiteral("/")), QString(), QString(), response));  // no user: no answer to it
  const QList<ShopRequest> requests = shop.requests();
  // The get and the post with a user take two requests each, first the challenged one and then the
  // one with credentials. The get without a user ends at its challenge, which makes five.
  ASSERT_EQ(requests.size(), 5);
  EXPECT_TRUE(requests[0].challenged);
  EXPECT_FALSE(requests[1].challenged);
  EXPECT_TRUE(requests[1].headers.value(QStringLiteral("authorization")).startsWith(QLatin1String("Basic ")));
  EXPECT_EQ(requests[3].body, QByteArray("a=1"));  // the body is sent again with the credentials
  EXPECT_TRUE(requests[4].challenged);
}

// With nobody listening, no answer exists to be judged, so cfg.XMLHTTPWarningOnly decides both the
// result and the kind of log line.
TEST_F(HttpClientTest, ATransferErrorIsAnErrorOrUnderWarningOnlyASuccess) {
  const QString url = refusedUrl(QStringLiteral("/orders"));
  const QString getError = QStringLiteral("XML-HTTP-Übertragung Daten abholen -7/");
  const QString sendError = QStringLiteral("XML-HTTP-Übertragung Status senden -7/");
  for (const bool warningOnly : {false, true}) {
    SCOPED_TRACE(warningOnly);
    cfg.XMLHTTPWarningOnly = warningOnly;
    // Log file and list are emptied for each pass so that the line counts below belong to one
    // setting; the error and warning counters run on.
    test::writeBytes(gsLogFile, QByteArray());
    listRows.clear();
    const QString prefix = warningOnly ? QStringLiteral("WARNUNG: ") : QStringLiteral("FEHLER: ");

    QString response = QStringLiteral("vorher");
    EXPECT_EQ(XMLHTTPGet(url, QString(), QString(), response), warningOnly);
    // A failed transfer leaves the caller's text untouched, whereas an HTTP error status replaces
    // it.
    EXPECT_EQ(response, QStringLiteral("vorher"));
    // Without the log switch the result stays false even under the warning setting, so that
    // setting helps only calls that log.
    EXPECT_FALSE(XMLHTTPGet(url, QString(), QString(), response, false));  // no log switch: no line, false
    HTTPAnswerStatus status;
    EXPECT_EQ(XMLHTTPSend(url + QStringLiteral("?a=1"), QString(), QString(), &status), warningOnly);
    // A caller can tell that nothing reached the shop.
    EXPECT_FALSE(status.answered);
    EXPECT_EQ(status.warningOnly, warningOnly);

    const QStringList lines = logMessages();
    // Three calls but two lines, since the get without the log switch writes none.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(prefix + getError)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("Connection refused")) || lines[0].contains(QLatin1String("connect")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(prefix + sendError)) << lines[1].toStdString();
    EXPECT_EQ(listRows, lines);
  }
  // Two logged failures per pass: the first pass raises the error count by two, the second the
  // warning count. The unlogged gets are not counted.
  EXPECT_EQ(gnErrorCount, 2);
  EXPECT_EQ(gnWarningCount, 2);
}

// An address with "/function=", in whatever letter case, expects no answer: it counts as sent once
// the other side has read the request and closed the connection. An aborted or refused connection
// remains an error.
TEST_F(HttpClientTest, AFunctionPostCountsAsSentOnlyWhenTheShopReadItAll) {
  ShopStep readAndClose;
  readAndClose.close = ShopStep::Close::WithoutAnswer;
  ShopStep abort;
  abort.close = ShopStep::Close::Abort;
  startShop({readAndClose, abort});

  EXPECT_TRUE(XMLHTTPSend(shop.url(QStringLiteral("/Function=IMPORT?user=a")), QString(), QString()));
  EXPECT_EQ(logMessages(), QStringList{QStringLiteral("POST Befehl auf internem ZAMO-Port OK")});
  EXPECT_EQ(shop.requests().value(0).body, QByteArray("user=a"));

  // Emptied so that the OK line of the first post is not counted among the error lines.
  test::writeBytes(gsLogFile, QByteArray());
  EXPECT_FALSE(XMLHTTPSend(shop.url(QStringLiteral("/FUNCTION=IMPORT?user=a")), QString(), QString()));
  EXPECT_FALSE(XMLHTTPSend(refusedUrl(QStringLiteral("/function=EXPORT?user=a")), QString(), QString()));
  const QStringList lines = logMessages();
  ASSERT_EQ(lines.size(), 2);
  for (const QString& line : lines) {
    EXPECT_TRUE(line.startsWith(QStringLiteral("FEHLER: XML-HTTP-Übertragung Status senden "))) << line.toStdString();
  }
  // A "/function=" only in the body is no address of the requester.
  readAndClose.close = ShopStep::Close::WithoutAnswer;
  ScriptedShop other;
  ASSERT_TRUE(other.start({readAndClose})) << other.error().toStdString();
  // The same closing behaviour as in the first post, but here the text follows the question mark
  // and belongs to the body, so the missing answer is an error.
  EXPECT_FALSE(XMLHTTPSend(other.url(QStringLiteral("/status?x=/function=IMPORT")), QString(), QString()));
}

TEST_F(HttpClientTest, NoLineShowsThePasswordInAnyForm) {
  const QString password = QStringLiteral("p@ss wört&1");
  // The shop quotes the encoded password in its answer, so the trace of the response has to be
  // masked too, not just the address.
  ShopStep echo = answer(("<?xml version=\"1.0\"?><Answer>" + gsURLEncode(password) + "</Answer>").toUtf8());
  echo.authUser = QStringLiteral("shop");
  echo.authPassword = password;
  ShopStep refusedBody = echo;
  refusedBody.body = ("pw=" + password).toUtf8();
  startShop({echo, refusedBody});

  // The query carries the password three ways: as typed, as gsURLEncode writes it and
  // percent-encoded as UTF-8.
  const QString query = QStringLiteral("?user=shop&pw=") + password + QStringLiteral("&enc=") + gsURLEncode(password) +
                        QStringLiteral("&utf8=p%40ss%20w%C3%B6rt%261");
  // The old response value is written to the Start line, so a password left in it must be masked
  // there.
  QString response = QStringLiteral("before ") + password;
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/orders")) + query, QStringLiteral("shop"), password, response));
  EXPECT_TRUE(XMLHTTPSend(shop.url(QStringLiteral("/status")) + query, QStringLiteral("shop"), password));
  cfg.XMLHTTPWarningOnly = false;
  EXPECT_FALSE(XMLHTTPGet(refusedUrl(QStringLiteral("/")) + query, QStringLiteral("shop"), password, response));

  // The shop got the values unchanged.
  const QList<ShopRequest> requests = shop.requests();
  // Guards the call of last below. The get and the post each need a challenged request and a
  // second one with credentials.
  ASSERT_GE(requests.size(), 4);
  // The masking is confined to log and trace; the posted body is the query without its question
  // mark, password included.
  EXPECT_EQ(requests.last().body, query.mid(1).toUtf8());

  const QString everything = logMessages().join(u'\n') + u'\n' + traceMessages().join(u'\n');
  for (const QString& form : {password, gsURLEncode(password), QStringLiteral("p%40ss%20w%C3%B6rt%261"),
                              QStringLiteral("p%40ss+w%c3%b6rt%261")}) {
    // Compared without regard to case because percent codes may use hex digits of either case; the
    // last form also writes the space as "+".
    EXPECT_FALSE(everything.contains(form, Qt::CaseInsensitive)) << form.toStdString();
  }
  // The mask has eight stars while the password has eleven characters, so the lines do not give
  // away its length.
  EXPECT_TRUE(everything.contains(QStringLiteral("&pw=********&enc=********&utf8=********")));
  EXPECT_TRUE(everything.contains(QStringLiteral("<Answer>********</Answer>")));

  // With an empty password nothing is masked.
  EXPECT_EQ(maskPassword(QStringLiteral("a ******** b"), QString()), QStringLiteral("a ******** b"));
  // For the password "a b", both "+" and "%20" can stand for the space. "%2B" is a real plus sign,
  // hence a different value, and stays readable.
  EXPECT_EQ(maskPassword(QStringLiteral("x=a+b&y=a%20b&z=A%2Bb"), QStringLiteral("a b")), QStringLiteral("x=********&y=********&z=A%2Bb"));
  // An XML answer quoting the password shows it escaped, in text and in attribute values.
  EXPECT_EQ(maskPassword(QStringLiteral("<A pw=\"x&lt;&amp;&quot;y\">x&lt;&amp;\"y</A>"), QStringLiteral("x<&\"y")),
            QStringLiteral("<A pw=\"********\">********</A>"));
}

TEST_F(HttpClientTest, RefusesAnUntrustedCertificateAndTrustsTheTestCa) {
  startShop({answer("<secure/>")}, ScriptedShop::Transport::Https);
  QString response;
  EXPECT_FALSE(XMLHTTPGet(shop.url(QStringLiteral("/")), QString(), QString(), response));
  ASSERT_EQ(logMessages().size(), 1);
  EXPECT_TRUE(logMessages()[0].startsWith(QStringLiteral("FEHLER: XML-HTTP-Übertragung Daten abholen -60/")))
      << logMessages()[0].toStdString();
  // The connection fails at the certificate check, before the client has sent a request, so the
  // shop has none to list.
  EXPECT_TRUE(shop.requests().isEmpty());

  // The CA file set here takes effect with the next call; neither the shop nor the fixture has to
  // be restarted.
  net::setExtraCaFile(test::testCertificates().caFile);
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/")), QString(), QString(), response));
  EXPECT_EQ(response, QStringLiteral("<?xml version=\"1.0\"?>\n<secure/>\n"));
}

TEST_F(HttpClientTest, CardNumbersInAnAnswerStayOutOfTheTrace) {
  startShop({answer("<Order><KKNummer>4111 1111 1111 1111</KKNummer></Order>")});
  QString response;
  EXPECT_TRUE(XMLHTTPGet(shop.url(QStringLiteral("/")), QString(), QString(), response));
  EXPECT_TRUE(response.contains(QLatin1String("4111 1111 1111 1111")));  // the caller gets the order as sent
  const QString traces = traceMessages().join(u'\n');
  EXPECT_FALSE(traces.contains(QLatin1String("4111 1111 1111")));
  // The last four digits stay readable in the trace, so an order can still be matched to its card;
  // the groups before them are starred.
  EXPECT_TRUE(traces.contains(QLatin1String("**** **** **** 1111")));
}

}  // namespace
}  // namespace zamo
