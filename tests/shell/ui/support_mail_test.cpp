/*
 * Checks the copy of an INI file without its passwords, the choice of the newest order file, and
 * the two mails sent from the main window's menu. The first two are called directly on files below
 * the fixture's folder. The mail tests start an SMTP peer, write its address into the
 * configuration, trigger the menu entry, and then compare the received mail and the last log line.
 * The peer has to run before configure, because its address is one of the settings.
 */
#include "shell/ui/support_mail.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/smtp_peer.h"
#include "window_fixture.h"

namespace zamo {
namespace {

using test::readBytes;
using test::ReceivedMail;
using test::SmtpPeer;
using test::writeBytes;

// Sets the modification time of an existing file. Qt changes file times only through an open
// handle, and ReadWrite opens without truncating, so the content stays. A failed ASSERT leaves
// only this helper: the failure is recorded, but the calling test goes on.
void setChangeTime(const QString& file, const QDateTime& time) {
  QFile handle(file);
  ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
  ASSERT_TRUE(handle.setFileTime(time, QFileDevice::FileModificationTime));
}

// GoogleTest builds a new fixture object for each test, so the peer starts without mails and the
// counts below cover one test alone.
class SupportMailTest : public test::WindowTest {
 protected:
  void startPeer() { ASSERT_TRUE(peer.start({})) << peer.error().toStdString(); }

  SmtpPeer peer;
};

// Every password value goes, in every section, under the registry's password keys and under any
// key named like one ("Password", "Passwort"); every other byte stays.
TEST_F(SupportMailTest, ConfigurationCopyHasNoPasswordValues) {
  const QString source = path(QStringLiteral("source.ini"));
  // The key decides, not the value or the section: XMLHTTPAddress keeps its $XMLHTTPPassword$
  // placeholder, while OLPassword is emptied under [Eigenes] too. Everything up to the equals sign
  // stays, so " LOGEMailSMTPPassword = geheim " becomes " LOGEMailSMTPPassword =" with its leading
  // space. The lone byte FC is not valid UTF-8, so a copy made by decoding and encoding the text
  // as UTF-8 would fail the comparison.
  writeBytes(source,
             "[Interface]\r\n"
             "OLUser=sa\r\n"
             "OLPassword=#%#jqJ$zSK$\r\n"
             " LOGEMailSMTPPassword = geheim \r\n"
             "SupportEMailSMTPPassword=noch-geheimer\r\n"
             "Shopname=M\xFC" "ller\r\n"
             "[SellOrderImport]\r\n"
             "XMLHTTPPassword=abc\r\n"
             "FTPPassword=ftp-geheim\r\n"
             "XMLHTTPAddress=https://shop.example.com/orders.php?pw=$XMLHTTPPassword$\r\n"
             "[DataUpload]\r\n"
             "FTPProxyPassword=proxy\r\n"
             "[Plenty]\r\n"
             "PlentyPassword=plenty\r\n"
             "[Eigenes]\r\n"
             "ArchivPasswort=geht\r\n"
             "ZipPassword=geht\r\n"
             "OLPassword=auch-hier\r\n");
  const QString copy = path(QStringLiteral("copy.ini"));
  QString error;
  ASSERT_TRUE(ui::writeConfigurationWithoutPasswords(source, copy, error)) << error.toStdString();
  EXPECT_EQ(readBytes(copy), QByteArray("[Interface]\r\n"
                                        "OLUser=sa\r\n"
                                        "OLPassword=\r\n"
                                        " LOGEMailSMTPPassword =\r\n"
                                        "SupportEMailSMTPPassword=\r\n"
                                        "Shopname=M\xFC" "ller\r\n"
                                        "[SellOrderImport]\r\n"
                                        "XMLHTTPPassword=\r\n"
                                        "FTPPassword=\r\n"
                                        "XMLHTTPAddress=https://shop.example.com/orders.php?pw=$XMLHTTPPassword$\r\n"
                                        "[DataUpload]\r\n"
                                        "FTPProxyPassword=\r\n"
                                        "[Plenty]\r\n"
                                        "PlentyPassword=\r\n"
                                        "[Eigenes]\r\n"
                                        "ArchivPasswort=\r\n"
                                        "ZipPassword=\r\n"
                                        "OLPassword=\r\n"));
  // The copy still holds the rest of the configuration, so neither the group nor others may read
  // it.
  EXPECT_EQ(QFile(copy).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

  EXPECT_FALSE(ui::writeConfigurationWithoutPasswords(path(QStringLiteral("fehlt.ini")), copy, error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(SupportMailTest, NewestOrderFileByChangeTime) {
  const QString folder = path(QStringLiteral("archive"));
  EXPECT_EQ(ui::newestOrderFile(folder), QString());  // holds only the ERRORS folder
  const QDateTime base(QDate(2026, 2, 1), QTime(8, 0));
  // Minutes after 08:00: a gets 08:05, b and c 08:20, d 09:00. The upper-case suffix of b.XML
  // shows that the suffix is matched without regard to case.
  for (const auto& [name, minutes] : {std::pair{"a.xml", 5}, std::pair{"b.XML", 20}, std::pair{"c.xml", 20},
                                      std::pair{"d.csv", 60}}) {
    const QString file = folder + u'/' + QString::fromLatin1(name);
    writeBytes(file, "<x/>");
    // The time is set after the write, since writing would move it to the present again.
    setChangeTime(file, base.addSecs(minutes * 60));
  }
  // b and c tie; the first in the listing wins. The newer CSV file is no order file here.
  EXPECT_EQ(ui::newestOrderFile(folder), folder + QStringLiteral("/b.XML"));
}

// The support mail: the text asked for, the log, the configuration without its passwords and the
// newest archived and failed order files, through the support mail settings.
TEST_F(SupportMailTest, SupportMailSendsTheFilesToTheSupportAddress) {
  startPeer();
  // The log mail password is set only so that the attached configuration has a known value that
  // must be missing from it.
  configure({QStringLiteral("Interface|SupportEMailAddress=support@zamo.test"),
             QStringLiteral("Interface|SupportEMailAddressSender=lager@shop.test"),
             QStringLiteral("Interface|SupportEMailSMTPServer=") + peer.address(),
             QStringLiteral("Interface|SupportInstallationName=Lager Nord"),
             QStringLiteral("Interface|LOGEMailSMTPPassword=LogGeheim")});
  writeBytes(path(QStringLiteral("archive/alt.xml")), "<alt/>");
  // Only alt.xml is dated back; neu.xml keeps the time of its writing and is therefore the newer
  // of the two.
  setChangeTime(path(QStringLiteral("archive/alt.xml")), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
  writeBytes(path(QStringLiteral("archive/neu.xml")), "<neu/>");
  writeBytes(path(QStringLiteral("archive/ERRORS/kaputt.xml")), "<kaputt/>");
  // Stands in for the input box, so no person is needed; the returned text becomes the first part
  // of the mail.
  ui::windowHooks().askText = [](const QString& prompt) {
    EXPECT_EQ(prompt, QStringLiteral("Zusätzliche Informationen zum Support:"));
    return QStringLiteral("Bitte prüfen");
  };

  // The mails are read right afterwards without waiting, so the sending has to be complete when
  // this call returns.
  trigger("mnuSendLog2Brightmoor");

  ASSERT_EQ(peer.mails().size(), 1);
  const ReceivedMail mail = peer.mails()[0];
  EXPECT_EQ(mail.to, QStringList{QStringLiteral("support@zamo.test")});
  EXPECT_EQ(mail.from, QStringLiteral("lager@shop.test"));
  EXPECT_EQ(mail.subject, QStringLiteral("ZAMO LOG-File von Lager Nord"));
  // Stops the test before the indexes below could run past the end. Five parts also mean that
  // alt.xml was not sent along.
  ASSERT_EQ(mail.parts.size(), 5);
  // The text travels as Latin-1, with ü as the single byte FC. The literal is split because the f
  // of "fen" would otherwise be read as a further hex digit.
  EXPECT_EQ(mail.parts[0].payload, QByteArray("Bitte pr\xFC" "fen"));
  EXPECT_EQ(mail.parts[1].filename, QStringLiteral("ZAMO_TEST.LOG"));
  EXPECT_EQ(mail.parts[2].filename, QStringLiteral("ZAMO.INI"));
  const QByteArray configuration = mail.parts[2].payload;
  // The line ends on both sides make this match a whole line: a longer key ending in OLPassword or
  // a value left behind would not pass.
  EXPECT_TRUE(configuration.contains("\r\nOLPassword=\r\n")) << configuration.toStdString();
  EXPECT_TRUE(configuration.contains("\r\nLOGEMailSMTPPassword=\r\n")) << configuration.toStdString();
  EXPECT_FALSE(configuration.contains("LogGeheim"));
  EXPECT_FALSE(configuration.contains(test::ErpFixture::kPassword));
  EXPECT_EQ(mail.parts[3].filename, QStringLiteral("neu.xml"));
  EXPECT_EQ(mail.parts[4].filename, QStringLiteral("kaputt.xml"));
  EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("Support-Files an Brightmoor senden, Status:")))
      << logLines().last().toStdString();
  // Nothing may follow the last separator, so a text appended there fails the test.
  EXPECT_TRUE(logLines().last().endsWith(QStringLiteral(", ")));
}

// Sender, receiver and server come from the LOGEMail keys here, not from the SupportEMail ones,
// and the log is the only attachment.
TEST_F(SupportMailTest, TestMailGoesWithTheLogMailSettings) {
  startPeer();
  configure({QStringLiteral("Interface|LOGEMailAddressSender=zamo@shop.test"),
             QStringLiteral("Interface|LOGEMailAddressReceiver=admin@shop.test"),
             QStringLiteral("Interface|LOGEMailSMTPServer=") + peer.address()});
  trigger("mnuTestmail");
  ASSERT_EQ(peer.mails().size(), 1);
  const ReceivedMail mail = peer.mails()[0];
  EXPECT_EQ(mail.to, QStringList{QStringLiteral("admin@shop.test")});
  EXPECT_EQ(mail.subject, QStringLiteral("ZAMO Test-EMail"));
  ASSERT_EQ(mail.parts.size(), 2);
  EXPECT_EQ(mail.parts[1].filename, QStringLiteral("ZAMO_TEST.LOG"));
  EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("Test-EMail senden, Status:")));
}

}  // namespace
}  // namespace zamo
