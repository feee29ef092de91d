#include "transfer/ftp_order_download.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "support/qt_printers.h"
#include "transfer/ftp_fixture.h"

namespace zamo {
namespace {

using test::FtpFaults;
using test::FtpPeer;

// The order download with the peer's full user, remote folder /orders and mask *.xml.
class FtpOrderDownloadTest : public test::FtpTest {
 protected:
  bool getOrders(const QString& prefix = QString(), bool activeMode = false, const QString& password = QString::fromLatin1(FtpPeer::kPassword),
                 const QString& remoteDir = QStringLiteral("/orders")) {
    return FTPGetOrders(peer.server(), QString::fromLatin1(FtpPeer::kFull), password, QString(), remoteDir, localDir(),
                        QStringLiteral("*.xml"), prefix, QString(), QString(), activeMode);
  }
  void putOrders() {
    peer.putFile(QStringLiteral("/orders/order1.xml"), "<OLWebOrder>1</OLWebOrder>");
    peer.putFile(QStringLiteral("/orders/order2.xml"), "<OLWebOrder>2</OLWebOrder>");
    peer.putFile(QStringLiteral("/orders/notes.txt"), "not an order");
  }
  const QString kLine = QStringLiteral("FTP (Bestellungen abholen), ");
};

TEST_F(FtpOrderDownloadTest, FetchesAndDeletesTheOrderFiles) {
  startPeer();
  peer.makeFolder(QStringLiteral("/orders"));
  EXPECT_TRUE(getOrders());
  putOrders();
  EXPECT_TRUE(getOrders(QString(), true));  // active mode this time
  EXPECT_EQ(logMessages(), (QStringList{kLine + QStringLiteral("keine Bestelldateien vorhanden"),
                                        kLine + QStringLiteral("2 Bestelldateien wurden abgeholt")}));
  EXPECT_EQ(listRows, logMessages());
  EXPECT_EQ(localFiles(), (QStringList{QStringLiteral("order1.xml"), QStringLiteral("order2.xml")}));
  EXPECT_EQ(test::readBytes(localPath(QStringLiteral("order2.xml"))), QByteArray("<OLWebOrder>2</OLWebOrder>"));
  EXPECT_EQ(peer.files(QStringLiteral("/orders")), QStringList{QStringLiteral("notes.txt")});
  EXPECT_FALSE(peer.commands(QStringLiteral("EPRT")).isEmpty());
  EXPECT_EQ(peer.commands(QStringLiteral("QUIT")).size(), 2);
}

TEST_F(FtpOrderDownloadTest, RenamedFilesAreNotFetchedAgain) {
  startPeer();
  putOrders();
  EXPECT_TRUE(getOrders(QStringLiteral("done_")));
  EXPECT_TRUE(getOrders(QStringLiteral("done_")));
  EXPECT_EQ(logMessages(), (QStringList{kLine + QStringLiteral("2 Bestelldateien wurden abgeholt"),
                                        kLine + QStringLiteral("keine Bestelldateien vorhanden")}));
  EXPECT_EQ(peer.files(QStringLiteral("/orders")),
            (QStringList{QStringLiteral("done_order1.xml"), QStringLiteral("done_order2.xml"), QStringLiteral("notes.txt")}));
  EXPECT_EQ(localFiles(), (QStringList{QStringLiteral("order1.xml"), QStringLiteral("order2.xml")}));
}

TEST_F(FtpOrderDownloadTest, FailuresAreLoggedByKind) {
  startPeer({{}, {}, {QStringLiteral("order1.xml")}, false});
  putOrders();
  EXPECT_FALSE(getOrders(QString(), false, QStringLiteral("falsch")));
  EXPECT_TRUE(getOrders(QString(), false, QString::fromLatin1(FtpPeer::kPassword), QStringLiteral("/missing")));
  EXPECT_TRUE(getOrders());
  EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("FEHLER: ") + kLine + QStringLiteral("Login fehlgeschlagen"),
                                        QStringLiteral("FEHLER: ") + kLine + QStringLiteral("Directory-Fehler"),
                                        QStringLiteral("FEHLER: ") + kLine + QStringLiteral("Datei-Fehler")}));
  EXPECT_EQ(gnErrorCount, 3);
  // order1.xml broke off half-way: it stays on the server and leaves nothing in the order folder.
  EXPECT_EQ(localFiles(), QStringList{QStringLiteral("order2.xml")});
  EXPECT_EQ(peer.files(QStringLiteral("/orders")), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("order1.xml")}));
}

TEST_F(FtpOrderDownloadTest, AnOrderWaitingUnderTheSameNameIsKept) {
  startPeer();
  putOrders();
  test::writeBytes(localPath(QStringLiteral("order1.xml")), "<waiting/>");
  EXPECT_TRUE(getOrders());
  EXPECT_EQ(test::readBytes(localPath(QStringLiteral("order1.xml"))), QByteArray("<waiting/>"));
  EXPECT_EQ(test::readBytes(localPath(QStringLiteral("order1_1.xml"))), QByteArray("<OLWebOrder>1</OLWebOrder>"));
  EXPECT_EQ(localFiles().size(), 3);
}

// Uploaders write a file under a name beginning with "." and rename it when it is complete. Such a
// file is left for a later run: fetched now, it would lie hidden in the order folder, which the
// import never lists, and would be gone from the server.
TEST_F(FtpOrderDownloadTest, AFileWhoseNameBeginsWithADotIsLeftOnTheServerWithAWarning) {
  startPeer();
  peer.putFile(QStringLiteral("/orders/.order3.xml"), "<OLWebOrder>3, half");
  peer.putFile(QStringLiteral("/orders/a..xml"), "<OLWebOrder>a</OLWebOrder>");
  EXPECT_TRUE(getOrders());
  EXPECT_EQ(logMessages(),
            (QStringList{QStringLiteral("WARNUNG: FTP, Datei '/orders/.order3.xml' wird nicht abgeholt (Name beginnt "
                                        "mit '.', die Datei wird evtl. noch geschrieben)"),
                         kLine + QStringLiteral("1 Bestelldateien wurden abgeholt")}));
  EXPECT_EQ(gnWarningCount, 1);
  EXPECT_EQ(localFiles(), QStringList{QStringLiteral("a..xml")});
  EXPECT_EQ(peer.files(QStringLiteral("/orders")), QStringList{QStringLiteral(".order3.xml")});
  const QList<test::FtpCommand> fetched = peer.commands(QStringLiteral("RETR"));
  ASSERT_EQ(fetched.size(), 1);
  EXPECT_EQ(fetched.front().argument, QStringLiteral("a..xml"));
}

// A shop's uploader may still be writing a file, in pieces, when the run lists the folder. Fetched
// and deleted then, the order would arrive half and the rest would be lost. Such a file stays on
// the server for the next run, with a line in the log that names it. Run against three servers:
// with the machine listing (exact times), with LIST only but MDTM and SIZE, and with neither,
// where only the sizes tell.
struct DownloadServer {
  const char* name;
  bool noMlsd;
  bool noMdtmSize;
};

const DownloadServer kServers[] = {
    {"MachineListing", false, false}, {"ListWithMdtmAndSize", true, false}, {"ListOnly", true, true}};

std::string serverName(const ::testing::TestParamInfo<DownloadServer>& info) { return info.param.name; }

class FtpFileStillBeingWrittenTest : public FtpOrderDownloadTest,
                                     public ::testing::WithParamInterface<DownloadServer> {};

TEST_P(FtpFileStillBeingWrittenTest, IsLeftOnTheServerForTheNextRun) {
  const DownloadServer server = GetParam();
  startPeer({{}, {}, {}, server.noMlsd, server.noMdtmSize, {QStringLiteral("pieces.xml")}});
  peer.putFile(QStringLiteral("/orders/done.xml"), "<OLWebOrder>done</OLWebOrder>");
  peer.putFile(QStringLiteral("/orders/growing.xml"), "<OLWebOrder>gro");
  peer.putFile(QStringLiteral("/orders/pieces.xml"), "<OLWebOrder>first piece");
  peer.putFile(QStringLiteral("/orders/young.xml"), "<OLWebOrder>young</OLWebOrder>");
  for (const char* name : {"done.xml", "growing.xml", "pieces.xml"}) {
    test::setChangedBefore(peer.local(QStringLiteral("/orders/") + QLatin1String(name)), 10);
  }
  // Changed just before the run, but not after: the run takes it.
  test::setChangedBefore(peer.local(QStringLiteral("/orders/young.xml")), 0.5);
  // The uploader writes on at growing.xml once the folder has been looked at (events run then), and
  // at pieces.xml right after its download, before the run would delete it.
  QTimer::singleShot(0, [&] { test::growKeepingTime(peer.local(QStringLiteral("/orders/growing.xml")), "wing</OLWebOrder>"); });

  EXPECT_TRUE(getOrders());
  // The server's times are whole seconds, which add one to the wait; a server that tells none
  // leaves only sizes to compare.
  const int wait = server.noMlsd && server.noMdtmSize ? 2 : 3;
  const auto leftWhy = [](const char* name, const QString& why) {
    return QStringLiteral("FTP, Datei '/orders/%1' wird noch nicht abgeholt, %2 (wird evtl. noch geschrieben)")
        .arg(QLatin1String(name), why);
  };
  const auto leftLine = [](const char* name) {
    return QStringLiteral("FTP, Datei '/orders/%1' wird erst beim nächsten Lauf abgeholt (wird evtl. noch geschrieben)")
        .arg(QLatin1String(name));
  };
  EXPECT_EQ(logMessages(), (QStringList{leftLine("growing.xml"), leftLine("pieces.xml"),
                                        kLine + QStringLiteral("2 Bestelldateien wurden abgeholt")}));
  EXPECT_EQ(tracesStartingWith(QStringLiteral("FTP, Datei")),
            (QStringList{leftWhy("growing.xml", QStringLiteral("ihre Größe hat sich innerhalb von %1 Sekunden geändert").arg(wait)),
                         leftWhy("pieces.xml", QStringLiteral("ihre Größe hat sich während des Abholens geändert"))}));
  // Nothing of a file left behind, not even hidden.
  EXPECT_EQ(localFiles(), (QStringList{QStringLiteral("done.xml"), QStringLiteral("young.xml")}));
  EXPECT_EQ(peer.files(QStringLiteral("/orders")), (QStringList{QStringLiteral("growing.xml"), QStringLiteral("pieces.xml")}));
  EXPECT_EQ(peer.bytes(QStringLiteral("/orders/growing.xml")), QByteArray("<OLWebOrder>growing</OLWebOrder>"));
  EXPECT_EQ(peer.bytes(QStringLiteral("/orders/pieces.xml")), QByteArray("<OLWebOrder>first piece") + FtpPeer::kGrowth);
  // One wait between the two looks, for all files together, and not much longer than it must.
  EXPECT_GE(clock.slept(), wait * 1000);
  EXPECT_LE(clock.slept(), wait * 1000 + 200);

  // The uploader has finished: the next run takes the rest, whole.
  clock.advance(3000);
  EXPECT_TRUE(getOrders());
  EXPECT_EQ(localFiles(), (QStringList{QStringLiteral("done.xml"), QStringLiteral("growing.xml"), QStringLiteral("pieces.xml"),
                                       QStringLiteral("young.xml")}));
  EXPECT_EQ(test::readBytes(localPath(QStringLiteral("growing.xml"))), QByteArray("<OLWebOrder>growing</OLWebOrder>"));
  EXPECT_EQ(test::readBytes(localPath(QStringLiteral("pieces.xml"))), QByteArray("<OLWebOrder>first piece") + FtpPeer::kGrowth);
  EXPECT_TRUE(peer.files(QStringLiteral("/orders")).isEmpty());
  EXPECT_EQ(logMessages().last(), kLine + QStringLiteral("2 Bestelldateien wurden abgeholt"));
  EXPECT_EQ(gnErrorCount + gnWarningCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpFileStillBeingWrittenTest, ::testing::ValuesIn(kServers), serverName);

// The server's clock, as its listing and MDTM tell the files' times (in whole seconds).
struct ServerClock {
  const char* name;
  double offsetSeconds;
};

class FtpWriterInPiecesTest : public FtpOrderDownloadTest,
                              public ::testing::WithParamInterface<std::tuple<DownloadServer, ServerClock>> {};

// The uploader writes three orders under their final names, each in four pieces 1.5 s apart,
// while the download runs back to back. Whatever the server's clock says (behind the program's,
// far ahead, or right but in whole seconds), every order arrives once and whole, no source is
// deleted before its last piece, and a run that took nothing says so in its last line.
TEST_P(FtpWriterInPiecesTest, EveryOrderArrivesOnceAndWhole) {
  const auto& [server, serverClock] = GetParam();
  FtpFaults faults;
  faults.noMlsd = server.noMlsd;
  faults.noMdtmSize = server.noMdtmSize;
  faults.timeOffsetSeconds = serverClock.offsetSeconds;
  startPeer(faults);
  peer.makeFolder(QStringLiteral("/orders"));
  test::PieceWriter writer(peer.local(QStringLiteral("/orders")), 3, 4, 1500);

  for (int run = 0; run < 40 && !(writer.finished() && peer.files(QStringLiteral("/orders")).isEmpty()); ++run) {
    EXPECT_TRUE(getOrders());
    if (run == 0) {
      // Every file grew between the two looks.
      QStringList lines;
      for (int k = 1; k <= 3; ++k) {
        lines << QStringLiteral("FTP, Datei '/orders/order-%1.xml' wird erst beim nächsten Lauf abgeholt (wird evtl. noch "
                                "geschrieben)")
                     .arg(k);
      }
      lines << kLine + QStringLiteral("keine Bestelldatei abholbereit, 3 Bestelldateien werden erst beim nächsten Lauf abgeholt");
      EXPECT_EQ(logMessages(), lines);
    }
    clock.advance(300);  // from the end of one run to the start of the next
    writer.writeDue();
  }
  writer.expectEveryOrderWholeIn(localDir());
  EXPECT_TRUE(peer.files(QStringLiteral("/orders")).isEmpty());
  EXPECT_EQ(gnErrorCount + gnWarningCount, 0);
}

INSTANTIATE_TEST_SUITE_P(ServersAndClocks, FtpWriterInPiecesTest,
                         ::testing::Combine(::testing::ValuesIn(kServers),
                                            ::testing::Values(ServerClock{"Behind5s", -5},
                                                              ServerClock{"Ahead120s", 120}, ServerClock{"Right", 0})),
                         [](const ::testing::TestParamInfo<std::tuple<DownloadServer, ServerClock>>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace zamo
