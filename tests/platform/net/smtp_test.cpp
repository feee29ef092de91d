/*
 * Sends mails through SmtpSession to a local SmtpPeer and compares what the session reported with
 * what the peer saw. The static send() wires the session's callbacks to a Reports list, fills
 * server and message, and returns the lines in order. Problems show up in two ways: replies
 * refusing a receiver or a login arrive through onError, while failed encryption is raised as an
 * Error. The tests cover the choice of encryption, the order of reports, refused receivers and the
 * login.
 */
#include "platform/net/smtp.h"

#include <gtest/gtest.h>

#include "platform/net/tls.h"
#include "platform/values/error.h"
#include "support/qt_printers.h"
#include "support/smtp_peer.h"

namespace zamo::net {
namespace {

using test::SmtpPeer;

// Numbers of raised errors are negative here, whereas onError passes on the positive reply codes
// of the server, such as 550.
constexpr int kUseSslFailed = -64;
constexpr int kSmtpPeerFailedVerification = -60;

// The reports of one session, in the order they came.
struct Reports {
  QStringList lines;  // "connect: ...", "send: ...", "close: ...", "error 550: ..."
};

class SmtpTest : public ::testing::Test {
 protected:
  // The test CA is trusted by default, so that the TLS cases can succeed; a test that needs a
  // distrusted peer clears it itself.
  SmtpTest() { setExtraCaFile(test::testCertificates().caFile); }
  ~SmtpTest() override { setExtraCaFile(QString()); }

  static SmtpPeer::Options peerWith(SmtpPeer::Tls tls) {
    SmtpPeer::Options options;
    options.tls = tls;
    return options;
  }

  // Sends a short mail to the peer; the reports collected, also when send() raised.
  static Reports send(const SmtpPeer& peer, SmtpSecurity security, const QString& receivers = QStringLiteral("to@shop.test"),
                      const QString& user = QString(), const QString& password = QString()) {
    // Declared before the session because the callbacks hold a reference to it: locals are
    // destroyed in reverse order, so the list outlives the session.
    Reports reports;
    SmtpSession session;
    // The callbacks have to be in place before send() runs. Each reads status() at the moment it
    // is called, which yields the server reply belonging to that stage.
    session.onConnect = [&] { reports.lines << QStringLiteral("connect: ") + session.status(); };
    session.onSend = [&] { reports.lines << QStringLiteral("send: ") + session.status(); };
    session.onClose = [&] { reports.lines << QStringLiteral("close: ") + session.status(); };
    session.onError = [&](int number, const QString& text) {
      reports.lines << QStringLiteral("error %1: %2").arg(number).arg(text);
    };
    SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = peer.port();
    server.security = security;
    server.user = user;
    server.password = password;
    SmtpMessage message;
    message.sender = QStringLiteral("ZAMO <zamo@shop.test>");
    message.receivers = receivers;
    message.subject = QStringLiteral("Test");
    message.body = QStringLiteral("Hallo");
    session.send(server, message);
    return reports;
  }

  static int failureOf(const SmtpPeer& peer, SmtpSecurity security) {
    // Returns 0 when nothing was raised, which no expected error number equals.
    try {
      send(peer, security);
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }
};

TEST_F(SmtpTest, EncryptsAsTheServerSettingAsks) {
  // The last field is what the peer must note about the mail. StartTlsWhenOffered appears twice:
  // it goes plain when the peer offers nothing and encrypts when it does.
  const struct {
    SmtpPeer::Tls peer;
    SmtpSecurity security;
    bool tls;
  } cases[] = {
      {SmtpPeer::Tls::None, SmtpSecurity::StartTlsWhenOffered, false},  // not offered: plain
      {SmtpPeer::Tls::StartTls, SmtpSecurity::StartTlsWhenOffered, true},
      {SmtpPeer::Tls::StartTls, SmtpSecurity::StartTls, true},
      {SmtpPeer::Tls::Implicit, SmtpSecurity::ImplicitTls, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.peer));
    // A fresh peer per case, so that exactly one mail is expected each time.
    SmtpPeer peer;
    ASSERT_TRUE(peer.start(peerWith(c.peer))) << peer.error().toStdString();
    send(peer, c.security);
    // Stops the test on a wrong count, because the next line reads the first element.
    ASSERT_EQ(peer.mails().size(), 1);
    EXPECT_EQ(peer.mails()[0].tls, c.tls);
  }
}

TEST_F(SmtpTest, NeverFallsBackToPlainWhenStartTlsIsRequiredOrFails) {
  SmtpPeer plain;
  ASSERT_TRUE(plain.start(peerWith(SmtpPeer::Tls::None))) << plain.error().toStdString();
  // The peer does not offer STARTTLS, so a session that requires it must give up before the mail
  // command.
  EXPECT_EQ(failureOf(plain, SmtpSecurity::StartTls), kUseSslFailed);
  EXPECT_TRUE(plain.events(QStringLiteral("mail")).isEmpty());

  SmtpPeer untrusted;
  SmtpPeer::Options options = peerWith(SmtpPeer::Tls::StartTls);
  // The login is set up so that a session that went on would leave an "auth" event behind.
  options.user = QStringLiteral("zamo");
  options.password = QStringLiteral("geheim");
  ASSERT_TRUE(untrusted.start(options)) << untrusted.error().toStdString();
  // Withdraws the CA the fixture installed. The peer still offers STARTTLS, but its certificate
  // can no longer be verified.
  setExtraCaFile(QString());
  int number = 0;
  // Written out because failureOf() passes no user or password.
  try {
    send(untrusted, SmtpSecurity::StartTlsWhenOffered, QStringLiteral("to@shop.test"), options.user, options.password);
  } catch (const Error& e) {
    number = e.number();
  }
  // "When offered" allows plain text only if the peer has no STARTTLS. Once the handshake fails,
  // the session must end, with neither password nor mail sent.
  EXPECT_EQ(number, kSmtpPeerFailedVerification);
  EXPECT_TRUE(untrusted.events(QStringLiteral("auth")).isEmpty());
  EXPECT_TRUE(untrusted.events(QStringLiteral("mail")).isEmpty());
  EXPECT_TRUE(untrusted.mails().isEmpty());
}

TEST_F(SmtpTest, ReportsTheRepliesInOrderAndEveryRefusedReceiver) {
  SmtpPeer::Options options = peerWith(SmtpPeer::Tls::None);
  options.refuse = QStringList{QStringLiteral("a@shop.test"), QStringLiteral("c@shop.test")};
  SmtpPeer peer;
  ASSERT_TRUE(peer.start(options)) << peer.error().toStdString();

  // Covers both separators, ";" and ",", and a receiver with a display name.
  const Reports reports = send(peer, SmtpSecurity::StartTlsWhenOffered,
                               QStringLiteral("a@shop.test; Bea <b@shop.test>, c@shop.test"));
  // The accepted receiver b leaves no line; a and c each report their refusal and the mail still
  // goes out. The greeting is compared whole, version text included, so a change in it breaks this
  // test.
  EXPECT_EQ(reports.lines, (QStringList{QStringLiteral("connect: 220 peer.test Python SMTP 1.4.3"),
                                        QStringLiteral("error 550: 5.1.1 <a@shop.test>: Recipient address rejected"),
                                        QStringLiteral("error 550: 5.1.1 <c@shop.test>: Recipient address rejected"),
                                        QStringLiteral("send: 250 2.0.0 Message accepted"),
                                        QStringLiteral("close: 221 Bye")}));
  ASSERT_EQ(peer.mails().size(), 1);
  // Only the bare address reaches the peer, without "Bea"; the sender loses "ZAMO" in the same
  // way.
  EXPECT_EQ(peer.mails()[0].to, QStringList{QStringLiteral("b@shop.test")});
  EXPECT_EQ(peer.mails()[0].from, QStringLiteral("zamo@shop.test"));

  // Every receiver refused: nothing is sent, the refusals are the report, nothing is raised.
  const Reports none = send(peer, SmtpSecurity::StartTlsWhenOffered, QStringLiteral("a@shop.test,c@shop.test"));
  // The four lines are connect, two refusals and close. A "send:" line is missing because no
  // message was transferred.
  EXPECT_EQ(none.lines.size(), 4) << none.lines.join(u'|').toStdString();
  EXPECT_TRUE(none.lines.value(2).startsWith(QLatin1String("error 550: 5.1.1 <c@shop.test>")));
  EXPECT_EQ(none.lines.value(3), QStringLiteral("close: 221 Bye"));
  // Still the one mail from the first call.
  EXPECT_EQ(peer.mails().size(), 1);
}

TEST_F(SmtpTest, LogsInOnlyWithAUserAndSendsAnEmptyPassword) {
  SmtpPeer::Options options = peerWith(SmtpPeer::Tls::StartTls);
  // Only the user is set, so the peer expects that name with the password left at its default.
  options.user = QStringLiteral("zamo");
  SmtpPeer peer;
  ASSERT_TRUE(peer.start(options)) << peer.error().toStdString();

  send(peer, SmtpSecurity::StartTls, QStringLiteral("to@shop.test"), QStringLiteral("zamo"), QString());
  ASSERT_EQ(peer.events(QStringLiteral("auth")).size(), 1);
  EXPECT_EQ(peer.events(QStringLiteral("auth"))[0].value(QStringLiteral("password")).toString(), QString());
  // The login came after the switch to TLS, so the password did not travel in plain text.
  EXPECT_TRUE(peer.events(QStringLiteral("auth"))[0].value(QStringLiteral("tls")).toBool());
  ASSERT_EQ(peer.mails().size(), 1);
  EXPECT_EQ(peer.mails()[0].user, QStringLiteral("zamo"));

  // A rejected login is reported with the peer's 535 reply and not raised, so send() returns
  // normally here.
  const Reports wrong = send(peer, SmtpSecurity::StartTls, QStringLiteral("to@shop.test"), QStringLiteral("zamo"),
                             QStringLiteral("falsch"));
  EXPECT_TRUE(wrong.lines.contains(QStringLiteral("error 535: 5.7.8 Authentication credentials invalid")))
      << wrong.lines.join(u'|').toStdString();
  const Reports anonymous = send(peer, SmtpSecurity::StartTls);  // the peer wants a login
  EXPECT_TRUE(anonymous.lines.value(1).startsWith(QLatin1String("error 530"))) << anonymous.lines.join(u'|').toStdString();
  // The accepted and the wrong login make two; the anonymous session must not try one.
  EXPECT_EQ(peer.events(QStringLiteral("auth")).size(), 2);
  EXPECT_EQ(peer.mails().size(), 1);
}

}  // namespace
}  // namespace zamo::net
