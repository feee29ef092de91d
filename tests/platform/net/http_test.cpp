/*
 * Runs httpRequest() against a scripted local shop and checks both sides of the exchange: the
 * answer or HttpTransferError the caller gets, and the requests the shop recorded. A test
 * describes the answers as ShopStep values, starts the shop with them, sends requests built by
 * get() or post(), and then reads shop.requests(). An HTTP error status comes back as a normal
 * response, while a failed transfer is raised and caught through failureOf(). The extra CA file is
 * a setting outside the request, shared by the tests, so the fixture clears it around each one.
 */
#include "platform/net/http.h"

#include <gtest/gtest.h>

#include "platform/net/tls.h"
#include "support/qt_printers.h"
#include "support/scripted_shop.h"

namespace zamo::net {
namespace {

using test::ScriptedShop;
using test::ShopRequest;
using test::ShopStep;

// Expected values of HttpTransferError::number(). They are negative, so they cannot be mistaken
// for an HTTP status.
constexpr int kCouldNotConnect = -7;
constexpr int kTimedOut = -28;
constexpr int kUnsupportedProtocol = -1;
constexpr int kPeerFailedVerification = -60;

class HttpTest : public ::testing::Test {
 protected:
  // Cleared before and after the test, so that a CA set by one test cannot make a later one accept
  // a certificate it should refuse.
  HttpTest() { setExtraCaFile(QString()); }
  ~HttpTest() override { setExtraCaFile(QString()); }

  // ASSERT_TRUE leaves only this helper when the start fails; the calling test is marked as failed
  // but runs on.
  void startShop(const QList<ShopStep>& steps, ScriptedShop::Transport transport = ScriptedShop::Transport::Http) {
    ASSERT_TRUE(shop.start(steps, transport)) << shop.error().toStdString();
  }

  // The method is left at the default of HttpRequest, which the first test expects to be GET. The
  // Content-Type goes out even without a body.
  HttpRequest get(const QString& path) const {
    HttpRequest request;
    request.url = shop.url(path);
    request.headers = {{"Content-Type", "text/xml"}};
    return request;
  }
  HttpRequest post(const QString& path, const QByteArray& body) const {
    HttpRequest request = get(path);
    request.method = "POST";
    request.body = body;
    return request;
  }

  // The transfer error a request raises; fails the test when it raises none.
  static HttpTransferError failureOf(const HttpRequest& request) {
    // The error is returned as a value so that a test can check number and requestSent() together.
    // If an answer comes instead, the failure is recorded and the placeholder with number 0
    // matches none of the constants above.
    try {
      const HttpResponse response = httpRequest(request);
      ADD_FAILURE() << request.url.toStdString() << " answered " << response.statusCode;
    } catch (const HttpTransferError& e) {
      return e;
    }
    return HttpTransferError(0, QString(), false);
  }

  ScriptedShop shop;
};

TEST_F(HttpTest, ReadsTheReasonPhraseOfTheStatusLineOverHttp11) {
  // An untouched ShopStep answers 200 with the reason "OK"; the steps are used in the order of the
  // list.
  ShopStep ok;
  ok.body = "<a/>";
  ShopStep lowerCase;
  // Still status 200, but spelled differently: the phrase has to come from the status line, since
  // one derived from the number would give "OK" again.
  lowerCase.reason = QStringLiteral("Ok");
  ShopStep notFound;
  notFound.status = 404;
  notFound.reason = QStringLiteral("Not Found");
  notFound.body = "gone";
  startShop({ok, lowerCase, notFound});

  const HttpResponse first = httpRequest(get(QStringLiteral("/orders?since=17")));
  EXPECT_EQ(first.statusCode, 200);
  EXPECT_EQ(first.reasonPhrase, QStringLiteral("OK"));
  EXPECT_EQ(first.body, QByteArray("<a/>"));
  EXPECT_EQ(httpRequest(get(QStringLiteral("/"))).reasonPhrase, QStringLiteral("Ok"));
  const HttpResponse missing = httpRequest(get(QStringLiteral("/")));  // an error status is an answer
  EXPECT_EQ(missing.statusCode, 404);
  EXPECT_EQ(missing.reasonPhrase, QStringLiteral("Not Found"));
  EXPECT_EQ(missing.body, QByteArray("gone"));

  const QList<ShopRequest> requests = shop.requests();
  ASSERT_EQ(requests.size(), 3);
  EXPECT_EQ(requests[0].method, QStringLiteral("GET"));
  EXPECT_EQ(requests[0].path, QStringLiteral("/orders?since=17"));
  EXPECT_EQ(requests[0].version, QStringLiteral("HTTP/1.1"));
  // Looked up in lower case although it was sent as "Content-Type", because the shop records
  // header names that way.
  EXPECT_EQ(requests[0].headers.value(QStringLiteral("content-type")), QStringLiteral("text/xml"));
  EXPECT_FALSE(requests[0].headers.contains(QStringLiteral("authorization")));
}

TEST_F(HttpTest, PostsTheBodyAsGivenAndEncodesOnlyWhatAUrlCannotCarry) {
  startShop({ShopStep{}});
  // The URL mixes three cases: "%C3%A4" is already encoded and must not become "%25C3%25A4", the
  // space becomes "%20", and the raw "ä" becomes its UTF-8 bytes "%C3%A4". The body is not a URL,
  // so its bytes C3 A4 arrive untouched.
  const HttpResponse response =
      httpRequest(post(QStringLiteral("/status/p%C3%A4ss wort?x=ä"), QByteArray("order=1001&pw=p\xC3\xA4ss")));
  EXPECT_EQ(response.reasonPhrase, QStringLiteral("OK"));
  const QList<ShopRequest> requests = shop.requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].method, QStringLiteral("POST"));
  EXPECT_EQ(requests[0].path, QStringLiteral("/status/p%C3%A4ss%20wort?x=%C3%A4"));
  EXPECT_EQ(requests[0].body, QByteArray("order=1001&pw=p\xC3\xA4ss"));
  EXPECT_EQ(requests[0].headers.value(QStringLiteral("content-type")), QStringLiteral("text/xml"));
  // With an Expect header the client could hold the body back until the server sends an interim
  // answer.
  EXPECT_FALSE(requests[0].headers.contains(QStringLiteral("expect")));
}

TEST_F(HttpTest, DecodesTheBodyByTheCharsetOfTheAnswer) {
  ShopStep latin1;
  // The byte E4 is "ä" in ISO-8859-1 but not valid UTF-8 before an "r", so text() gives the right
  // word only if it follows the charset in the header.
  latin1.body = "M\xE4rz";
  latin1.headers = {{QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=ISO-8859-1")}};
  // No charset is set here; the two bytes C3 A4 must be read as UTF-8 to give one "ä".
  ShopStep unnamed;
  unnamed.body = "M\xC3\xA4rz";
  startShop({latin1, unnamed});
  const HttpResponse first = httpRequest(get(QStringLiteral("/")));
  // The body keeps the raw bytes; only text() decodes.
  EXPECT_EQ(first.body, QByteArray("M\xE4rz"));
  EXPECT_EQ(first.text(), QStringLiteral("März"));
  EXPECT_EQ(httpRequest(get(QStringLiteral("/"))).text(), QStringLiteral("März"));
}

TEST_F(HttpTest, AnswersAnAuthenticationChallengeOnlyWhenAUserIsGiven) {
  // The second account has an empty password: the user name alone decides whether the challenge is
  // answered.
  const struct {
    const char* user;
    const char* password;
  } accounts[] = {{"shop", "geheim"}, {"shop", ""}};
  for (const auto& account : accounts) {
    ShopStep guarded;
    guarded.authUser = QString::fromUtf8(account.user);
    guarded.authPassword = QString::fromUtf8(account.password);
    // Each account gets its own shop, so the request counts below start at zero.
    ScriptedShop guardedShop;
    ASSERT_TRUE(guardedShop.start({guarded})) << guardedShop.error().toStdString();
    HttpRequest request;
    request.url = guardedShop.url(QStringLiteral("/"));
    request.user = guarded.authUser;
    request.password = guarded.authPassword;
    EXPECT_EQ(httpRequest(request).statusCode, 200) << account.password;
    const QList<ShopRequest> requests = guardedShop.requests();
    // One call makes two requests: the first goes out without credentials and is challenged, the
    // second carries them.
    ASSERT_EQ(requests.size(), 2) << account.password;
    EXPECT_TRUE(requests[0].challenged);
    EXPECT_FALSE(requests[0].headers.contains(QStringLiteral("authorization")));
    EXPECT_FALSE(requests[1].challenged);

    request.user.clear();  // without a user the challenge stays unanswered
    const HttpResponse refused = httpRequest(request);
    EXPECT_EQ(refused.statusCode, 401);
    EXPECT_EQ(refused.reasonPhrase, QStringLiteral("Unauthorized"));
    // Two requests from the successful call plus one refused; a second attempt without a user
    // would make it four.
    EXPECT_EQ(guardedShop.requests().size(), 3);
    EXPECT_FALSE(guardedShop.requests().last().headers.contains(QStringLiteral("authorization")));
  }
}

TEST_F(HttpTest, FetchesOnlyHttpAndHttpsAlsoBehindARedirect) {
  ShopStep moved;
  moved.status = 302;
  moved.reason = QStringLiteral("Found");
  // A relative target, to be resolved against the address of the shop that sent it.
  moved.headers = {{QStringLiteral("Location"), QStringLiteral("/moved")}};
  ShopStep target;
  target.body = "moved here";
  startShop({moved, target});
  EXPECT_EQ(httpRequest(get(QStringLiteral("/a"))).body, QByteArray("moved here"));
  ASSERT_EQ(shop.requests().size(), 2);
  EXPECT_EQ(shop.requests()[1].path, QStringLiteral("/moved"));

  // Keeps the 302 and its reason and swaps only the target, so the scheme alone makes the
  // difference.
  ShopStep toFile = moved;
  toFile.headers = {{QStringLiteral("Location"), QStringLiteral("file:///etc/passwd")}};
  ScriptedShop redirecting;
  ASSERT_TRUE(redirecting.start({toFile})) << redirecting.error().toStdString();
  HttpRequest viaRedirect;
  viaRedirect.url = redirecting.url(QStringLiteral("/b"));
  EXPECT_EQ(failureOf(viaRedirect).number(), kUnsupportedProtocol);

  // The same number is expected as behind the redirect. A client that tried to reach the ftp or
  // gopher address would report another error, such as kCouldNotConnect.
  for (const char* url : {"ftp://127.0.0.1/orders.xml", "file:///etc/passwd", "gopher://127.0.0.1/"}) {
    HttpRequest other;
    other.url = QString::fromLatin1(url);
    EXPECT_EQ(failureOf(other).number(), kUnsupportedProtocol) << url;
  }
}

TEST_F(HttpTest, VerifiesTheCertificateAgainstTheSystemAndTheExtraCa) {
  ShopStep ok;
  ok.body = "secure";
  startShop({ok}, ScriptedShop::Transport::Https);
  // The fixture has cleared the extra CA, so nothing vouches for the test certificate yet.
  const HttpTransferError untrusted = failureOf(get(QStringLiteral("/")));
  EXPECT_EQ(untrusted.number(), kPeerFailedVerification) << untrusted.description().toStdString();
  EXPECT_FALSE(untrusted.requestSent());

  // Takes effect on the next request while the same shop keeps running.
  setExtraCaFile(test::testCertificates().caFile);
  EXPECT_EQ(httpRequest(get(QStringLiteral("/"))).body, QByteArray("secure"));
  // The host name is checked too, so the certificate has to cover "localhost" as well. The single
  // step of the list answers both requests.
  HttpRequest byName = get(QStringLiteral("/"));
  byName.url = QStringLiteral("https://localhost:%1/").arg(shop.port());
  EXPECT_EQ(httpRequest(byName).statusCode, 200);
  EXPECT_EQ(shop.requests().size(), 2);  // the refused handshake never became a request
}

TEST_F(HttpTest, TellsWhetherThePostWasDeliveredBeforeTheTransferFailed) {
  ShopStep readAndClose;
  // The shop reads the whole request and then hangs up, so the POST may have taken effect and
  // requestSent() must be true.
  readAndClose.close = ShopStep::Close::WithoutAnswer;
  ShopStep abort;
  abort.close = ShopStep::Close::Abort;
  startShop({readAndClose, abort});

  const HttpTransferError closed = failureOf(post(QStringLiteral("/function=IMPORT"), "a=1"));
  EXPECT_TRUE(closed.requestSent()) << closed.description().toStdString();
  EXPECT_EQ(shop.requests().value(0).body, QByteArray("a=1"));

  // The shop resets the connection without reading the body.
  const HttpTransferError reset = failureOf(post(QStringLiteral("/function=IMPORT"), QByteArray(4 << 20, 'x')));
  // 4 << 20 is 4,194,304 bytes, against three bytes in the next request. Neither a long nor a
  // short body may count as delivered when the shop resets without reading it.
  EXPECT_FALSE(reset.requestSent()) << reset.description().toStdString();
  const HttpTransferError smallReset = failureOf(post(QStringLiteral("/function=IMPORT"), "a=1"));
  EXPECT_FALSE(smallReset.requestSent()) << smallReset.description().toStdString();

  // The port is read before stop(), so that the request goes to an address where nobody listens
  // any more.
  const quint16 port = shop.port();
  shop.stop();
  HttpRequest refused = post(QString(), "a=1");
  refused.url = QStringLiteral("http://127.0.0.1:%1/function=IMPORT").arg(port);
  const HttpTransferError nobody = failureOf(refused);
  EXPECT_EQ(nobody.number(), kCouldNotConnect);
  EXPECT_FALSE(nobody.requestSent());
}

TEST_F(HttpTest, ASilentShopRunsIntoTheReceiveLimit) {
  ShopStep silent;
  // The answer would come after 4 seconds but the limit is 1000 ms, which leaves a wide margin on
  // a slow machine. The request itself was written before the wait, hence requestSent() is true.
  silent.delaySeconds = 4;
  startShop({silent});
  HttpRequest request = get(QStringLiteral("/"));
  request.timeouts.receiveMs = 1000;
  const HttpTransferError error = failureOf(request);
  EXPECT_EQ(error.number(), kTimedOut) << error.description().toStdString();
  EXPECT_TRUE(error.requestSent());
}

}  // namespace
}  // namespace zamo::net
