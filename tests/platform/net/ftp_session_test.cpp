/*
 * Drives an FtpSession against FtpPeer, a test server whose files and received commands can be
 * inspected. A typical test starts the peer, lays out files on it, opens the session with an
 * account pointing there, and then compares what the session returns with what the peer holds and
 * which commands it saw. Failures arrive as Error, which failureOf catches so that the number can
 * be compared. FtpFaults makes the peer refuse, break off or lack certain commands.
 */
#include "platform/net/ftp_session.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/values/error.h"
#include "support/ftp_peer.h"
#include "support/qt_printers.h"

namespace zamo::net {
namespace {

using test::FtpCommand;
using test::FtpFaults;
using test::FtpPeer;

// The numbers an Error from the session carries. They are negative, and their magnitudes match
// libcurl's result codes for the same failures.
constexpr int kFtpCouldNotConnect = -7;
constexpr int kAccessDenied = -9;
constexpr int kPartialFile = -18;
constexpr int kQuoteError = -21;
constexpr int kUploadFailed = -25;
constexpr int kLoginDenied = -67;
constexpr int kFileNotFound = -78;

// The entries' names sorted, a folder's with "/" behind it.
QStringList sortedNames(const QList<FtpEntry>& entries) {
  QStringList result;
  for (const FtpEntry& entry : entries) result << (entry.folder ? entry.name + u'/' : entry.name);
  result.sort();
  return result;
}

// GoogleTest builds a new fixture for each test, so the peer, its command log and the temporary
// folder start fresh and nothing carries over between tests.
class FtpSessionTest : public ::testing::Test {
 protected:
  // Has to return void, because ASSERT_TRUE leaves the function with a plain return. Without
  // arguments the peer runs with no faults.
  void startPeer(const FtpFaults& faults = {}) { ASSERT_TRUE(peer.start(faults)) << peer.error().toStdString(); }

  // Reads the address from the fixture's peer at the moment of the call, so startPeer comes first.
  // A test that runs a peer of its own replaces the server afterwards.
  FtpAccount account(const char* user = FtpPeer::kFull, bool passive = true) const {
    FtpAccount result;
    result.server = peer.server();
    result.user = QString::fromLatin1(user);
    result.password = QString::fromLatin1(FtpPeer::kPassword);
    result.passive = passive;
    return result;
  }

  // The QFile closes when the function returns, so the bytes are flushed before a caller hands the
  // path to put.
  QString localFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // The error an operation raises; fails the test when it raises none.
  template <typename Operation>
  static Error failureOf(Operation operation) {
    try {
      operation();
      ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
      return e;
    }
    // Reached only when nothing was raised. Number 0 equals none of the expected codes, so the
    // caller's comparison fails as well.
    return Error(0, QString());
  }

  QByteArray download(FtpSession& session, const QString& folder, const QString& name) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    session.get(folder, name, buffer);
    return buffer.data();
  }

  FtpPeer peer;
  QTemporaryDir dir;
};

// Both modes carry the same data connection work; active mode has the server connect back.
class FtpSessionModeTest : public FtpSessionTest, public ::testing::WithParamInterface<bool> {};

// Runs the whole life of a file in one session. The order matters: the listing needs the upload,
// and the rename and delete decide what the peer holds at the end.
TEST_P(FtpSessionModeTest, PutsListsFetchesRenamesAndDeletesInOneLogin) {
  const bool passive = GetParam();
  startPeer();
  peer.makeFolder(QStringLiteral("/orders/archive"));
  peer.putFile(QStringLiteral("/orders/b.xml"), "<b/>");
  FtpSession session;
  session.open(account(FtpPeer::kFull, passive));
  EXPECT_TRUE(session.isOpen());

  // The mix of CRLF and bare LF would change under a text-mode transfer. The explicit length is
  // needed because the content includes a NUL, where a plain C string would end.
  const QByteArray content("<order>\r\n  <id>1</id>\n</order>\x00\xff", 31);
  session.put(localFile(QStringLiteral("a.xml"), content), QStringLiteral("/orders"), QStringLiteral("a.xml"));
  EXPECT_EQ(peer.bytes(QStringLiteral("/orders/a.xml")), content);  // binary: every byte as it was

  EXPECT_EQ(sortedNames(session.list(QStringLiteral("/orders"))),
            (QStringList{QStringLiteral("a.xml"), QStringLiteral("archive/"), QStringLiteral("b.xml")}));

  EXPECT_EQ(download(session, QStringLiteral("/orders"), QStringLiteral("a.xml")), content);
  session.rename(QStringLiteral("/orders"), QStringLiteral("a.xml"), QStringLiteral("done_a.xml"));
  session.remove(QStringLiteral("/orders"), QStringLiteral("b.xml"));
  // The archive folder is still there, but files() names only files, so one name is left.
  EXPECT_EQ(peer.files(QStringLiteral("/orders")), QStringList{QStringLiteral("done_a.xml")});
  session.close();
  EXPECT_FALSE(session.isOpen());

  EXPECT_EQ(peer.commands(QStringLiteral("USER")).size(), 1);  // one login for every operation
  EXPECT_EQ(peer.commands(QStringLiteral("QUIT")).size(), 1);
  // Either command of a pair will do, the extended or the older one; what counts is that the
  // session uses the commands of the chosen mode and none of the other's.
  const qsizetype activeCommands = peer.commands(QStringLiteral("EPRT")).size() + peer.commands(QStringLiteral("PORT")).size();
  const qsizetype passiveCommands = peer.commands(QStringLiteral("EPSV")).size() + peer.commands(QStringLiteral("PASV")).size();
  EXPECT_EQ(activeCommands > 0, !passive);
  EXPECT_EQ(passiveCommands > 0, passive);
}

// Bool() runs the test with false, the active mode, and with true, the passive one.
INSTANTIATE_TEST_SUITE_P(PassiveAndActive, FtpSessionModeTest, ::testing::Bool());

TEST_F(FtpSessionTest, RefusedLoginsAndUnreachableServersRaise) {
  startPeer();
  FtpSession session;
  FtpAccount wrong = account();
  wrong.password = QStringLiteral("falsch");
  EXPECT_EQ(failureOf([&] { session.open(wrong); }).number(), kLoginDenied);
  EXPECT_FALSE(session.isOpen());

  // A port on which nothing listens, so that connecting is refused. 0 would mean that none was
  // found.
  const quint16 port = test::closedPort();
  ASSERT_NE(port, 0);
  FtpAccount nobody = account();
  nobody.server = QStringLiteral("127.0.0.1:%1").arg(port);
  EXPECT_EQ(failureOf([&] { session.open(nobody); }).number(), kFtpCouldNotConnect);

  // The proxy is where the connection goes: one that is not there fails the login.
  FtpAccount viaProxy = account();
  // The server is still the running peer and only the proxy is dead. If the proxy setting were
  // ignored, this login would succeed and no error would be raised.
  viaProxy.proxy = QStringLiteral("http://127.0.0.1:%1").arg(port);
  viaProxy.proxyUser = QStringLiteral("proxyuser");
  EXPECT_EQ(failureOf([&] { session.open(viaProxy); }).number(), kFtpCouldNotConnect);
  // The one USER comes from the wrong password; the two later attempts never reached the peer.
  EXPECT_TRUE(peer.commands(QStringLiteral("USER")).size() == 1);
}

TEST_F(FtpSessionTest, TheServerMayCarryTheSchemeAndAPath) {
  startPeer();
  FtpSession session;
  FtpAccount prefixed = account();
  // Surrounding spaces, an upper-case scheme and a path must all be stripped. The first CWD the
  // peer sees is then "/" and not the ignored path.
  prefixed.server = QStringLiteral("  FTP://") + peer.server() + QStringLiteral("/ignored/path ");
  session.open(prefixed);
  session.changeDir(QStringLiteral("/"));
  EXPECT_EQ(peer.commands(QStringLiteral("CWD")).value(0).argument, QStringLiteral("/"));
}

TEST_F(FtpSessionTest, RefusalsOfTheServerRaiseWithTheOperationsCode) {
  // By position, the peer refuses the first upload of refused.xml, breaks off downloads of
  // broken.xml, and still answers MLSD.
  startPeer({{{QStringLiteral("refused.xml"), 1}}, {}, {QStringLiteral("broken.xml")}, false});
  peer.makeFolder(QStringLiteral("/orders"));
  peer.putFile(QStringLiteral("/orders/broken.xml"), QByteArray(1000, 'x'));
  peer.putFile(QStringLiteral("/orders/keep.xml"), "<keep/>");
  FtpSession session;
  session.open(account(FtpPeer::kReadOnly));

  EXPECT_EQ(failureOf([&] { session.changeDir(QStringLiteral("/missing")); }).number(), kAccessDenied);
  EXPECT_EQ(failureOf([&] { session.list(QStringLiteral("/missing")); }).number(), kAccessDenied);
  const QString file = localFile(QStringLiteral("refused.xml"), "<x/>");
  // up.xml is not among the peer's faults, so this refusal comes from the read-only account.
  EXPECT_EQ(failureOf([&] { session.put(file, QStringLiteral("/orders"), QStringLiteral("up.xml")); }).number(), kUploadFailed);
  EXPECT_EQ(failureOf([&] { session.remove(QStringLiteral("/orders"), QStringLiteral("keep.xml")); }).number(), kQuoteError);
  EXPECT_EQ(failureOf([&] { session.rename(QStringLiteral("/orders"), QStringLiteral("keep.xml"), QStringLiteral("x.xml")); })
                .number(),
            kQuoteError);
  EXPECT_EQ(failureOf([&] { download(session, QStringLiteral("/orders"), QStringLiteral("gone.xml")); }).number() < 0, true);

  // The buffer keeps what arrived before the break, so a caller that gets kPartialFile may hold
  // fewer than the file's 1000 bytes and must not take them for the whole file.
  QBuffer partial;
  partial.open(QIODevice::WriteOnly);
  EXPECT_EQ(failureOf([&] { session.get(QStringLiteral("/orders"), QStringLiteral("broken.xml"), partial); }).number(),
            kPartialFile);
  EXPECT_LT(partial.data().size(), 1000);
  // None of the refused operations left a trace: no up.xml, no x.xml, and keep.xml is still in
  // place.
  EXPECT_EQ(peer.files(QStringLiteral("/orders")), (QStringList{QStringLiteral("broken.xml"), QStringLiteral("keep.xml")}));

  // The session goes on after each refusal; the first upload of refused.xml fails by the peer's switch.
  session.close();
  session.open(account(FtpPeer::kFull));
  EXPECT_EQ(failureOf([&] { session.put(file, QStringLiteral("/orders"), QStringLiteral("refused.xml")); }).number(),
            kUploadFailed);
  // The peer's count of one refusal is used up, so the same upload now succeeds in the same login.
  session.put(file, QStringLiteral("/orders"), QStringLiteral("refused.xml"));
  EXPECT_EQ(peer.bytes(QStringLiteral("/orders/refused.xml")), QByteArray("<x/>"));
}

TEST_F(FtpSessionTest, NamesAndFoldersWithSpecialCharactersArriveAsTheyAre) {
  startPeer();
  // Characters such as ";type=a", "#", "?" and "%" have a meaning in an FTP URL. They must reach
  // the server as plain text; "%20" in the file name stays three characters and does not become a
  // space.
  const QString folder = QStringLiteral("/Bestellungen 2026/neu;type=a#%");
  peer.makeFolder(folder);
  FtpSession session;
  session.open(account());
  const QString name = QStringLiteral("Bestellung Müller #1;type=a%20?.xml");
  session.put(localFile(QStringLiteral("src.xml"), "<m/>"), folder, name);
  EXPECT_EQ(peer.files(folder), QStringList{name});
  EXPECT_EQ(session.list(folder).value(0).name, name);
  EXPECT_EQ(download(session, folder, name), QByteArray("<m/>"));
  session.remove(folder, name);
  EXPECT_TRUE(peer.files(folder).isEmpty());
}

TEST_F(FtpSessionTest, AServerWithoutMachineListingsIsListedByList) {
  startPeer({{}, {}, {}, true});
  peer.makeFolder(QStringLiteral("/data/sub folder"));
  peer.putFile(QStringLiteral("/data/report 1.csv"), "1");
  FtpSession session;
  session.open(account());
  EXPECT_EQ(sortedNames(session.list(QStringLiteral("/data"))),
            (QStringList{QStringLiteral("report 1.csv"), QStringLiteral("sub folder/")}));
  // The first call tries MLSD, is refused and falls back to LIST; this one goes straight to LIST.
  // That makes one MLSD and two LIST in all, so the session remembers the refusal.
  session.list(QStringLiteral("/data"));
  EXPECT_EQ(peer.commands(QStringLiteral("MLSD")).size(), 1);  // asked once, then LIST only
  EXPECT_EQ(peer.commands(QStringLiteral("LIST")).size(), 2);
}

// MDTM and SIZE tell a file's exact time and size where the listing does not. A server that does
// not know them leaves them unknown; that is no failure.
TEST_F(FtpSessionTest, FileFactsAreTheServersTimeAndSizeOrUnknown) {
  const QDateTime changed(QDate(2026, 2, 3), QTime(8, 5, 7), Qt::UTC);
  for (const bool known : {true, false}) {
    SCOPED_TRACE(known ? "MDTM and SIZE" : "neither");
    // Each round needs its own peer because the faults are set at start; the fixture's peer is not
    // started in this test.
    FtpPeer server;
    FtpFaults faults;
    faults.noMlsd = true;
    faults.noMdtmSize = !known;
    ASSERT_TRUE(server.start(faults)) << server.error().toStdString();
    server.putFile(QStringLiteral("/in/a.xml"), "line 1\nline 2\n");
    {
      // Gives the served file a known time for MDTM to report. The block closes the file before
      // the session asks about it.
      QFile file(server.local(QStringLiteral("/in/a.xml")));
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    FtpSession session;
    FtpAccount ascii = account();
    ascii.server = server.server();
    ascii.binary = false;  // the size is still the one of the bytes on the server
    session.open(ascii);

    const FtpFileFacts facts = session.fileFacts(QStringLiteral("/in"), QStringLiteral("a.xml"));
    EXPECT_EQ(facts.modified, known ? changed : QDateTime());
    // Two lines of seven bytes make 14. Counted as ASCII with CRLF line ends it would be 16, so 14
    // shows that the size was asked for in binary mode.
    EXPECT_EQ(facts.size, known ? 14 : -1);
    if (known) {
      // Checked only where the server knows the commands; without them a missing file cannot be
      // told from unknown facts.
      EXPECT_EQ(failureOf([&] { session.fileFacts(QStringLiteral("/in"), QStringLiteral("gone.xml")); }).number(),
                kFileNotFound);
    }
    // Asking in binary mode leaves the session's mode as it was for the download that follows.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    session.get(QStringLiteral("/in"), QStringLiteral("a.xml"), buffer);
    // The last TYPE sent must be A again, or the download would run in the binary mode left over
    // from the size query.
    EXPECT_EQ(server.commands(QStringLiteral("TYPE")).last().argument, QStringLiteral("A"));
  }
}

TEST_F(FtpSessionTest, RelativeFoldersStartFromTheLoginFolderEveryTime) {
  startPeer();
  // The trap for a session that stays in the last folder: a second "a" taken from inside /a would
  // find this file and return "deep".
  peer.putFile(QStringLiteral("/a/a/x.txt"), "deep");
  peer.putFile(QStringLiteral("/a/x.txt"), "flat");
  FtpSession session;
  session.open(account());
  EXPECT_EQ(download(session, QStringLiteral("a"), QStringLiteral("x.txt")), QByteArray("flat"));
  EXPECT_EQ(download(session, QStringLiteral("a"), QStringLiteral("x.txt")), QByteArray("flat"));
  // Even an explicit change of folder does not move the starting point, so "a" still means /a and
  // not /a/a/a.
  session.changeDir(QStringLiteral("/a/a"));
  EXPECT_EQ(download(session, QStringLiteral("a"), QStringLiteral("x.txt")), QByteArray("flat"));
}

TEST_F(FtpSessionTest, LineBreaksInNamesAreRefusedBeforeAnythingIsSent) {
  startPeer();
  FtpSession session;
  session.open(account());
  // Counted after the login, so that any command sent for a bad name shows up as a difference at
  // the end.
  const qsizetype before = peer.commands().size();
  // A line break would end the FTP command and turn the rest into another one, here a DELE. A NUL
  // and an empty name are refused with the same number, -3.
  const QStringList bad = {QStringLiteral("a.xml\r\nDELE b.xml"), QStringLiteral("a\n"), QStringLiteral("a") + QChar(u'\0'),
                           QString()};
  for (const QString& name : bad) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(failureOf([&] { session.remove(QStringLiteral("/"), name); }).number(), -3);
    EXPECT_EQ(failureOf([&] { session.rename(QStringLiteral("/"), QStringLiteral("a"), name); }).number(), -3);
  }
  // Folders go through the same check as file names.
  EXPECT_EQ(failureOf([&] { session.changeDir(QStringLiteral("/x\r\nRMD /")); }).number(), -3);
  EXPECT_EQ(peer.commands().size(), before);
}

}  // namespace
}  // namespace zamo::net
