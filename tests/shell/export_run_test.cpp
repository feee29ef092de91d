/*
 * Runs gbExport() for data and for stock from login to logout and checks, mostly by the journal,
 * which stages ran and in which order. Each test fills in the cfg fields that its case needs;
 * local shop and FTP servers and a fake connector answer the run's calls. Wording and order of the
 * log lines are part of what is tested, since whole lists of them are compared. Tests that repeat
 * a run in a loop note the journal's length first and look only at what came after, because
 * journal and clock go on growing within a test.
 */
#include "shell/export_run.h"

#include <gtest/gtest.h>

#include "export_run_fixture.h"
#include "foundation/ui_hooks.h"
#include "shell/connector_handover.h"
#include "shell/own_ports.h"
#include "support/outside_modules.h"
#include "support/persons_copies.h"
#include "support/qt_printers.h"
#include "support/scripted_shop.h"
#include "transfer/plenty_connector.h"

namespace zamo {
namespace {

using test::ScriptedShop;
using test::ShopStep;

const QString kStart = QStringLiteral("log: Start Export / Upload ---------------------------------------------");
const QString kEnd = QStringLiteral("log: Ende Export / Upload ---------------------------------------------");
const QString kStop = QStringLiteral("log: STOP Abbruch Daten-Export --------------------------------");
const QString kLogout = QStringLiteral("log: Office Line Logout: OK");
// This is a tail, not a whole line: put after "log: Aufruf Export-HTTP-Pre-Command" it gives the
// full entry for an HTTP command.
const QString kWaiting = QStringLiteral(" (Warten auf Antwort vom Shop-Server...), True");

ShopStep answer(const QByteArray& body, int status = 200, const QString& reason = QStringLiteral("OK")) {
  ShopStep step;
  step.status = status;
  step.reason = reason;
  step.body = body;
  return step;
}

class ExportRunnerTest : public test::ExportRunTest {
 protected:
  // The steps answer the requests in the order in which they arrive: the first request gets the
  // first step.
  void startShop(ScriptedShop& shop, const QList<ShopStep>& steps) {
    ASSERT_TRUE(shop.start(steps)) << shop.error().toStdString();
  }

  // The article profiles 1 to 3 (data) and 101 (stock); with no article in the company each writer
  // call logs its "keine Datensätze" line, which articleXmlCalls reads, and lists no file (the
  // customer and order-status exports, without a profile, do nothing).
  void recordExports() {
    // A bare file name is enough, because a writer that finds no article creates no file.
    for (int n = 1; n <= 3; ++n) articleProfile(n, QStringLiteral("artikel%1.xml").arg(n));
    articleProfile(101, QStringLiteral("lager.csv"));
  }
};

TEST_F(ExportRunnerTest, DataExportRunsItsStagesInOrder) {
  ScriptedShop shop;
  // "bereit" answers the GET before the upload, the empty body the POST after it; the log lines
  // below quote both answers.
  startShop(shop, {answer("bereit"), answer(QByteArray())});
  recordExports();
  test::FakeConnector connector;
  cfg.XMLHTTPUser = QStringLiteral("shop");
  cfg.DataUpload.PreCommand = QStringLiteral("true");
  // The wait is given in seconds, while the clock counts milliseconds: 2 appears as 2000 below.
  cfg.DataUpload.PreCommandWait = 2;
  // The placeholder is filled from cfg.XMLHTTPUser, so the server sees "/vor-upload?u=shop".
  cfg.PreFTPCommand = shop.url(QStringLiteral("/vor-upload?u=$XMLHTTPUser$"));
  cfg.DataUpload.PostCommand[1] = QStringLiteral("post:") + shop.url(QStringLiteral("/fertig?x=1"));
  // The mixed case is deliberate input: the connector entry is recognized regardless of case. Slot
  // 2 stays empty and is passed over without a log line.
  cfg.DataUpload.PostCommand[3] = QStringLiteral("{Plenty}");
  // Only the folder part reaches the connector: AddItems is expected with "bilder/", without the
  // file pattern.
  cfg.DataDir[1] = path(QStringLiteral("bilder/*.jpg"));
  // A name left in a list must not be taken for a file of this run, so the run has to empty the
  // slot.
  gsOrderStatusExportFiles[7] = QStringLiteral("from the run before");

  EXPECT_TRUE(gbExport(false));
  // The flag has to be released at the end of a run; the tests below check this for failed and
  // stopped runs as well.
  EXPECT_FALSE(gbJobRunning);
  EXPECT_TRUE(gsOrderStatusExportFiles[7].isEmpty());
  EXPECT_EQ(articleXmlCalls(),
            (QStringList{"ArtExportXML(artikel1.xml)", "ArtExportXML(artikel2.xml)", "ArtExportXML(artikel3.xml)"}));
  // The profiles wrote no file, so none is handed on as this run's.
  EXPECT_EQ(connector.calls(), (QStringList{QStringLiteral("InitConnector(") + connector.folder() + QStringLiteral("||)"),
                                            "AddCategories(|)",
                                            QStringLiteral("AddItems(|") + path(QStringLiteral("bilder/")) + u')'}));
  EXPECT_EQ(clock.slept(), 2000);  // the pre-command's wait
  // One list for the whole run, so that the order itself is checked: pre-command, then customer,
  // article and order-status exports, pre-FTP command, and post-commands in slot order. The logout
  // follows the end line.
  EXPECT_EQ(journalWith({QStringLiteral("Export / Upload"), QStringLiteral("Export-"), QStringLiteral("-Export"),
                         QStringLiteral("PLENTY"), QStringLiteral("Logout"), QStringLiteral("TEST: ")}),
            (QStringList{kStart, "log: Export-Pre-Command wird als Shell-Befehl ausgeführt", "trace: Kunden-Export ...",
                         "trace: Artikel-Export ...",
                         "log: Start Artikel-Export ---------------------------------------------",
                         "log: Artikel-Export (XML): Datei 'artikel1.xml', keine Datensätze für Export gefunden",
                         "log: Artikel-Export (XML): Datei 'artikel2.xml', keine Datensätze für Export gefunden",
                         "log: Artikel-Export (XML): Datei 'artikel3.xml', keine Datensätze für Export gefunden",
                         "log: Ende Artikel-Export  ---------------------------------------------",
                         "trace: Vorgangs-/Beleg-Export ...",
                         "log: Aufruf Export-HTTP-Pre-FTP-Command" + kWaiting,
                         "trace: Export-HTTP-Pre-FTP-Command Export: " + shop.url(QStringLiteral("/vor-upload?u=shop")),
                         "log: Export-HTTP-Pre-FTP-Command OK, 'bereit'", "log: TEST: gbExport",
                         "log: Aufruf (POST) Export-HTTP-Command1" + kWaiting,
                         "trace: Export-HTTP-Command1 Export: " + shop.url(QStringLiteral("/fertig?x=1")),
                         "log: Export-HTTP-Post-Command1 OK, ''", "log: PLENTY-Connector: Update läuft ...",
                         "log: PLENTY-Connector wird Initialisiert", "log: PLENTY-Connector Initialisierung: OK",
                         "log: PLENTY-Connector: Übertragung Categories ...",
                         "log: PLENTY-Connector: Übertragung Products ...",
                         "log: PLENTY-Connector: Update abgeschlossen", kEnd, kLogout}));
  const QList<test::ShopRequest> requests = shop.requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].method + u' ' + requests[0].path, QStringLiteral("GET /vor-upload?u=shop"));
  EXPECT_EQ(requests[1].method + u' ' + requests[1].path, QStringLiteral("POST /fertig"));
  // For a "post:" command the part after the question mark travels as the body, so the path ends
  // at "/fertig".
  EXPECT_EQ(requests[1].body, QByteArray("x=1"));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A run killed while it renamed a diagnostic copy of a failed transformation into the log folder,
// or saved the configuration, leaves its working file there; each export run, of data or of stock,
// removes it at its start though it writes neither, named in the log, and a person's copies stay.
TEST_F(ExportRunnerTest, EachExportSweepsTheLogAndTheConfigurationFoldersThoughItWritesNeither) {
  // The configuration file and the log folder set here give the two places where the leftovers
  // below are put.
  gsINIFile = iniFile;
  cfg.XMLLogDir = path(QStringLiteral("logs"));
  for (const bool stock : {false, true}) {
    SCOPED_TRACE(stock ? "stock" : "data");
    // A working file is named after its target, with a leading dot and a ".tmp" ending:
    // ".ZAMO.INI.1f.tmp" belongs to ZAMO.INI.
    const QStringList left{"logs/.artikel_BeforeXSL_Error.xml.262dec83.tmp", ".ZAMO.INI.1f.tmp"};
    const QStringList persons = test::personsCopiesOf(QStringLiteral("logs/artikel_BeforeXSL_Error.xml")) +
                                test::personsCopiesOf(QStringLiteral("ZAMO.INI"));
    const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-7200);
    // Each file holds its own name as content, so the check below can tell an untouched copy from
    // one that was replaced or emptied.
    for (const QString& name : left + persons) test::writeChangedAt(path(name), name.toUtf8(), twoHoursAgo);
    const qsizetype before = journal().size();

    holdRunCourse();
    // The result is not looked at, because only the clearing at the start of the run matters here.
    gbExport(stock);
    releaseRunCourse();
    for (const QString& name : left) EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    for (const QString& name : persons) EXPECT_EQ(test::readBytes(path(name)), name.toUtf8()) << name.toStdString();
    QStringList removed = journal().mid(before).filter(QStringLiteral("abgebrochenen Laufs gelöscht: '"));
    QStringList expected;
    for (const QString& name : left) expected << QStringLiteral("log: ") + test::sweptLine(path(name));
    // Both lists are sorted, since the order in which the files are removed is not part of the
    // rule.
    removed.sort();
    expected.sort();
    EXPECT_EQ(removed, expected);
  }
}

TEST_F(ExportRunnerTest, FailingHttpPreCommandEndsTheRunBeforeTheExports) {
  ScriptedShop shop;
  startShop(shop, {answer("kaputt", 500, QStringLiteral("Internal Server Error"))});
  recordExports();
  cfg.DataUpload.PreCommand = shop.url(QStringLiteral("/vorher"));
  // The wait is set so that a run which waited after the failure would show 5000 instead of 0.
  cfg.DataUpload.PreCommandWait = 5;
  QStringList displays;
  shellHooks().ShowNextExportTime = [&](const QString& text) { displays << text; };

  EXPECT_FALSE(gbExport(false));
  EXPECT_FALSE(gbJobRunning);
  EXPECT_TRUE(articleXmlCalls().isEmpty()) << articleXmlCalls().join(u' ').toStdString();
  // The display is emptied once and never announces an export, because none was started.
  EXPECT_EQ(displays, QStringList{QString()});
  EXPECT_EQ(clock.slept(), 0);  // no wait after the failed pre-command
  // The abort line comes after the logout, and the regular end line is absent.
  EXPECT_EQ(journalWith({QStringLiteral("Export"), QStringLiteral("Logout")}),
            (QStringList{kStart, "log: Aufruf Export-HTTP-Pre-Command" + kWaiting,
                         "trace: Export-HTTP-Pre-Command Export: " + shop.url(QStringLiteral("/vorher")),
                         "log: FEHLER: Export-HTTP-Pre-Command fehlgeschlagen, 'kaputt'", kLogout,
                         "log: ABBRUCH Daten-Export wegen fehlerhafter Pre-Command Response "
                         "--------------------------------"}));
}

// The first four characters decide: "HTTP" or "POST" in any case is a URL, anything else a
// program. The pre-FTP command shows it in both variants, with each variant's texts; its failure
// never ends the run, and its wait follows.
TEST_F(ExportRunnerTest, CommandKindFollowsTheFirstCharacters) {
  ScriptedShop shop;
  // One answer is enough: of the four cases only the "post:" one reaches this server.
  startShop(shop, {answer(QByteArray())});
  const struct {
    QString label;
    bool stock;
    QString command;
    QStringList lines;  // of the pre-FTP command; an entry ending in "..." is a prefix
  } cases[] = {
      {QStringLiteral("a program named post... is fetched as a URL, which fails"),
       false,
       QStringLiteral("postprocess --fast"),
       {"log: Aufruf Export-HTTP-Pre-FTP-Command" + kWaiting,
        "trace: Export-HTTP-Pre-FTP-Command Export: postprocess --fast",
        "log: FEHLER: XML-HTTP-Übertragung Daten abholen ...",
        "log: FEHLER: Export-HTTP-Pre-FTP-Command fehlgeschlagen, ''"}},
      {QStringLiteral("{PLENTY} before the upload is a program that cannot start"),
       false,
       QStringLiteral("{PLENTY}"),
       {"log: Export-Pre-FTP-Command wird als Shell-Befehl ausgeführt", "log: FEHLER: gbExport-Function-Error:53-..."}},
      {QStringLiteral("post: in lower case is a POST, stock texts"),
       true,
       QStringLiteral("post:") + shop.url(QStringLiteral("/lager?a=1")),
       {"log: Aufruf (POST) Export-HTTP-PreFTP-Command" + kWaiting,
        "trace: Export-HTTP-PreFTP-Command Export: " + shop.url(QStringLiteral("/lager?a=1")),
        "log: Export-HTTP-POST-PreFTP-Command OK, ''"}},
      {QStringLiteral("a failed GET of the stock export"),
       true,
       QStringLiteral("http://127.0.0.1:1/x"),
       {"log: Aufruf Export-HTTP-Pre-FTP-Command" + kWaiting,
        "trace: Export-HTTP-PreFTP-Command Export: http://127.0.0.1:1/x",
        "log: FEHLER: XML-HTTP-Übertragung Daten abholen ...",
        "log: FEHLER: Export-HTTP-PreFTP-Command fehlgeschlagen, ''"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    const qsizetype before = journal().size();
    // The clock adds up over the cases, so each case measures the difference: a wait of 3 seconds
    // has to add 3000.
    const qint64 slept = clock.slept();
    cfg.PreFTPCommand = c.command;
    cfg.PreFTPCommandWait = 3;
    // The run counts as successful in all four cases, unlike one whose HTTP pre-command fails,
    // which ends before its exports.
    EXPECT_TRUE(gbExport(c.stock));
    EXPECT_EQ(clock.slept() - slept, 3000);
    QStringList lines;
    for (const QString& line : journal().mid(before)) {
      // "FTP-Command" matches both spellings, "Pre-FTP-Command" and "PreFTP-Command"; the stock
      // run uses the two side by side.
      if (line.contains(QLatin1String("FTP-Command")) || line.contains(QLatin1String("FEHLER"))) lines << line;
    }
    // The sizes must agree before the loop, which reads both lists with the same index.
    ASSERT_EQ(lines.size(), c.lines.size()) << lines.join(u'\n').toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString& expected = c.lines[i];
      if (expected.endsWith(QLatin1String("..."))) {
        // chopped(3) takes off the three dots, so "log: FEHLER: gbExport-Function-Error:53-" is
        // compared as a prefix and the system's own error text may vary.
        EXPECT_TRUE(lines[i].startsWith(expected.chopped(3))) << lines[i].toStdString();
      } else {
        EXPECT_EQ(lines[i], expected);
      }
    }
  }
}

// A failed upload of an export file holds back every configured post-command, "{PLENTY}"
// included, each with its own line in slot order; the connector is not called.
TEST_F(ExportRunnerTest, FailedUploadHoldsBackEveryPostCommand) {
  useFtp();
  // This has to follow useFtp(), which sets the remote folder to "/shop" and creates only that one
  // on the server. "/fehlt" does not exist there, so the upload fails.
  cfg.DataUpload.FTPRemoteDir = QStringLiteral("/fehlt");
  test::FakeConnector connector;
  // The data run needs a file to send, or there would be no upload that could fail.
  statusExportWrites(QStringLiteral("status.csv"));
  const QString stockFile = exportFile(QStringLiteral("lager.csv"), "l");
  articleProfile(101, stockFile);
  // Without an article, profile 101 would write no file, and the stock run would have nothing to
  // upload either.
  seedArticle();
  cfg.DataUpload.PostCommand[1] = QStringLiteral("http://127.0.0.1:1/x?pw=$XMLHTTPPassword$");
  cfg.DataUpload.PostCommand[3] = QStringLiteral("{PLENTY}");
  cfg.PostCommandStock[2] = QStringLiteral("{PLENTY}");

  // Both runs still return true: a failed upload holds back the post-commands but does not make
  // the run itself a failure.
  EXPECT_TRUE(gbExport(false));
  EXPECT_TRUE(gbExport(true));
  EXPECT_TRUE(connector.calls().isEmpty()) << connector.calls().join(u' ').toStdString();
  // The data run quotes the command it holds back, with the password placeholder unfilled, while
  // the stock run names only the slot. Slots without a command get no line.
  EXPECT_EQ(journalWith({QStringLiteral("Post-Command"), QStringLiteral("Übertragungsfehler")}),
            (QStringList{"log: FEHLER: Export-HTTP-Post-Command1 'http://127.0.0.1:1/x?pw=$XMLHTTPPassword$' wird "
                         "aufgrund von FTP-Übertragungsfehlern nicht ausgeführt",
                         "log: FEHLER: Export-HTTP-Post-Command3 '{PLENTY}' wird aufgrund von FTP-Übertragungsfehlern "
                         "nicht ausgeführt",
                         "log: FEHLER: FTP-Übertragungsfehler, '" + stockFile + u'\'',
                         "log: FEHLER: Export-HTTP-Post-Command-Stock2 wird aufgrund von FTP-Übertragungsfehlern nicht "
                         "ausgeführt"}));
}

// A stop during the exports lets the later exports start (they end their own loops) and the
// pre-FTP command run with its wait; then the run stops: no ZIP step, no upload, no post-command,
// and the variant's own display is emptied.
TEST_F(ExportRunnerTest, StopDuringTheExportsEndsTheRunAfterThePreFtpCommand) {
  for (const bool stock : {false, true}) {
    SCOPED_TRACE(stock ? "stock" : "data");
    clearCalls();
    recordExports();
    // The stop comes while the first article profile is written.
    gbProgramRunning = true;
    // The stop is tied to the writer's log message, so it always falls inside the article export,
    // however long the steps before it take.
    uiHooks().addLogRow = [](const QString&, const QString& message) {
      if (message.startsWith(QLatin1String("Artikel-Export (XML)"))) gbStopRequested = true;
    };
    cfg.PreFTPCommand = QStringLiteral("true");
    cfg.PreFTPCommandWait = 1;
    // A ZIP step that ran in spite of the stop would be noticed by this file, whose absence is
    // checked below.
    cfg.ZIPFilename = path(QStringLiteral("alles.zip"));
    // The profile is valid, so a missing status.csv shows that the order-status export stopped by
    // itself and not for want of work.
    statusExportWrites(QStringLiteral("status.csv"));
    cfg.DataUpload.PostCommand[1] = cfg.PostCommandStock[1] = QStringLiteral("true");
    QStringList displays;
    // Both displays are recorded under their own prefix, so a text sent to the other variant's
    // display would show up in the comparison.
    shellHooks().ShowNextExportTime = [&](const QString& text) { displays << QStringLiteral("export:") + text; };
    shellHooks().ShowNextStockExportTime = [&](const QString& text) { displays << QStringLiteral("stock:") + text; };
    const qsizetype before = journal().size();

    EXPECT_FALSE(gbExport(stock));
    EXPECT_FALSE(gbJobRunning);
    // The article export stops before its second profile.
    resetUiHooks();
    gbProgramRunning = false;
    // Of the three data profiles only the first is handled; the stock run has just one, which was
    // already being written when the stop came.
    EXPECT_EQ(articleXmlCalls(before),
              (stock ? QStringList{"ArtExportXML(lager.csv)"} : QStringList{"ArtExportXML(artikel1.xml)"}));
    EXPECT_FALSE(QFile::exists(cfg.ZIPFilename));
    EXPECT_FALSE(QFile::exists(exportPath(QStringLiteral("status.csv"))));
    // The order-status export started and ended its own loop before its first profile.
    EXPECT_EQ(displays, (stock ? QStringList{"stock:Artikel-Export läuft ...", "stock:"}
                               : QStringList{"export:Artikel-Export läuft ...", "export:Belegstatus-Export läuft ...",
                                             "export:"}));
    const QStringList lines = journal().mid(before);
    EXPECT_EQ(lines.contains(QStringLiteral("log: Start Belegstatus-Export ---------------------------------------------")),
              !stock);
    EXPECT_TRUE(lines.filter(QStringLiteral("Ende Belegstatus-Export")).isEmpty());
    // The pattern would also catch a post-command and the regular end line. What remains is the
    // pre-FTP command, then the logout, then the stop line.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("Shell-Befehl|Logout|Abbruch|Ende Export"))),
              (QStringList{stock ? QStringLiteral("log: Export-PreFTP-Command wird als Shell-Befehl ausgeführt")
                                 : QStringLiteral("log: Export-Pre-FTP-Command wird als Shell-Befehl ausgeführt"),
                           kLogout, kStop}));
  }
}

// STOP between two post-commands: the remaining ones do not run, and the run makes its stop end.
TEST_F(ExportRunnerTest, StopBetweenPostCommandsLeavesTheRemainingOnes) {
  for (const bool stock : {false, true}) {
    SCOPED_TRACE(stock ? "stock" : "data");
    const QString first = stock ? QStringLiteral("Export-Post-Command-Stock1 wird als Shell-Befehl ausgeführt")
                                : QStringLiteral("Export-Post-Command1 wird als Shell-Befehl ausgeführt");
    // The stop is requested at the moment the first post-command is logged, so it lies between
    // slots 1 and 2.
    test::whenLogged(first, [] { gbStopRequested = true; });
    // All three slots hold a command, so missing lines for 2 and 3 can only come from the stop.
    for (int n = 1; n <= 3; ++n) cfg.DataUpload.PostCommand[n] = cfg.PostCommandStock[n] = QStringLiteral("true");
    const qsizetype before = journal().size();

    EXPECT_FALSE(gbExport(stock));
    EXPECT_FALSE(gbJobRunning);
    // The pattern includes the regular end line, so the comparison also proves that the run did
    // not end in the normal way.
    EXPECT_EQ(journal().mid(before).filter(QRegularExpression(QStringLiteral("Shell-Befehl|Logout|Abbruch|Ende .*Export"))),
              (QStringList{QStringLiteral("log: ") + first, kLogout, kStop}));
  }
}

// A command that names one of the program's own ports and is no POST to its requester's
// "/function=" address is not sent: as the data export's pre-command it fails, which ends the run
// before its exports.
TEST_F(ExportRunnerTest, APreCommandRefusedForAnOwnPortEndsTheRun) {
  constexpr std::uint16_t kOwnPort = 48123;
  // The port is registered under both names, and the commands below use "localhost", so the
  // refusal does not depend on the numeric address.
  registerOwnPort(kOwnPort, {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
  recordExports();
  const QString url = QStringLiteral("http://localhost:48123/function=EXPORTSTOCK&user=Shop&password=S3cret");
  // The first command is a GET. The second is a POST, but its path is "/?function=" and not
  // "/function=". Neither meets both conditions, so both are refused.
  for (const QString& command : {url, QStringLiteral("POST:http://localhost:48123/?function=EXPORTSTOCK")}) {
    SCOPED_TRACE(command.toStdString());
    cfg.DataUpload.PreCommand = command;
    const qsizetype before = journal().size();
    EXPECT_FALSE(gbExport(false));
    EXPECT_TRUE(articleXmlCalls(before).isEmpty()) << articleXmlCalls(before).join(u' ').toStdString();
    // The refusal names only scheme, host and port, so the user and password in the first URL do
    // not appear in the log line.
    EXPECT_EQ(journal().mid(before).filter(QRegularExpression(QStringLiteral("Export|Logout"))),
              (QStringList{kStart,
                           "log: FEHLER: Export-HTTP-Pre-Command Export nicht ausgeführt, die Adresse ist ein eigener "
                           "Port von ZAMO: http://localhost:48123",
                           kLogout,
                           "log: ABBRUCH Daten-Export wegen fehlerhafter Pre-Command Response "
                           "--------------------------------"}));
  }
  // Takes back the registration above, so that later tests do not find this port among the
  // program's own.
  unregisterOwnPort(kOwnPort);
}

// A failed login ends the run at once: no line of its own, and the export file lists keep the
// names of the run before.
TEST_F(ExportRunnerTest, FailedLoginEndsTheRunAtOnce) {
  recordExports();
  cfg.OLPassword = QStringLiteral("falsch");
  gsArtExportFiles[1] = QStringLiteral("artikel.xml");
  // A stop request left over from before must not survive the failed run, or it would end the next
  // one; the check below expects it cleared.
  gbStopRequested = true;
  EXPECT_FALSE(gbExport(false));
  EXPECT_FALSE(gbJobRunning);
  EXPECT_FALSE(gbStopRequested);
  EXPECT_EQ(gsArtExportFiles[1], QStringLiteral("artikel.xml"));
  EXPECT_TRUE(articleXmlCalls().isEmpty());
  EXPECT_TRUE(journalWith({QStringLiteral("Export"), QStringLiteral("Logout")}).isEmpty());
}

// The hand-over goes by the connector's answers; each case logs in anew.
TEST_F(ExportRunnerTest, ConnectorHandOverByItsAnswers) {
  // The connector gets the folder without the pattern, "C:\Shop\Bilder\", as the AddItems call
  // below shows.
  cfg.DataDir[1] = QStringLiteral("C:\\Shop\\Bilder\\*.jpg");
  // The slots decide the use: slot 1 returns as the first argument of AddCategories, slot 3 as the
  // file of AddItems and slot 101 as the file of UpdateStockItems.
  gsArtExportFiles[1] = QStringLiteral("kat1.xml");
  gsArtExportFiles[3] = QStringLiteral("artikel.xml");
  gsArtExportFiles[101] = QStringLiteral("lager.csv");
  const QString update = QStringLiteral("PLENTY-Connector: Update läuft ...");
  const QString stockUpdate = QStringLiteral("PLENTY-Connector: Lager-Update läuft ...");
  const QStringList login{QStringLiteral("PLENTY-Connector wird Initialisiert"),
                          QStringLiteral("PLENTY-Connector Initialisierung: OK")};
  const struct {
    QString label;
    bool stock;
    QString raising;  // the connector operation that fails with 5/"abgelehnt"
    QString stockAnswer;
    QStringList calls;  // after the login
    QStringList lines;  // after the first line and the login
  } cases[] = {
      {QStringLiteral("categories refused: no products"),
       false,
       QStringLiteral("AddCategories"),
       QString(),
       {"AddCategories(kat1.xml|)"},
       {"PLENTY-Connector: Übertragung Categories ...", "FEHLER: Plenty-Connector AddCategories: 5/abgelehnt",
        "FEHLER: PLENTY-Connector: Categories konnten nicht übetragen werden",
        "PLENTY-Connector: Update abgeschlossen"}},
      {QStringLiteral("products refused"),
       false,
       QStringLiteral("AddItems"),
       QString(),
       {"AddCategories(kat1.xml|)", "AddItems(artikel.xml|C:\\Shop\\Bilder\\)"},
       {"PLENTY-Connector: Übertragung Categories ...", "PLENTY-Connector: Übertragung Products ...",
        "FEHLER: PLENTY-Connector AddProducts: 5/abgelehnt",
        "FEHLER: PLENTY-Connector: Products konnten nicht übetragen werden", "PLENTY-Connector: Update abgeschlossen"}},
      {QStringLiteral("stock answered ok in lower case"),
       true,
       QString(),
       QStringLiteral("ok"),
       {"UpdateStockItems(lager.csv)"},
       {"PLENTY-Connector: Lager-Update abgeschlossen"}},
      {QStringLiteral("stock without an answer"),
       true,
       QString(),
       QStringLiteral(""),
       {"UpdateStockItems(lager.csv)"},
       {"FEHLER: PLENTY-Connector: ", "PLENTY-Connector: Lager-Update abgeschlossen"}},
      // The bridge hands its error text back unlogged; the hand-over logs it once.
      {QStringLiteral("stock failing"),
       true,
       QStringLiteral("UpdateStockItems"),
       QString(),
       {"UpdateStockItems(lager.csv)"},
       {"FEHLER: PLENTY-Connector: FEHLER: PLENTY-Connector UpdateStock: 5/abgelehnt",
        "PLENTY-Connector: Lager-Update abgeschlossen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    // Drops the connector session of the case before, so that the two login lines appear in every
    // case.
    resetPlentyConnector();
    test::FakeConnector connector;
    if (!c.raising.isEmpty()) connector.raise(c.raising, 5, QStringLiteral("abgelehnt"));
    // Null and empty differ here: QString() leaves the connector's own answer in place, while
    // QStringLiteral("") makes it answer with an empty text, which the hand-over treats as an
    // error.
    if (!c.stockAnswer.isNull()) connector.answerStock(c.stockAnswer);
    const qsizetype before = logs().size();
    handOverToConnector(c.stock);
    EXPECT_EQ(connector.calls(), QStringList{QStringLiteral("InitConnector(") + connector.folder() + QStringLiteral("||)")} + c.calls);
    // The closing line comes in all five cases, after refusals too, so on its own it does not tell
    // that the transfer succeeded.
    EXPECT_EQ(logs().mid(before), QStringList{c.stock ? stockUpdate : update} + login + c.lines);
  }
}

// No password of the run's accounts reaches a log line of the run: not in a shop's answer, not in
// a command held back.
TEST_F(ExportRunnerTest, PasswordsAreMaskedInEveryLine) {
  const QString shopPassword = QStringLiteral("Shop-Geheim-1");
  const QString ftpPassword = QString::fromLatin1(test::FtpPeer::kPassword);
  ScriptedShop shop;
  // The server sends the password back in its answer, which the run quotes in its log; this is the
  // first way by which it could get there.
  startShop(shop, {answer(QByteArray("echo ") + shopPassword.toUtf8())});
  useFtp();
  cfg.XMLHTTPPassword = shopPassword;
  cfg.DataUpload.FTPProxyPassword = QStringLiteral("Proxy-Geheim-3");
  cfg.PreFTPCommand = shop.url(QStringLiteral("/x?pw=$XMLHTTPPassword$"));
  statusExportWrites(QStringLiteral("status.csv"));
  // The upload has to fail, because only a post-command that is held back is quoted in the log
  // with its full text.
  cfg.DataUpload.FTPRemoteDir = QStringLiteral("/fehlt");
  // The three passwords stand here in clear and not as placeholders, so the run has to find them
  // in the text by their values.
  cfg.DataUpload.PostCommand[1] = QStringLiteral("http://shop/?pw=") + shopPassword + QStringLiteral("&ftp=") +
                                  ftpPassword + QStringLiteral("&proxy=Proxy-Geheim-3");

  EXPECT_TRUE(gbExport(false));
  // The journal is searched as a whole, trace lines included, and not only the lines where a
  // password is expected.
  const QString all = journal().join(u'\n');
  for (const QString& secret : {shopPassword, ftpPassword, QStringLiteral("Proxy-Geheim-3")}) {
    EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
  }
  // A password placeholder stays unfilled in the trace, whereas $XMLHTTPUser$ is shown with its
  // value in the test of the stages.
  EXPECT_TRUE(journal().contains(QStringLiteral("trace: Export-HTTP-Pre-FTP-Command Export: ") +
                                 shop.url(QStringLiteral("/x?pw=$XMLHTTPPassword$"))));
  EXPECT_TRUE(journal().contains(QStringLiteral("log: Export-HTTP-Pre-FTP-Command OK, 'echo ********'")));
  EXPECT_TRUE(
      journal().contains(QStringLiteral("log: FEHLER: Export-HTTP-Post-Command1 "
                                        "'http://shop/?pw=********&ftp=********&proxy=********' "
                                        "wird aufgrund von FTP-Übertragungsfehlern nicht ausgeführt")));
  // The size is asserted first, because the next line reads the first request.
  ASSERT_EQ(shop.requests().size(), 1);
  // Masking concerns the log only: the request itself has to carry the real password, or the shop
  // could not check it.
  EXPECT_EQ(shop.requests()[0].path, QStringLiteral("/x?pw=") + shopPassword);
}

}  // namespace
}  // namespace zamo
