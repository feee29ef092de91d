// Commands of the runs that POST to the program's own requester: they count as sent, wait for the
// end of the run in progress and then reach the requester, which answers them like any caller.
#include "shell/http/own_port_sender.h"

#include <gtest/gtest.h>

#include <QTimer>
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
  const QString failed = QStringLiteral("FEHLER: POST Befehl auf internem ZAMO-Port nicht zugestellt: http://127.0.0.1:%1 - ")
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

}  // namespace
}  // namespace zamo::http
