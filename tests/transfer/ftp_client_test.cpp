#include "transfer/ftp_client.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "support/qt_printers.h"
#include "transfer/ftp_fixture.h"

namespace zamo {
namespace {

using test::FtpCommand;
using test::FtpFaults;
using test::FtpPeer;

QStringList arguments(const QList<FtpCommand>& commands) {
  QStringList result;
  for (const FtpCommand& command : commands) result << command.argument;
  return result;
}

QStringList listingNames() {
  QStringList names;
  for (const FtpListEntry& entry : gaFTPListing) names << (entry.folder ? entry.name + u'/' : entry.name);
  return names;
}

class FtpClientTest : public test::FtpTest {};

TEST_F(FtpClientTest, FetchesFilesInLowerCaseNameOrderAndSkipsFolders) {
  startPeer();
  for (const char* name : {"c.XML", "order.xml.bak", "b.xml", "A.xml", "order.xml"}) {
    peer.putFile(QStringLiteral("/in/") + QLatin1String(name), QByteArray("<") + name + "/>");
  }
  peer.makeFolder(QStringLiteral("/in/folder.xml"));
  peer.putFile(QStringLiteral("/in/skip.txt"), "x");
  ASSERT_EQ(connect(), kFtpDone);

  EXPECT_EQ(FTPGetFiles(QStringLiteral("/in"), localDir(), true, QStringLiteral(" *.xml* "), QString()), 5);
  const QStringList order = {QStringLiteral("A.xml"), QStringLiteral("b.xml"), QStringLiteral("c.XML"),
                             QStringLiteral("order.xml"), QStringLiteral("order.xml.bak")};
  EXPECT_EQ(arguments(peer.commands(QStringLiteral("RETR"))), order);
  EXPECT_EQ(listingNames(), QStringList{QStringLiteral("folder.xml/")} + order);
  EXPECT_EQ(peer.files(QStringLiteral("/in")), QStringList{QStringLiteral("skip.txt")});
  QStringList sortedOrder = order;
  sortedOrder.sort();
  EXPECT_EQ(localFiles(), sortedOrder);
  EXPECT_EQ(test::readBytes(localPath(QStringLiteral("c.XML"))), QByteArray("<c.XML/>"));
  EXPECT_TRUE(peer.exists(QStringLiteral("/in/folder.xml")));

  // Without the delete switch the files stay on the server; the local ones are not replaced.
  peer.putFile(QStringLiteral("/in/A.xml"), "<new/>");
  EXPECT_EQ(FTPGetFiles(QStringLiteral("/in"), localDir(), false, QStringLiteral("*.xml"), QString()), 1);
  EXPECT_TRUE(peer.exists(QStringLiteral("/in/A.xml")));
  EXPECT_EQ(test::readBytes(localPath(QStringLiteral("A.xml"))), QByteArray("<A.xml/>"));
  EXPECT_EQ(test::readBytes(localPath(QStringLiteral("A_1.xml"))), QByteArray("<new/>"));
}

TEST_F(FtpClientTest, TheLastFailingFileDecidesTheResult) {
  startPeer({{}, {}, {QStringLiteral("b.xml")}, false});
  const struct {
    const char* user;
    bool deleteAfterFetch;
    const char* prefix;
    std::int16_t result;
    QStringList remoteAfter;
  } cases[] = {
      // b.xml breaks in the middle of its download; a.xml and c.xml come through.
      {FtpPeer::kFull, true, "", kFtpFileFailed, {QStringLiteral("b.xml")}},
      {FtpPeer::kNoDelete, true, "", kFtpDeleteFailed, {QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("c.xml")}},
      {FtpPeer::kNoRename, true, "done_", kFtpRenameFailed,
       {QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("c.xml")}},
      {FtpPeer::kFull, false, "done_", kFtpFileFailed,
       {QStringLiteral("b.xml"), QStringLiteral("done_a.xml"), QStringLiteral("done_c.xml")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.prefix);
    QDir(peer.local(QStringLiteral("/in"))).removeRecursively();
    QDir(localDir()).removeRecursively();
    QDir().mkpath(localDir());
    for (const char* name : {"a.xml", "b.xml", "c.xml"}) peer.putFile(QStringLiteral("/in/") + QLatin1String(name), QByteArray(4000, name[0]));
    ASSERT_EQ(connect(c.user), kFtpDone);
    EXPECT_EQ(FTPGetFiles(QStringLiteral("/in"), localDir(), c.deleteAfterFetch, QStringLiteral("*.xml"),
                          QString::fromLatin1(c.prefix)),
              c.result);
    EXPECT_EQ(peer.files(QStringLiteral("/in")), c.remoteAfter);
    EXPECT_EQ(peer.bytes(QStringLiteral("/in/b.xml")), QByteArray(4000, 'b'));  // untouched on the server
    // Half of b.xml came, but nothing of it shows in the folder, under any name.
    EXPECT_EQ(localFiles(), (QStringList{QStringLiteral("a.xml"), QStringLiteral("c.xml")}));
    FTPDisconnect();
  }
}

TEST_F(FtpClientTest, ARefusedPutIsTriedThreeTimesWithAWaitBetween) {
  startPeer({{{QStringLiteral("refused.csv"), 3}, {QStringLiteral("second.csv"), 1}}, {}, {}, false});
  peer.makeFolder(QStringLiteral("/up"));
  const QString refused = path(QStringLiteral("refused.csv"));
  const QString second = path(QStringLiteral("second.csv"));
  test::writeBytes(refused, "r");
  test::writeBytes(second, "s");
  ASSERT_EQ(connect(), kFtpDone);

  EXPECT_EQ(FTPPutFile(refused, QStringLiteral("/up")), kFtpFileFailed);
  EXPECT_EQ(clock.slept(), 2000);
  const QString result = QStringLiteral("FTPPutFile-Result: Dateiname lokal:") + refused +
                         QStringLiteral(" , Dateiname Remote:refused.csv , Resultwert:");
  EXPECT_EQ(traceMessages(), (QStringList{QStringLiteral("FTPPutFile-Start: ") + refused, result + u'0', result + u'0',
                                          result + u'0', QStringLiteral("FTPPutFile-End: ") + refused}));
  EXPECT_FALSE(peer.exists(QStringLiteral("/up/refused.csv")));

  EXPECT_EQ(FTPPutFile(second, QStringLiteral("/up")), kFtpDone);
  EXPECT_EQ(clock.slept(), 3000);
  EXPECT_EQ(tracesStartingWith(QStringLiteral("FTPPutFile-Result: Dateiname lokal:") + second).join(u'|'),
            QStringLiteral("FTPPutFile-Result: Dateiname lokal:%1 , Dateiname Remote:second.csv , Resultwert:0|"
                           "FTPPutFile-Result: Dateiname lokal:%1 , Dateiname Remote:second.csv , Resultwert:1")
                .arg(second));
  EXPECT_EQ(peer.bytes(QStringLiteral("/up/second.csv")), QByteArray("s"));
  EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(FtpClientTest, AFolderThatCannotBeEnteredFailsEveryOperationWithMinusTwo) {
  startPeer();
  peer.putFile(QStringLiteral("/in/a.xml"), "a");
  const QString file = path(QStringLiteral("a.xml"));
  test::writeBytes(file, "a");
  ASSERT_EQ(connect(), kFtpDone);

  for (const QString& folder : {QStringLiteral("/missing"), QString()}) {
    SCOPED_TRACE(folder.toStdString());
    const qsizetype before = peer.commands().size();
    const qint64 slept = clock.slept();
    EXPECT_EQ(FTPPutFile(file, folder), kFtpDirectoryFailed);
    EXPECT_EQ(clock.slept() - slept, 2000);
    EXPECT_EQ(FTPGetFiles(folder, localDir(), true, QStringLiteral("*"), QString()), kFtpDirectoryFailed);
    EXPECT_EQ(FTPGetFile(QStringLiteral("a.xml"), folder, localDir()), kFtpDirectoryFailed);
    EXPECT_EQ(FTPDeleteFile(folder, QStringLiteral("a.xml")), kFtpDirectoryFailed);
    EXPECT_EQ(FTPRenameFile(folder, QStringLiteral("a.xml"), QStringLiteral("b.xml")), kFtpDirectoryFailed);
    EXPECT_EQ(FTPDeleteMatchingFiles(folder, QStringLiteral("*")), kFtpDirectoryFailed);
    EXPECT_FALSE(FTPListFiles(folder, QStringLiteral("*")));
    EXPECT_TRUE(gaFTPListing.isEmpty());
    // Only attempts to enter the folder went out, and none at all for an empty folder text.
    for (const FtpCommand& command : peer.commands().mid(before)) EXPECT_EQ(command.command, QStringLiteral("CWD"));
    if (folder.isEmpty()) {
      EXPECT_EQ(peer.commands().size(), before);
    }
  }
  EXPECT_TRUE(tracesStartingWith(QStringLiteral("FTPPutFile-Result")).isEmpty());
  EXPECT_TRUE(peer.exists(QStringLiteral("/in/a.xml")));
  EXPECT_TRUE(localFiles().isEmpty());
}

TEST(FtpFileNameTest, OnlyNamesThatCouldLeaveTheFolderOrBreakTheCommandAreRefused) {
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"order.xml", true}, {"a..xml", true},  {"..xml", true},     {".hidden.xml", true}, {"", false},
      {".", false},        {"..", false},     {"a/b.xml", false},  {"a\\b.xml", false},  {"a\rb", false},
      {"a\nb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSafeFtpFileName(QString::fromLatin1(c.name)), c.safe) << c.name;
  EXPECT_FALSE(isSafeFtpFileName(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")));
}

TEST_F(FtpClientTest, NamesThatCouldLeaveTheFolderOrInjectCommandsAreRefused) {
  startPeer();
  for (const char* name : {"ok.xml", "up..xml", "back\\slash.xml"}) peer.putFile(QStringLiteral("/in/") + QLatin1String(name), "x");
  const QString lineBreak = path(QStringLiteral("line\r\nDELE ok.xml"));
  test::writeBytes(lineBreak, "x");
  ASSERT_EQ(connect(), kFtpDone);

  EXPECT_EQ(FTPGetFiles(QStringLiteral("/in"), localDir(), true, QStringLiteral("*"), QString()), kFtpFileFailed);
  EXPECT_EQ(localFiles(), (QStringList{QStringLiteral("ok.xml"), QStringLiteral("up..xml")}));
  EXPECT_EQ(peer.files(QStringLiteral("/in")), QStringList{QStringLiteral("back\\slash.xml")});
  EXPECT_EQ(arguments(peer.commands(QStringLiteral("RETR"))), (QStringList{QStringLiteral("ok.xml"), QStringLiteral("up..xml")}));

  // Refused without an attempt, so without a wait for another.
  const qint64 slept = clock.slept();
  EXPECT_EQ(FTPPutFile(lineBreak, QStringLiteral("/in")), kFtpFileFailed);
  EXPECT_EQ(FTPPutFile(path(QStringLiteral("sub/")), QStringLiteral("/in")), kFtpFileFailed);  // no file name
  EXPECT_TRUE(peer.commands(QStringLiteral("STOR")).isEmpty());
  EXPECT_EQ(clock.slept(), slept);
}

TEST_F(FtpClientTest, DeletingByMaskGoesOnPastAFailedFirstFileButStopsAtALaterOne) {
  startPeer({{}, {QStringLiteral("a.csv"), QStringLiteral("e.csv")}, {}, false});
  for (const char* name : {"a.csv", "B.CSV", "c.csv", "d.txt", "e.csv", "f.csv"}) peer.putFile(QStringLiteral("/out/") + QLatin1String(name), "x");
  peer.makeFolder(QStringLiteral("/out/g.csv"));
  ASSERT_EQ(connect(), kFtpDone);
  EXPECT_EQ(FTPDeleteMatchingFiles(QStringLiteral("/out"), QStringLiteral("  *.csv ")), kFtpDone);
  // a.csv (first, refused) does not stop it; e.csv does, so f.csv is not tried.
  EXPECT_EQ(peer.files(QStringLiteral("/out")),
            (QStringList{QStringLiteral("a.csv"), QStringLiteral("d.txt"), QStringLiteral("e.csv"), QStringLiteral("f.csv")}));
  EXPECT_EQ(arguments(peer.commands(QStringLiteral("DELE"))),
            (QStringList{QStringLiteral("a.csv"), QStringLiteral("B.CSV"), QStringLiteral("c.csv"), QStringLiteral("e.csv")}));
  EXPECT_TRUE(peer.exists(QStringLiteral("/out/g.csv")));
}

TEST_F(FtpClientTest, ConnectingAndDisconnecting) {
  startPeer();
  EXPECT_EQ(FTPDisconnect(), kFtpDone);  // nothing open: nothing happens
  EXPECT_EQ(FTPConnect(peer.server(), QString::fromLatin1(FtpPeer::kFull), QStringLiteral("falsch"), true, true, QString(),
                       QString(), QString()),
            kFtpFileFailed);
  EXPECT_FALSE(FTPChangeDir(QStringLiteral("/")));
  // Proxy credentials without a proxy change nothing: the connection is direct.
  EXPECT_EQ(FTPConnect(peer.server(), QString::fromLatin1(FtpPeer::kFull), QString::fromLatin1(FtpPeer::kPassword), false,
                       true, QString(), QStringLiteral("proxyuser"), QStringLiteral("proxypw")),
            kFtpDone);
  EXPECT_TRUE(FTPChangeDir(QStringLiteral("/")));
  EXPECT_EQ(FTPDisconnect(), kFtpDone);
  EXPECT_FALSE(FTPChangeDir(QStringLiteral("/")));
  EXPECT_EQ(peer.commands(QStringLiteral("QUIT")).size(), 1);
}

// Whether a file may still be written is told by two looks at it on the program's own clock, not
// by its time: a server's clock may be far behind or ahead of the program's. Every file gets the
// one wait, taken for all together, and only when there is a file to look at: two seconds, and one
// more for the whole seconds in which the server tells times.
TEST_F(FtpClientTest, FilesAreTakenAfterOneWaitWhateverTheirTimesSay) {
  startPeer();
  const struct {
    const char* name;
    double secondsBefore;  // its time before the program's clock; negative: after it
  } files[] = {{"day-old.xml", 86400}, {"just-now.xml", 0.2}, {"now.xml", 0}, {"ahead-90s.xml", -90}, {"ahead-2h.xml", -7200}};
  for (const auto& file : files) {
    const QString remote = QStringLiteral("/in/") + QLatin1String(file.name);
    peer.putFile(remote, file.name);
    test::setChangedBefore(peer.local(remote), file.secondsBefore);
  }
  ASSERT_EQ(connect(), kFtpDone);

  EXPECT_EQ(FTPGetFiles(QStringLiteral("/in"), localDir(), true, QStringLiteral("*.xml"), QString()), 5);
  EXPECT_EQ(localFiles().size(), 5);
  EXPECT_TRUE(peer.files(QStringLiteral("/in")).isEmpty());
  EXPECT_GE(clock.slept(), 3000);
  EXPECT_LE(clock.slept(), 3200);
  EXPECT_TRUE(logMessages().isEmpty());

  // Nothing to look at (none there, taken before, or still under a dot name): no wait.
  peer.putFile(QStringLiteral("/in/done_a.xml"), "a");
  peer.putFile(QStringLiteral("/in/.b.xml"), "b");
  const qint64 slept = clock.slept();
  EXPECT_EQ(FTPGetFiles(QStringLiteral("/in"), localDir(), true, QStringLiteral("*.none"), QString()), 0);
  EXPECT_EQ(FTPGetFiles(QStringLiteral("/in"), localDir(), true, QStringLiteral("*.xml"), QStringLiteral("done_")), 0);
  EXPECT_EQ(clock.slept(), slept);
}

// A change within the step of the peer's times leaves the time as it was, so the second look comes
// that step later than two seconds. One wait serves all files, so it is the longest any of them
// needs: a fine time beside a whole-second one does not shorten it. Whole seconds that are all even
// may be a share's two-second times and get the longer wait.
TEST(SecondLookTest, TheWaitGrowsWithTheStepOfTheTimesRead) {
  const QDateTime odd(QDate(2026, 2, 3), QTime(9, 5, 7), Qt::UTC);
  const struct {
    const char* label;
    QList<QDateTime> times;
    int seconds;
  } cases[] = {
      {"no time at all", {QDateTime()}, 2},
      {"a fraction of a second", {odd.addMSecs(250), odd.addMSecs(1999), QDateTime()}, 2},
      {"whole seconds, one of them odd", {odd.addSecs(1), odd, QDateTime()}, 3},
      {"whole even seconds only", {odd.addSecs(1), odd.addSecs(3)}, 4},
      {"an odd whole second beside fractions", {odd.addMSecs(250), odd, odd.addMSecs(1001)}, 3},
      {"an even whole second beside a fraction", {odd.addSecs(1), odd.addMSecs(1001)}, 4},
      {"a fraction first, then even whole seconds", {odd.addMSecs(250), odd.addSecs(3), odd.addSecs(-1)}, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(secondLookSeconds(c.times), c.seconds) << c.label;
}

// Between the two looks the folder changes: a file is taken away, another one comes, a third gets
// a new time at the same size. The one gone is no failure; the one that came was not looked at
// twice and waits for the next call; the one touched is left where the server gives times.
struct Server {
  const char* name;
  bool noMlsd;
  bool noMdtmSize;
  bool givesTimes;
};

class FtpFolderChangingBetweenTheLooksTest : public FtpClientTest, public ::testing::WithParamInterface<Server> {};

TEST_P(FtpFolderChangingBetweenTheLooksTest, OnlyFilesFoundUnchangedAreTaken) {
  const Server server = GetParam();
  startPeer({{}, {}, {}, server.noMlsd, server.noMdtmSize});
  for (const char* name : {"gone.xml", "stays.xml", "touched.xml"}) {
    const QString remote = QStringLiteral("/in/") + QLatin1String(name);
    peer.putFile(remote, name);
    test::setChangedBefore(peer.local(remote), 10);
  }
  QTimer::singleShot(0, [&] {
    QFile::remove(peer.local(QStringLiteral("/in/gone.xml")));
    peer.putFile(QStringLiteral("/in/came.xml"), "came.xml");
    test::setChangedBefore(peer.local(QStringLiteral("/in/touched.xml")), 5);
  });
  ASSERT_EQ(connect(), kFtpDone);

  QStringList taken{QStringLiteral("stays.xml")};
  QStringList remoteAfter{QStringLiteral("came.xml")};
  QStringList lines;
  if (server.givesTimes) {
    remoteAfter << QStringLiteral("touched.xml");
    lines << QStringLiteral("FTP, Datei '/in/touched.xml' wird erst beim nächsten Lauf abgeholt (wird evtl. noch geschrieben)");
  } else {
    taken << QStringLiteral("touched.xml");
  }
  EXPECT_EQ(FTPGetFiles(QStringLiteral("/in"), localDir(), true, QStringLiteral("*.xml"), QString()), taken.size());
  EXPECT_EQ(localFiles(), taken);
  EXPECT_EQ(peer.files(QStringLiteral("/in")), remoteAfter);
  EXPECT_EQ(logMessages(), lines);
  EXPECT_TRUE(traceMessages().contains(QStringLiteral("FTP, Datei '/in/gone.xml' wird nicht abgeholt, sie ist nicht mehr vorhanden")));
  if (server.givesTimes) {
    EXPECT_TRUE(traceMessages().contains(QStringLiteral("FTP, Datei '/in/touched.xml' wird noch nicht abgeholt, ihre "
                                                        "Änderungszeit hat sich innerhalb von 3 Sekunden geändert (wird "
                                                        "evtl. noch geschrieben)")));
  }
  const QStringList fetched = arguments(peer.commands(QStringLiteral("RETR")));
  EXPECT_EQ(fetched, taken);
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpFolderChangingBetweenTheLooksTest,
                         ::testing::Values(Server{"MachineListing", false, false, true},
                                           Server{"ListWithMdtmAndSize", true, false, true},
                                           Server{"ListOnly", true, true, false}),
                         [](const ::testing::TestParamInfo<Server>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zamo
