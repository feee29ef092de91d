// Commands of the runs that POST to the program's own requester: they are taken at once, wait for
// the end of the run in progress and then reach the requester, which answers them like any caller;
// a command that the requester does not answer with a success has its error line.
#include "shell/http/own_port_sender.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <memory>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "requester_fixture.h"
#include "shell/export_run.h"
#include "shell/import_commands.h"
#include "shell/own_ports.h"
#include "support/http_client.h"
#include "support/qt_printers.h"
#include "support/scripted_shop.h"

namespace zamo::http {
namespace {

// Generous: a whole export run on the demo company happens in between.
constexpr int kArrivalMs = 60000;

class OwnPortSenderTest : public test::RequesterTest {
 protected:
  void SetUp() override {
    RequesterTest::SetUp();
    installOwnPortSender();
    cfg.XMLHTTPUser = QStringLiteral("Shop");
    cfg.XMLHTTPPassword = QStringLiteral("S3cret");
  }
  void TearDown() override {
    setOwnPortRetryWaits({});
    setOwnPortPostSender({});
    RequesterTest::TearDown();
  }

  // A POST command to the requester's function, with its credentials filled in from the shop's.
  QString command(const QString& function) const {
    return QStringLiteral("POST:http://127.0.0.1:%1/function=%2&user=$XMLHTTPUser$&password=$XMLHTTPPassword$")
        .arg(port)
        .arg(function);
  }
  // The position of the first new log line that begins with `start`; -1 when there is none.
  qsizetype lineAt(const QString& start) const {
    const QStringList lines = newLogLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (lines[i].startsWith(start)) return i;
    }
    return -1;
  }
  bool answered(const QString& function) const {
    return lineAt(QStringLiteral("ZAMO HTTP-Requester, Request from localhost(127.0.0.1): POST /function=") + function) >= 0 &&
           lineAt(QStringLiteral("ZAMO HTTP-Requester, Response sent: ")) >= 0 && !gbJobRunning;
  }
  QString shown() const { return newLogLines().join(u'\n'); }
};

// A post-command of the data export chains the stock export: the run ends first, then the
// requester receives the command and runs the stock export.
TEST_F(OwnPortSenderTest, APostCommandChainsTheStockExportAfterTheRun) {
  cfg.DataUpload.PostCommand[2] = command(QStringLiteral("STARTEXPORTSTOCK"));
  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(calls(), QStringList{QStringLiteral("gbExport")});
  const qsizetype sent = lineAt(QStringLiteral("POST Befehl auf internem ZAMO-Port OK"));
  ASSERT_GE(sent, 0) << shown().toStdString();
  EXPECT_EQ(newLogLines().value(sent + 1), QStringLiteral("Export-HTTP-Post-Command2 OK, ''"));
  EXPECT_EQ(lineAt(QStringLiteral("ZAMO HTTP-Requester, Request from")), -1);

  ASSERT_TRUE(test::pumpUntil([this] { return answered(QStringLiteral("STARTEXPORTSTOCK")); }, kArrivalMs))
      << shown().toStdString();
  EXPECT_EQ(calls(), (QStringList{QStringLiteral("gbExport"), QStringLiteral("gbExport(stock)")}));
  const qsizetype end = lineAt(QStringLiteral("Ende Export / Upload"));
  const qsizetype request = lineAt(QStringLiteral("ZAMO HTTP-Requester, Request from"));
  const qsizetype stock = lineAt(QStringLiteral("Start Lager-Update Export / Upload"));
  EXPECT_TRUE(end >= 0 && end < request && request < stock) << shown().toStdString();
  EXPECT_TRUE(newLogLines()[request].contains(
      QStringLiteral("POST /function=STARTEXPORTSTOCK&user=Shop&password=******** HTTP/1.1")))
      << newLogLines()[request].toStdString();
  EXPECT_TRUE(newLogLines().filter(QStringLiteral("FEHLER")).isEmpty()) << shown().toStdString();
  EXPECT_FALSE(shown().contains(QStringLiteral("S3cret")));
}

// The same command as the data export's pre-command no longer ends the run: the export runs, and
// the stock export follows it.
TEST_F(OwnPortSenderTest, APreCommandToTheRequesterLetsTheExportRun) {
  cfg.DataUpload.PreCommand = command(QStringLiteral("EXPORTSTOCK"));
  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(lineAt(QStringLiteral("ABBRUCH")), -1) << shown().toStdString();
  EXPECT_GE(lineAt(QStringLiteral("Export-HTTP-Pre-Command OK, ''")), 0) << shown().toStdString();
  ASSERT_TRUE(test::pumpUntil([this] { return answered(QStringLiteral("EXPORTSTOCK")); }, kArrivalMs))
      << shown().toStdString();
  EXPECT_EQ(calls(), (QStringList{QStringLiteral("gbExport"), QStringLiteral("gbExport(stock)")}));
}

// An import command waits for the run in progress, however long the loop turns meanwhile; a
// command that finds nobody listening any more gets its error line.
TEST_F(OwnPortSenderTest, ACommandWaitsForTheRunAndReportsWhatCannotBeDelivered) {
  cfg.SellOrderImport.PostCommand = command(QStringLiteral("GETLB&Artikelnummer=100001"));
  gbJobRunning = true;
  RunImportCommand(ImportCommand::Post);
  EXPECT_GE(lineAt(QStringLiteral("Belegimport-HTTP-POST-Post-Command OK, ''")), 0) << shown().toStdString();
  EXPECT_FALSE(test::pumpUntil([this] { return lineAt(QStringLiteral("ZAMO HTTP-Requester, Request from")) >= 0; }, 1000));
  gbJobRunning = false;
  ASSERT_TRUE(test::pumpUntil([this] { return answered(QStringLiteral("GETLB")); }, kArrivalMs)) << shown().toStdString();
  EXPECT_GE(lineAt(QStringLiteral("ZAMO HTTP-Requester, Response sent: '120'")), 0) << shown().toStdString();

  gbJobRunning = true;
  RunImportCommand(ImportCommand::Post);
  oHTTPRequester().bStop();
  gbJobRunning = false;
  const QString failed =
      QStringLiteral(
          "FEHLER: POST Befehl auf internem ZAMO-Port nicht zugestellt: http://127.0.0.1:%1, function=GETLB - ")
          .arg(port);
  EXPECT_TRUE(test::pumpUntil([&] { return lineAt(failed) >= 0; }, kArrivalMs)) << shown().toStdString();
}

// A run that begins after the sender looked, while its request is on the way, makes the requester
// refuse the request for that moment; the command goes again once the run has ended.
TEST_F(OwnPortSenderTest, ACommandRefusedByARunThatBeganOnItsWayGoesAgainAfterTheRun) {
  cfg.SellOrderImport.PostCommand = command(QStringLiteral("GETLB&Artikelnummer=100001"));
  // Shared with the hook, which outlives the test until the next one resets the hooks.
  const auto runBegun = std::make_shared<bool>(false);
  gbProgramRunning = true;
  // The run begins as the requester takes the request in hand: the sender has long looked.
  uiHooks().addLogRow = [runBegun](const QString&, const QString& message) {
    if (*runBegun || !message.startsWith(QLatin1String("ZAMO HTTP-Requester, Request from"))) return;
    *runBegun = true;
    holdRunCourse();
    QTimer::singleShot(500, [] { releaseRunCourse(); });
  };
  RunImportCommand(ImportCommand::Post);
  ASSERT_TRUE(test::pumpUntil([this] { return lineAt(QStringLiteral("ZAMO HTTP-Requester, Response sent: '120'")) >= 0; },
                              kArrivalMs))
      << shown().toStdString();
  EXPECT_TRUE(*runBegun);
  EXPECT_GE(lineAt(QStringLiteral("ZAMO HTTP-Requester, Response sent: 'ERROR: ZAMO HTTP-Requester - an import or "
                                  "export is running, request refused'")),
            0)
      << shown().toStdString();
}

// A run that begins every time the command is on its way keeps it from the requester; it does not
// keep it waiting unseen: after so many refusals it has its error line, and the next goes out.
TEST_F(OwnPortSenderTest, ACommandThatEveryRunRefusesGetsItsErrorLine) {
  const auto requests = std::make_shared<int>(0);
  gbProgramRunning = true;
  uiHooks().addLogRow = [requests](const QString&, const QString& message) {
    if (!message.startsWith(
            QLatin1String("ZAMO HTTP-Requester, Request from localhost(127.0.0.1): POST /function=GETLB"))) {
      return;
    }
    ++*requests;
    holdRunCourse();
    QTimer::singleShot(20, [] { releaseRunCourse(); });
  };
  ASSERT_TRUE(postToOwnRequester(
      QStringLiteral("http://127.0.0.1:%1/function=GETLB&Artikelnummer=100001&user=Shop&password=S3cret").arg(port)));
  const QString failed = QStringLiteral(
                             "FEHLER: POST Befehl auf internem ZAMO-Port nach %1 Versuchen abgewiesen: "
                             "http://127.0.0.1:%2, function=GETLB - 405 Method Not Allowed: ERROR: ZAMO "
                             "HTTP-Requester - an import or export is running, request refused")
                             .arg(kOwnPortRunRefusals)
                             .arg(port);
  ASSERT_TRUE(test::pumpUntil([&] { return lineAt(QStringLiteral("FEHLER")) >= 0; }, kArrivalMs))
      << shown().toStdString();
  EXPECT_EQ(newLogLines().filter(QStringLiteral("FEHLER")), QStringList{failed});
  EXPECT_EQ(*requests, kOwnPortRunRefusals);
  EXPECT_FALSE(shown().contains(QStringLiteral("S3cret")));
}

// Runs every two seconds, each with a pre-command chaining the stock export, while a stray client
// on the sender's own address guesses a wrong password about once a second: every command reaches
// the requester, or has its error line.
TEST_F(OwnPortSenderTest, EveryCommandBesideAWrongPasswordCallerReachesTheRequesterOrHasItsErrorLine) {
  constexpr int kRuns = 5;
  oHTTPRequester().setFailedLoginDelay(1000);
  setOwnPortRetryWaits({100, 200, 400});
  cfg.SellOrderImport.PreCommand = command(QStringLiteral("STARTEXPORTSTOCK"));
  test::HttpFlood guesser(port,
                          "GET /?function=GETLB&Artikelnummer=100001&user=Shop&password=wrong HTTP/1.1\r\n"
                          "Host: 127.0.0.1\r\n\r\n",
                          1, kRuns * 2000);
  const auto idle = [](int milliseconds) { test::pumpUntil([] { return false; }, milliseconds); };
  for (int run = 0; run < kRuns; ++run) {
    holdRunCourse();
    RunImportCommand(ImportCommand::Pre);
    idle(1000);
    releaseRunCourse();
    idle(1000);
  }
  guesser.wait();

  const auto count = [this](const QString& start) {
    const QStringList lines = newLogLines();
    return static_cast<int>(
        std::count_if(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.startsWith(start); }));
  };
  EXPECT_EQ(count(QStringLiteral("POST Befehl auf internem ZAMO-Port OK")), kRuns);
  const auto reached = [this] { return static_cast<int>(calls().count(QStringLiteral("gbExport(stock)"))); };
  const auto failed = [&] { return count(QStringLiteral("FEHLER: POST Befehl auf internem ZAMO-Port ")); };
  EXPECT_TRUE(test::pumpUntil([&] { return reached() + failed() >= kRuns && !gbJobRunning; }, 2 * kArrivalMs))
      << "reached " << reached() << ", failed " << failed() << "\n"
      << shown().toStdString();
  EXPECT_EQ(reached() + failed(), kRuns) << shown().toStdString();
  EXPECT_FALSE(shown().contains(QStringLiteral("S3cret")));
}

// What the sender makes of each answer, against a peer standing in for the requester. Another
// command, to a second peer, follows each: it goes out only once the first has its outcome.
TEST_F(OwnPortSenderTest, EachAnswerIsDeliveredTriedAgainOrReported) {
  setOwnPortRetryWaits({50, 50, 50});
  const auto answer = [](int status, const char* reason, const QByteArray& body) {
    test::ShopStep step;
    step.status = status;
    step.reason = QString::fromLatin1(reason);
    step.body = body;
    return step;
  };
  const auto closing = [](test::ShopStep::Close close) {
    test::ShopStep step;
    step.close = close;
    return step;
  };
  const test::ShopStep ok = answer(200, "OK", "");
  const test::ShopStep paused =
      answer(429, "too many requests", "ERROR: ZAMO HTTP-Requester - too many failed logins, try again later");
  const test::ShopStep unanswered = closing(test::ShopStep::Close::WithoutAnswer);
  const struct {
    const char* what;
    QList<test::ShopStep> steps;
    int sends;
    QString line;  // behind "FEHLER: POST Befehl auf internem ZAMO-Port ", %1 the command; empty: none
  } cases[] = {
      {"success", {ok}, 1, {}},
      {"wrong credentials",
       {answer(401, "unauthorized", "ERROR: ZAMO HTTP-Requester - access denied")},
       1,
       "abgewiesen: %1 - 401 unauthorized: ERROR: ZAMO HTTP-Requester - access denied"},
      {"an ERROR answer",
       {answer(405, "Method Not Allowed", "ERROR: ZAMO HTTP-Requester - OL Login failed\r\nmore")},
       1,
       "abgewiesen: %1 - 405 Method Not Allowed: ERROR: ZAMO HTTP-Requester - OL Login failed"},
      {"a server error quoting the request",
       {answer(500, "internal server error", "no handler for /function=GETLB&password=S3cret")},
       1,
       "abgewiesen: %1 - 500 internal server error: no handler for /function=GETLB&password=********"},
      {"a long answer with the password where it is cut",
       {answer(500, "internal server error", QByteArray(196, 'x') + " S3cret")},
       1,
       "abgewiesen: %1 - 500 internal server error: " + QString(196, u'x') + " ***"},
      {"a paused address, then success", {paused, ok}, 2, {}},
      {"closed, reset, busy, then success",
       {unanswered, closing(test::ShopStep::Close::Abort), answer(503, "Service Unavailable", ""), ok},
       4,
       {}},
      {"paused until the tries are used up",
       {paused},
       4,
       "nach 4 Versuchen abgewiesen: %1 - 429 too many requests: ERROR: ZAMO HTTP-Requester - too many failed "
       "logins, try again later"},
      {"closed until the tries are used up",
       {unanswered},
       4,
       "nach 4 Versuchen abgewiesen: %1 - Verbindung ohne Antwort geschlossen"},
  };
  test::ScriptedShop next;
  ASSERT_TRUE(next.start({ok})) << next.error().toStdString();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedShop peer;
    ASSERT_TRUE(peer.start(c.steps)) << peer.error().toStdString();
    const qsizetype linesBefore = newLogLines().size();
    const qsizetype nextBefore = next.requests().size();
    ASSERT_TRUE(postToOwnRequester(peer.url(QStringLiteral("/function=GETLB&user=Shop&password=S3cret?<a/>"))));
    ASSERT_TRUE(postToOwnRequester(next.url(QStringLiteral("/function=GETLB&user=Shop&password=S3cret"))));
    ASSERT_TRUE(test::pumpUntil([&] { return next.requests().size() > nextBefore; }, kArrivalMs))
        << shown().toStdString();

    const QList<test::ShopRequest> requests = peer.requests();
    EXPECT_EQ(requests.size(), c.sends);
    for (const test::ShopRequest& request : requests) {
      EXPECT_EQ(request.method, QStringLiteral("POST"));
      EXPECT_EQ(request.path, QStringLiteral("/function=GETLB&user=Shop&password=S3cret"));
    }
    const QStringList errors = newLogLines().mid(linesBefore).filter(QStringLiteral("FEHLER"));
    const QString command = QStringLiteral("http://127.0.0.1:%1, function=GETLB").arg(peer.port());
    EXPECT_EQ(errors, c.line.isEmpty() ? QStringList()
                                       : QStringList{QStringLiteral("FEHLER: POST Befehl auf internem ZAMO-Port ") +
                                                     c.line.arg(command)});
  }
}

}  // namespace
}  // namespace zamo::http
