/*
 * Sends mails through clsEMail::gbSendEMail and SendLogEMail to SMTP peers that the tests start
 * themselves, and compares what a peer received with the result text, the status and error texts
 * and the log. MailTest holds one mail object and the two output texts, so a test that sends
 * several times also shows whether anything of the previous send is left behind. SendLogEMailTest
 * adds the settings from which SendLogEMail takes sender, receiver and server. A peer has to be
 * started before its address or port is used.
 */
#include "transfer/mail.h"

#include <gtest/gtest.h>

#include "foundation/log.h"
#include "platform/net/tls.h"
#include "support/qt_printers.h"
#include "support/smtp_peer.h"
#include "transfer/order_reader_fixture.h"

namespace zamo {
namespace {

using test::ReceivedMail;
using test::SmtpPeer;

// Replies of the peer as they turn up in the status text, joined with ';'. A complete send yields
// all three in this order, a send whose receivers are all refused lacks kAccepted, and one that
// stops at the certificate check has kGreeting alone.
const QString kGreeting = QStringLiteral("220 peer.test Python SMTP 1.4.3");
const QString kAccepted = QStringLiteral("250 2.0.0 Message accepted");
const QString kBye = QStringLiteral("221 Bye");

// One entry of the errors text. Several refusals are joined with ';' in the order of the
// receivers.
QString refusal(const QString& address) {
  return QStringLiteral("Error 550: 5.1.1 <%1>: Recipient address rejected").arg(address);
}

// The log of OrderReaderTest, the test CA trusted, and a plain SMTP peer started on demand.
class MailTest : public test::OrderReaderTest {
 protected:
  // The CA setting lives outside the fixture, so the destructor clears it again; otherwise the
  // test CA would stay trusted for later tests in the same process.
  MailTest() { net::setExtraCaFile(test::testCertificates().caFile); }
  ~MailTest() override { net::setExtraCaFile(QString()); }

  // A failed ASSERT_TRUE leaves only this helper and not the calling test, which then runs on
  // without a peer. The peer's own error text in the message names the first cause.
  void startPeer(SmtpPeer& peer, SmtpPeer::Tls tls = SmtpPeer::Tls::None, const QStringList& refuse = {}) {
    SmtpPeer::Options options;
    options.tls = tls;
    options.refuse = refuse;
    ASSERT_TRUE(peer.start(options)) << peer.error().toStdString();
  }

  // A mail to `receiver` through `server` without attachments; the texts land in status/errors.
  QString send(const QString& server, const QString& receiver = QStringLiteral("to@shop.test"),
               const QString& subject = QStringLiteral("Test")) {
    // The two empty texts behind the server stand in the places of user and password, so this
    // helper sends without a login.
    return mail.gbSendEMail(QStringLiteral("zamo@shop.test"), receiver, subject, QStringLiteral("Hallo"), server, QString(),
                            QString(), status, errors);
  }

  clsEMail mail;
  // Both texts are expected to describe the last send only: a send that fails before it reaches
  // the server leaves status empty even if the send before had filled it.
  QString status;
  QString errors;
};

TEST_F(MailTest, ReadsPrefixHostAndPortOfTheServerText) {
  SmtpPeer plain;
  SmtpPeer startTls;
  SmtpPeer implicit;
  startPeer(plain);
  startPeer(startTls, SmtpPeer::Tls::StartTls);
  startPeer(implicit, SmtpPeer::Tls::Implicit);
  // Without a prefix, encryption is used when the peer offers it; "TLS;" insists on STARTTLS, and
  // "SSL;" starts with TLS at once. The prefixes count in upper case only.
  const struct {
    SmtpPeer* peer;
    QString server;  // %1: the peer's port
    bool sent;
    bool tls;
  } cases[] = {
      {&plain, QStringLiteral("127.0.0.1:%1"), true, false},
      {&startTls, QStringLiteral("127.0.0.1:%1"), true, true},  // offered, so taken
      {&startTls, QStringLiteral("TLS;127.0.0.1:%1"), true, true},
      {&plain, QStringLiteral("TLS;127.0.0.1:%1"), false, false},  // STARTTLS required but not offered
      {&implicit, QStringLiteral("SSL;127.0.0.1:%1"), true, true},
      {&startTls, QStringLiteral("tls;127.0.0.1:%1"), false, false},  // lower case: part of the host name
      {&implicit, QStringLiteral("ssl;127.0.0.1:%1"), false, false},
  };
  for (const auto& c : cases) {
    const QString server = c.server.arg(c.peer->port());
    SCOPED_TRACE(server.toStdString());
    // Emptied for each case, so that the line count below belongs to this send alone.
    test::writeBytes(gsLogFile, QByteArray());
    // The peers serve several rows and keep their mails, so only the increase counts: startTls
    // holds 1 mail after the second row, 2 after the third and still 2 after the lower-case one.
    const qsizetype before = c.peer->mails().size();
    EXPECT_EQ(send(server), c.sent ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_TRUE(errors.isEmpty());
    // Has to be an ASSERT, because last() below needs a mail in the list.
    ASSERT_EQ(c.peer->mails().size(), before + (c.sent ? 1 : 0));
    if (c.sent) {
      EXPECT_EQ(c.peer->mails().last().tls, c.tls);
      EXPECT_EQ(status, QStringList({kGreeting, kAccepted, kBye}).join(u';'));
      EXPECT_TRUE(logMessages().isEmpty());
    } else {
      ASSERT_EQ(logMessages().size(), 1);
      // Only the fixed start of the line is compared, as the rest depends on the cause of the
      // failure.
      EXPECT_TRUE(logMessages()[0].startsWith(QStringLiteral("FEHLER: E-Mail senden,"))) << logMessages()[0].toStdString();
    }
  }
  // A port that is not a number fails with its own message. value(0) yields an empty text if
  // nothing was logged, where an index would go out of range.
  test::writeBytes(gsLogFile, QByteArray());
  EXPECT_EQ(send(QStringLiteral("127.0.0.1:25x")), QStringLiteral("False"));
  EXPECT_EQ(logMessages().value(0), QStringLiteral("FEHLER: E-Mail senden,Typen unverträglich"));
}

TEST_F(MailTest, SendsTextAndAttachmentsByteForByte) {
  SmtpPeer peer;
  startPeer(peer);
  QByteArray binary;
  // All 256 byte values, then doubled to 512 bytes, so NUL, lone CR and LF and bytes above 127
  // have to survive the transfer.
  for (int i = 0; i < 256; ++i) binary.append(static_cast<char>(i));
  binary += binary;
  const QString first = path(QStringLiteral("daten.bin"));
  const QString second = path(QStringLiteral("ZAMO_2602030905.LOG"));
  test::writeBytes(first, binary);
  // Holds what mail transport tends to change: a blank before the line end, a byte outside ASCII
  // and a line with a single dot, which in SMTP marks the end of the message unless it is escaped
  // or encoded.
  test::writeBytes(second, QByteArray("Zeile 1 \r\nZeile \xE4\r\n.\r\n"));

  // The attachments sit in the second and fourth of the optional places. The empty places before
  // them are skipped, so three parts arrive: the text and two files.
  EXPECT_EQ(mail.gbSendEMail(QStringLiteral("ZAMO <zamo@shop.test>"), QStringLiteral("to@shop.test"),
                             QStringLiteral("Prüfung € 1"), QStringLiteral("Grüße\r\nZeile 2"), peer.address(), QString(),
                             QString(), status, errors, QString(), first, QString(), second),
            QStringLiteral("True"));
  ASSERT_EQ(peer.mails().size(), 1);
  const ReceivedMail received = peer.mails()[0];
  EXPECT_EQ(received.subject, QStringLiteral("Prüfung ? 1"));  // ISO-8859-1 has no euro sign
  EXPECT_EQ(received.from, QStringLiteral("zamo@shop.test"));
  ASSERT_EQ(received.parts.size(), 3);
  EXPECT_EQ(received.parts[0].contentType, QStringLiteral("text/plain"));
  EXPECT_EQ(received.parts[0].charset, QStringLiteral("iso-8859-1"));
  // The literal is split because "\xDFe" would be read as one hex escape, e being a hex digit.
  EXPECT_EQ(received.parts[0].payload, QByteArray("Gr\xFC\xDF" "e\r\nZeile 2"));
  EXPECT_EQ(received.parts[1].contentType, QStringLiteral("application/text"));
  EXPECT_EQ(received.parts[1].filename, QStringLiteral("daten.bin"));
  EXPECT_EQ(received.parts[1].payload, binary);
  EXPECT_EQ(received.parts[2].filename, QStringLiteral("ZAMO_2602030905.LOG"));
  EXPECT_EQ(received.parts[2].payload, QByteArray("Zeile 1 \r\nZeile \xE4\r\n.\r\n"));
  EXPECT_TRUE(errors.isEmpty());

  // A missing attachment is a failure of the send itself: nothing goes out.
  EXPECT_EQ(mail.gbSendEMail(QStringLiteral("zamo@shop.test"), QStringLiteral("to@shop.test"), QStringLiteral("x"), QString(),
                             peer.address(), QString(), QString(), status, errors, path(QStringLiteral("fehlt.txt"))),
            QStringLiteral("False"));
  // Compares the whole log, so it also shows that the successful send before wrote no line.
  EXPECT_EQ(logMessages(), QStringList{QStringLiteral("FEHLER: E-Mail senden,Datei nicht gefunden: ") + path(QStringLiteral("fehlt.txt"))});
  // Not even the greeting is there, although the peer is running: the file is looked for before
  // the server is contacted.
  EXPECT_TRUE(status.isEmpty());
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(peer.mails().size(), 1);
}

TEST_F(MailTest, ReportsRefusedReceiversTogetherAndEachSendOnItsOwn) {
  SmtpPeer peer;
  startPeer(peer, SmtpPeer::Tls::None, {QStringLiteral("a@shop.test"), QStringLiteral("b@shop.test")});
  // Receivers may be separated by ';' or, as in the next send, by a comma with a blank.
  EXPECT_EQ(send(peer.address(), QStringLiteral("a@shop.test;b@shop.test")), QStringLiteral("False"));
  EXPECT_EQ(errors, refusal(QStringLiteral("a@shop.test")) + u';' + refusal(QStringLiteral("b@shop.test")));
  // With no receiver left there is no message to accept, so the greeting is followed directly by
  // the goodbye.
  EXPECT_EQ(status, kGreeting + u';' + kBye);
  EXPECT_TRUE(logMessages().isEmpty());  // the callers write the refusals

  // One refused, one taken: the mail goes out and the refusal is still reported.
  EXPECT_EQ(send(peer.address(), QStringLiteral("a@shop.test, c@shop.test")), QStringLiteral("False"));
  EXPECT_EQ(errors, refusal(QStringLiteral("a@shop.test")));
  ASSERT_EQ(peer.mails().size(), 1);
  EXPECT_EQ(peer.mails()[0].to, QStringList{QStringLiteral("c@shop.test")});

  // The same mail object sends again, so an error kept from the send before would show here.
  EXPECT_EQ(send(peer.address(), QStringLiteral("c@shop.test")), QStringLiteral("True"));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(status, QStringList({kGreeting, kAccepted, kBye}).join(u';'));
}

TEST_F(MailTest, LineBreaksInHeaderValuesAddNoHeader) {
  SmtpPeer peer;
  startPeer(peer);
  EXPECT_EQ(send(peer.address(), QStringLiteral("to@shop.test"), QStringLiteral("Hallo\r\nBcc: evil@x.test")), QStringLiteral("True"));
  // A sender or receiver made of two lines becomes one address, which the server refuses.
  EXPECT_EQ(send(peer.address(), QStringLiteral("to@shop.test\r\nBcc: evil@x.test")), QStringLiteral("False"));
  EXPECT_EQ(mail.gbSendEMail(QStringLiteral("zamo@shop.test\r\nBcc: evil@x.test"), QStringLiteral("to@shop.test"),
                             QStringLiteral("x"), QString(), peer.address(), QString(), QString(), status, errors),
            QStringLiteral("False"));
  // Belongs to the last send, the one with the two-line sender, since each send replaces errors.
  EXPECT_TRUE(errors.startsWith(QLatin1String("Error 501: "))) << errors.toStdString();
  // Of the three sends only the first, with the two-line subject, got through.
  ASSERT_EQ(peer.mails().size(), 1);
  for (const ReceivedMail& received : peer.mails()) {
    EXPECT_EQ(received.to, QStringList{QStringLiteral("to@shop.test")});
    for (const auto& [name, value] : received.headers) EXPECT_NE(name.toLower(), QStringLiteral("bcc")) << value.toStdString();
    // Searches the raw bytes too, in case a stray header line escaped the parsed list.
    EXPECT_FALSE(received.raw.contains("\r\nBcc:"));
  }
  // CR and LF are dropped without a blank in their place, which joins "Hallo" and "Bcc:".
  EXPECT_EQ(peer.mails()[0].subject, QStringLiteral("HalloBcc: evil@x.test"));
}

TEST_F(MailTest, RefusesAStartTlsServerItCannotTrustWithoutFallingBackToPlain) {
  SmtpPeer peer;
  // Filled in by hand because startPeer has no parameters for a login.
  SmtpPeer::Options options;
  options.tls = SmtpPeer::Tls::StartTls;
  options.user = QStringLiteral("zamo");
  options.password = QStringLiteral("geheim");
  ASSERT_TRUE(peer.start(options)) << peer.error().toStdString();
  // Takes back the trust that the constructor set up, so the peer's certificate fails the check
  // after STARTTLS.
  net::setExtraCaFile(QString());
  EXPECT_EQ(mail.gbSendEMail(QStringLiteral("zamo@shop.test"), QStringLiteral("to@shop.test"), QStringLiteral("x"), QString(),
                             peer.address(), QStringLiteral("zamo"), QStringLiteral("geheim"), status, errors),
            QStringLiteral("False"));
  // Neither login nor sender may reach the peer once the check has failed, or they would have gone
  // over an unencrypted connection.
  EXPECT_TRUE(peer.events(QStringLiteral("auth")).isEmpty());
  EXPECT_TRUE(peer.events(QStringLiteral("mail")).isEmpty());
  EXPECT_EQ(status, kGreeting);
  ASSERT_EQ(logMessages().size(), 1);
  EXPECT_TRUE(logMessages()[0].startsWith(QStringLiteral("FEHLER: E-Mail senden,SSL certificate problem")))
      << logMessages()[0].toStdString();
  // The password must not appear in the trace, whatever else is written there about the failed
  // connection.
  EXPECT_FALSE(traceMessages().join(u'\n').contains(QLatin1String("geheim")));

  net::setExtraCaFile(test::testCertificates().caFile);  // trusted: sent encrypted, with the login
  EXPECT_EQ(mail.gbSendEMail(QStringLiteral("zamo@shop.test"), QStringLiteral("to@shop.test"), QStringLiteral("x"), QString(),
                             peer.address(), QStringLiteral("zamo"), QStringLiteral("geheim"), status, errors),
            QStringLiteral("True"));
  ASSERT_EQ(peer.mails().size(), 1);
  EXPECT_TRUE(peer.mails()[0].tls);
  EXPECT_EQ(peer.mails()[0].user, QStringLiteral("zamo"));
}

class SendLogEMailTest : public MailTest {
 protected:
  // Leaves LOGEMailOption to the test. The peer must be running already, as its address goes into
  // the settings.
  void configure(const SmtpPeer& peer) {
    cfg.LOGEMailAddressSender = QStringLiteral("zamo@shop.test");
    cfg.LOGEMailAddressReceiver = QStringLiteral("admin@shop.test");
    cfg.LOGEMailSMTPServer = peer.address();
  }
};

TEST_F(SendLogEMailTest, SendsByOptionAndErrorFlag) {
  SmtpPeer peer;
  startPeer(peer);
  configure(peer);
  WriteLog(gsLogFile, QStringLiteral("Import gestartet"));
  // Option 0 sends nothing, 1 sends only when an error is flagged, 2 sends in both cases, and 3
  // behaves like 0.
  const struct {
    int option;
    bool errorSinceMail;
    bool sent;
  } cases[] = {
      {0, true, false}, {1, false, false}, {1, true, true}, {2, false, true}, {2, true, true}, {3, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << ", error " << c.errorSinceMail);
    cfg.LOGEMailOption = static_cast<std::int16_t>(c.option);
    gbErrorSinceMail = c.errorSinceMail;
    // Read before the call, because a successful send appends its own OK line afterwards. The
    // attachment therefore equals this state, and the second mail already contains the OK line of
    // the first.
    const QByteArray logBefore = test::readBytes(gsLogFile);
    const qsizetype mailsBefore = peer.mails().size();
    EXPECT_EQ(SendLogEMail(gsLogFile), c.sent);
    // SendLogEMail only reads the flag; it stays set even after a successful send.
    EXPECT_EQ(gbErrorSinceMail, c.errorSinceMail);
    ASSERT_EQ(peer.mails().size(), mailsBefore + (c.sent ? 1 : 0));
    const QStringList lines = logMessages();
    if (!c.sent) {
      EXPECT_EQ(test::readBytes(gsLogFile), logBefore);
      continue;
    }
    EXPECT_EQ(lines.last(), QStringLiteral("LOG-File per E-Mail gesendet: OK"));
    const ReceivedMail received = peer.mails().last();
    EXPECT_EQ(received.subject, QStringLiteral("ZAMO LOG-File"));
    EXPECT_EQ(received.to, QStringList{QStringLiteral("admin@shop.test")});
    ASSERT_EQ(received.parts.size(), 2);
    // The mail has no text of its own, yet the empty text part is still sent ahead of the
    // attachment.
    EXPECT_EQ(received.parts[0].payload, QByteArray());
    EXPECT_EQ(received.parts[1].filename, QStringLiteral("ZAMO_2602030905.LOG"));
    EXPECT_EQ(received.parts[1].payload, logBefore);
  }
}

TEST_F(SendLogEMailTest, LogsMissingSettingsAndRefusals) {
  SmtpPeer peer;
  startPeer(peer, SmtpPeer::Tls::None, {QStringLiteral("admin@shop.test")});
  configure(peer);
  WriteLog(gsLogFile, QStringLiteral("Import gestartet"));
  cfg.LOGEMailOption = 2;
  // An empty receiver counts as a configuration error and gets its own log line; the second call,
  // with the receiver restored, gets as far as the refusal by the peer.
  cfg.LOGEMailAddressReceiver.clear();
  EXPECT_FALSE(SendLogEMail(gsLogFile));
  cfg.LOGEMailAddressReceiver = QStringLiteral("admin@shop.test");
  EXPECT_FALSE(SendLogEMail(gsLogFile));
  EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("Import gestartet"),
                                        QStringLiteral("FEHLER: E-Mail senden, Konfigurationsfehler"),
                                        QStringLiteral("FEHLER: E-Mail senden,") + refusal(QStringLiteral("admin@shop.test"))}));
  // Both error lines also appear in the list, in the same order. The first entry of each is left
  // out of the comparison.
  EXPECT_EQ(listRows.mid(1), logMessages().mid(1));
  EXPECT_TRUE(peer.mails().isEmpty());
}

}  // namespace
}  // namespace zamo
