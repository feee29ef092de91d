#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "platform/net/ftp_session.h"
#include "platform/net/http.h"
#include "support/ftp_peer.h"
#include "support/scripted_shop.h"

namespace zamo::test {
namespace {

// A process that stands in for the program under test: the peer kills it at its moment.
class Victim {
 public:
  Victim() {
    m_process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    m_process.waitForStarted();
    m_pid = m_process.processId();
  }
  ~Victim() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished();
    }
  }
  qint64 pid() const { return m_pid; }
  // Whether it was killed within a few seconds (a signal ended it).
  bool killed() {
    m_process.waitForFinished(5000);
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit;
  }
  bool alive() { return !m_process.waitForFinished(300); }

 private:
  QProcess m_process;
  qint64 m_pid = 0;
};

// A peer script of the case's own, in a folder of the test's.
class PeerStart : public ::testing::Test {
 protected:
  QString script(const char* name, const QByteArray& text) {
    const QString path = m_scripts.filePath(QLatin1String(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
    return path;
  }
  void TearDown() override { setPeerStartDeadline(QDeadlineTimer(QDeadlineTimer::Forever)); }

  QTemporaryDir m_scripts;
};

TEST_F(PeerStart, WaitsForAPeerAsLongAsItLivesWithoutABoundOfItsOwn) {
  // A machine many times busier than its cores gives a peer its start's second of the processor
  // only after long: a peer that takes longer than the ten seconds once allowed still comes up.
  Peer late;
  ASSERT_TRUE(late.start(script("late.py", "import time\ntime.sleep(12)\nprint(4711, flush=True)\ntime.sleep(600)\n"),
                         {}))
      << late.error().toStdString();
  EXPECT_EQ(late.port(), 4711);
}

TEST_F(PeerStart, SaysWhyAPeerThatEndedOrOutlivedTheTestsTimeGaveNoPort) {
  struct Case {
    const char* what;
    QByteArray text;
    qint64 deadlineMs;  // -1: none
    const char* error;
  };
  const Case cases[] = {
      {"ended", "import sys\nsys.stderr.write('kein Port heute\\n')\nsys.exit(3)\n", -1,
       "ended.py ended after "},
      {"outlived", "import sys, time\nsys.stderr.write('noch nicht\\n')\nsys.stderr.flush()\ntime.sleep(600)\n", 1500,
       "outlived.py printed no port before the test's time was up: it was waited for "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setPeerStartDeadline(c.deadlineMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(c.deadlineMs));
    Peer peer;
    EXPECT_FALSE(peer.start(script((std::string(c.what) + ".py").c_str(), c.text), {}));
    const std::string error = peer.error().toStdString();
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The peer's own words come with it, and for one that outlived the time, how much of the
    // processor it had and the machine's load.
    EXPECT_NE(error.find(c.deadlineMs < 0 ? "kein Port heute" : "noch nicht"), std::string::npos) << error;
    if (c.deadlineMs >= 0) {
      EXPECT_NE(error.find("ms of the processor, the machine's load being "), std::string::npos) << error;
    }
  }
}

class FtpPeerKills : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_peer.start()) << m_peer.error().toStdString();
    m_peer.makeFolder(QStringLiteral("/shop"));
    ASSERT_TRUE(m_local.isValid());
  }

  // Opens a session of the peer's full user.
  void open(net::FtpSession& session) {
    net::FtpAccount account;
    account.server = m_peer.server();
    account.user = QString::fromLatin1(FtpPeer::kFull);
    account.password = QString::fromLatin1(FtpPeer::kPassword);
    session.open(account);
  }

  // Puts a file of that name into /shop; false when the server did not take it.
  bool put(const QString& name) {
    const QString local = m_local.filePath(name);
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("a;b\r\n1;2\r\n");
    file.close();
    try {
      net::FtpSession session;
      open(session);
      session.put(local, QStringLiteral("/shop"), name);
      return true;
    } catch (const Error&) {
      return false;
    }
  }

  FtpPeer m_peer;
  QTemporaryDir m_local;
};

TEST_F(FtpPeerKills, AtTheNthTransferOfItsKindBeforeItIsCarriedOutOrOnceAnswered) {
  // At its arrival: the second upload of a CSV file is never carried out, the program is gone.
  Victim first;
  const FtpKill secondCsv{QStringLiteral("STOR"), QStringLiteral("*.csv"), 2, false};
  ASSERT_TRUE(m_peer.armKill(first.pid(), QStringLiteral("run-1"), secondCsv));
  EXPECT_TRUE(put(QStringLiteral("a.csv")));
  EXPECT_TRUE(put(QStringLiteral("b.txt"))) << "another name does not count";
  EXPECT_TRUE(first.alive());
  EXPECT_FALSE(put(QStringLiteral("c.csv"))) << "the connection is closed instead of the upload";
  EXPECT_TRUE(first.killed());
  EXPECT_EQ(m_peer.files(QStringLiteral("/shop")), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.txt")}));

  // Once answered: the upload arrived and its client heard so, then the program was killed. A new
  // token counts from its arming.
  Victim second;
  const FtpKill firstCsvAnswered{QStringLiteral("STOR"), QStringLiteral("*.csv"), 1, true};
  ASSERT_TRUE(m_peer.armKill(second.pid(), QStringLiteral("run-2"), firstCsvAnswered));
  EXPECT_TRUE(put(QStringLiteral("d.csv")));
  EXPECT_TRUE(second.killed());
  EXPECT_TRUE(m_peer.exists(QStringLiteral("/shop/d.csv")));

  const QList<FtpKillMade> kills = m_peer.kills();
  ASSERT_EQ(kills.size(), 2);
  EXPECT_EQ(kills[0].token, QStringLiteral("run-1"));
  EXPECT_EQ(kills[0].pid, first.pid());
  EXPECT_EQ(kills[0].command, QStringLiteral("STOR"));
  EXPECT_EQ(kills[0].name, QStringLiteral("c.csv"));
  EXPECT_EQ(kills[0].count, 2);
  EXPECT_FALSE(kills[0].answered);
  EXPECT_EQ(kills[1].token, QStringLiteral("run-2"));
  EXPECT_TRUE(kills[1].answered);
  EXPECT_FALSE(m_peer.commands(QStringLiteral("STOR")).isEmpty()) << "the kills are no commands";
}

TEST_F(FtpPeerKills, AtADeletionOrARenameAndNoMoreOnceDisarmed) {
  m_peer.putFile(QStringLiteral("/shop/order-1.xml"), "<OLWebOrder/>");
  m_peer.putFile(QStringLiteral("/shop/order-2.xml"), "<OLWebOrder/>");
  net::FtpSession session;
  open(session);

  Victim deleted;
  const FtpKill deletion{QStringLiteral("DELE"), QStringLiteral("*.xml"), 1, true};
  ASSERT_TRUE(m_peer.armKill(deleted.pid(), QStringLiteral("run-1"), deletion));
  EXPECT_NO_THROW(session.remove(QStringLiteral("/shop"), QStringLiteral("order-1.xml")));
  EXPECT_TRUE(deleted.killed());
  EXPECT_FALSE(m_peer.exists(QStringLiteral("/shop/order-1.xml")));

  // A rename is counted by its new name, and at its arrival it is not carried out.
  Victim renamed;
  const FtpKill rename{QStringLiteral("RNTO"), QStringLiteral("done_*"), 1, false};
  ASSERT_TRUE(m_peer.armKill(renamed.pid(), QStringLiteral("run-2"), rename));
  EXPECT_THROW(session.rename(QStringLiteral("/shop"), QStringLiteral("order-2.xml"), QStringLiteral("done_order-2.xml")),
               Error);
  EXPECT_TRUE(renamed.killed());
  EXPECT_TRUE(m_peer.exists(QStringLiteral("/shop/order-2.xml")));

  Victim spared;
  ASSERT_TRUE(m_peer.armKill(spared.pid(), QStringLiteral("run-3"), {QStringLiteral("RNTO"), QStringLiteral("*"), 1, true}));
  ASSERT_TRUE(m_peer.disarmKill());
  net::FtpSession again;
  open(again);
  EXPECT_NO_THROW(again.rename(QStringLiteral("/shop"), QStringLiteral("order-2.xml"), QStringLiteral("done_order-2.xml")));
  EXPECT_TRUE(spared.alive());
  EXPECT_EQ(m_peer.kills().size(), 2);
}

TEST(KillFtpCut, KeepsHalfOfTheUploadsFirstPieceUnderItsNameAndKillsTheProgram) {
  test::FtpPeer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  server.makeFolder(QStringLiteral("/shop"));
  QTemporaryDir local;
  // Puts a file into /shop; false when the server did not take it whole.
  const auto put = [&](const QString& name, const QByteArray& bytes) {
    const QString path = local.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    file.close();
    try {
      net::FtpSession session;
      net::FtpAccount account;
      account.server = server.server();
      account.user = QString::fromLatin1(test::FtpPeer::kFull);
      account.password = QString::fromLatin1(test::FtpPeer::kPassword);
      session.open(account);
      session.put(path, QStringLiteral("/shop"), name);
      return true;
    } catch (const Error&) {
      return false;
    }
  };
  QByteArray bytes;
  for (int line = 0; bytes.size() < 200000; ++line) bytes += "10001;Kunde " + QByteArray::number(line) + "\r\n";
  Victim victim;
  const FtpKill secondCut{QStringLiteral("STOR"), QStringLiteral("kunden.csv"), 2, false, true};
  ASSERT_TRUE(server.armKill(victim.pid(), QStringLiteral("run-1"), secondCut));
  EXPECT_TRUE(put(QStringLiteral("artikel.csv"), bytes)) << "another name does not count";
  EXPECT_TRUE(put(QStringLiteral("kunden.csv"), bytes)) << "the first of its name is whole";
  EXPECT_TRUE(victim.alive());
  EXPECT_FALSE(put(QStringLiteral("kunden.csv"), bytes + "10002;Kunde\r\n")) << "the second is cut";
  EXPECT_TRUE(victim.killed());
  // A part of the file stays under its name: the beginning of what was sent, short of its end.
  QFile part(server.root() + QStringLiteral("/shop/kunden.csv"));
  ASSERT_TRUE(part.open(QIODevice::ReadOnly));
  const QByteArray kept = part.readAll();
  EXPECT_GT(kept.size(), 0);
  EXPECT_LT(kept.size(), bytes.size());
  EXPECT_TRUE(bytes.startsWith(kept));
  const QList<FtpKillMade> kills = server.kills();
  ASSERT_EQ(kills.size(), 1);
  EXPECT_EQ(kills[0].token, QStringLiteral("run-1"));
  EXPECT_EQ(kills[0].pid, victim.pid());
  EXPECT_EQ(kills[0].name, QStringLiteral("kunden.csv"));
  EXPECT_EQ(kills[0].count, 2);
  EXPECT_TRUE(kills[0].cut);
  EXPECT_FALSE(kills[0].answered);
}

class ShopKills : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_orders.isValid());
    // Every third status request is refused: the orders' requests take no step of the script.
    ShopStep refused;
    refused.status = 503;
    refused.reason = QStringLiteral("Service Unavailable");
    ASSERT_TRUE(m_shop.start({ShopStep{}, ShopStep{}, refused, ShopStep{}}, ScriptedShop::Transport::Http, m_orders.path()))
        << m_shop.error().toStdString();
  }

  static QByteArray order(int number) {
    return "<OLWebOrder><TransactionHeader><TransactionID>" + QByteArray::number(number) +
           "</TransactionID></TransactionHeader></OLWebOrder>";
  }

  void offer(int number) {
    QFile file(m_orders.filePath(QStringLiteral("%1.xml").arg(number)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(order(number));
  }

  // The answer to a GET of the path; status 0 when none came.
  net::HttpResponse get(const QString& path) {
    net::HttpRequest request;
    request.url = m_shop.url(path);
    request.timeouts.receiveMs = 10000;
    try {
      return net::httpRequest(request);
    } catch (const Error&) {
      return {};
    }
  }

  QTemporaryDir m_orders;
  ScriptedShop m_shop;
};

TEST_F(ShopKills, OffersTheOrdersAboveTheOneNamedWithoutTakingAStepOfTheScript) {
  offer(5);
  offer(3);
  offer(12);
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<OLOrders><Version1.1/>";
  struct Case {
    const char* path;
    QByteArray body;
  };
  const Case cases[] = {
      {"/orders?from=", head + order(3) + order(5) + order(12) + "</OLOrders>"},
      {"/orders?from=4", head + order(5) + order(12) + "</OLOrders>"},
      {"/orders", head + order(3) + order(5) + order(12) + "</OLOrders>"},
      {"/orders?from=12", QByteArray()},
  };
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  for (const Case& c : cases) {
    const net::HttpResponse answer = get(QLatin1String(c.path));
    EXPECT_EQ(answer.statusCode, 200) << c.path;
    EXPECT_EQ(answer.body, c.body) << c.path;
  }
  EXPECT_EQ(get(QStringLiteral("/status?pass=paid")).statusCode, 200);
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  const QList<ShopRequest> requests = m_shop.requests();
  ASSERT_EQ(requests.size(), 5);
  EXPECT_EQ(requests[0].step, -1);
  EXPECT_EQ(requests[4].step, 0) << "the first step of the script is still there";
  // Each request's arrival by the wall clock, in the order they came.
  for (qsizetype i = 0; i < requests.size(); ++i) {
    EXPECT_GE(requests[i].arrivedMs, i == 0 ? before : requests[i - 1].arrivedMs) << i;
    EXPECT_LE(requests[i].arrivedMs, after) << i;
  }
}

TEST_F(ShopKills, AtTheNthRequestOfItsPathUnansweredOrOnceAnswered) {
  Victim first;
  ASSERT_TRUE(m_shop.armKill(first.pid(), QStringLiteral("run-1"), {QStringLiteral("/status?pass=paid*"), 2, false}));
  EXPECT_EQ(get(QStringLiteral("/status?pass=paid&order=1")).statusCode, 200);
  EXPECT_EQ(get(QStringLiteral("/status?pass=invoiced&order=2")).statusCode, 200) << "another path does not count";
  EXPECT_TRUE(first.alive());
  EXPECT_EQ(get(QStringLiteral("/status?pass=paid&order=3")).statusCode, 0) << "killed at its arrival: no answer";
  EXPECT_TRUE(first.killed());

  offer(1);
  Victim second;
  ASSERT_TRUE(m_shop.armKill(second.pid(), QStringLiteral("run-2"), {QStringLiteral("/orders?*"), 1, true}));
  EXPECT_FALSE(get(QStringLiteral("/orders?from=")).body.isEmpty()) << "answered, then killed";
  EXPECT_TRUE(second.killed());

  const QList<ShopRequest> requests = m_shop.requests();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_TRUE(requests[1].answered);
  EXPECT_FALSE(requests[2].answered);
  EXPECT_TRUE(requests[3].answered);
  const QList<ShopKillMade> kills = m_shop.kills();
  ASSERT_EQ(kills.size(), 2);
  EXPECT_EQ(kills[0].path, QStringLiteral("/status?pass=paid&order=3"));
  EXPECT_EQ(kills[0].count, 2);
  EXPECT_FALSE(kills[0].answered);
  EXPECT_EQ(kills[1].token, QStringLiteral("run-2"));
  EXPECT_EQ(kills[1].pid, second.pid());
  EXPECT_TRUE(kills[1].answered);
}

}  // namespace
}  // namespace zamo::test
