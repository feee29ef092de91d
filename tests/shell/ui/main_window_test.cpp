#include "shell/ui/main_window.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTcpServer>

#include "articleimport/product_configurator.h"
#include "erp/erp_state.h"
#include "foundation/process_utils.h"
#include "foundation/program_info.h"
#include "foundation/settings.h"
#include "shell/http/http_requester.h"
#include "shell/http/web_interface.h"
#include "platform/service/unit_installer.h"
#include "shell/program_end.h"
#include "shell/ui/about_dialog.h"
#include "support/outside_modules.h"
#include "transfer/plenty_connector.h"
#include "transfer/database_update_scripts.h"
#include "support/http_client.h"
#include "window_fixture.h"

namespace zamo {
namespace {

using test::salesOrder;

const QString kCloseQuestion = QStringLiteral("Import läuft!\r\n\r\nImport abbrechen und Programm beenden?");

class MainWindowTest : public test::WindowTest {
 protected:
  void TearDown() override {
    resetPlentyConnector();
    resetProductConfigurator();
    test::WindowTest::TearDown();
  }

  // Runs `during` at the first shop confirmation (through the connector) of an import started by
  // the import button.
  void clickImportAnd(const std::function<void()>& during) {
    bool done = false;
    test::FakeConnector connector;
    cfg.XMLHTTPStatusChange = QStringLiteral("{PLENTY}");
    test::whenLogged(QStringLiteral("PLENTY-Connector: Status aktualisiert"), [&] {
      if (!done) {
        done = true;
        during();
      }
    });
    button("cmdImport")->click();
    EXPECT_TRUE(done);
  }

  int cacheRows(const QString& where = QStringLiteral("1=1")) {
    return erp.company()
        .openRecordset(QStringLiteral("SELECT COUNT(*) FROM BrmZAMOFTPFiles WHERE ") + where)
        .value(0)
        .toInt32();
  }
};

TEST_F(MainWindowTest, LoadingSetsCaptionStatusBarAndMenus) {
  const struct {
    const char* serviceName;
    bool configurator;
  } cases[] = {{"", false}, {"Nord", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serviceName);
    configure({QStringLiteral("Interface|ServiceName=") + QString::fromLatin1(c.serviceName)});
    QFile::remove(pkModuleFile());
    if (c.configurator) test::installFakeConfigurator(QString());
    mainWindow().load();
    EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("ZAMO - Warenkai - Shop: Webshop"));
    EXPECT_EQ(control<QMenu>("mnuService")->isEnabled(), *c.serviceName != 0);
    EXPECT_EQ(control<QMenu>("mnuPK")->isEnabled(), c.configurator);
    EXPECT_TRUE(logLines().filter(QStringLiteral("PK: ")).isEmpty());  // loading asks quietly
    EXPECT_TRUE(control<QMenu>("mnuHTTPRequester")->isEnabled());
  }
  const ProgramVersion version = programVersion();
  EXPECT_TRUE(field("ocxStatusBarPanel1")
                  .endsWith(QStringLiteral(" - Version V%1.%2 Build: %3").arg(version.major).arg(version.minor).arg(version.build)));
  EXPECT_EQ(field("ocxStatusBarPanel2"), QStringLiteral("03.02.26 09:05:07"));
  EXPECT_TRUE(gbProgramRunning);
  EXPECT_TRUE(gbIsFormLoaded(QStringLiteral("FRMMDIZAMO")));
  // Shown at normal size (here: nobody sees it, outside run-once mode) the web interface loads,
  // and its hidden window counts as loaded.
  EXPECT_TRUE(http::webInterfaceListening());
  EXPECT_TRUE(gbIsFormLoaded(QStringLiteral("frmHTTPService")));
}

// In service mode the window starts minimised and hidden, and the web interface listens at once:
// under systemd nobody ever restores the window. "Öffnen" shows it (the web interface is not
// loaded twice), the close box only hides it; the service's stop lets it close, and the web
// interface goes with it.
TEST_F(MainWindowTest, ServiceModeOnlyHidesUntilTheServiceStops) {
  installWindows();
  gbServiceMode = true;
  configure({QStringLiteral("Interface|ServiceName=Nord")});
  const qsizetype linesBefore = journal().size();
  mainWindow().load();
  EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("ZAMO - Warenkai - Shop: Webshop (Service: ZAMO-Nord)"));
  EXPECT_TRUE(mainWindow().isMinimized());
  EXPECT_FALSE(mainWindow().isVisible());
  ASSERT_TRUE(http::webInterfaceListening());
  const test::CurlResult page =
      test::runCurl({QStringLiteral("http://127.0.0.1:%1/?function=SUPPORT").arg(http::webInterfacePort())});
  EXPECT_TRUE(page.out.contains("Brightmoor Support: ")) << page.err.constData();

  trigger("mnuSystrayShowZAMO");
  EXPECT_TRUE(mainWindow().isVisible());
  EXPECT_EQ(journal().mid(linesBefore).filter(QStringLiteral("ZAMO HTTP-Service gestartet, warte")).size(), 1);
  mainWindow().close();
  EXPECT_FALSE(mainWindow().isVisible());
  EXPECT_TRUE(gbProgramRunning);
  EXPECT_TRUE(questions().isEmpty());

  gbServiceStopping = true;
  mainWindow().close();
  EXPECT_FALSE(gbProgramRunning);
  EXPECT_FALSE(gbIsFormLoaded(QStringLiteral("frmMDIZAMO")));
  EXPECT_FALSE(http::webInterfaceListening());
  EXPECT_EQ(journal().mid(linesBefore).filter(QStringLiteral("log: ZAMO HTTP-Service beendet")).size(), 1);
}

// Run-once mode ends after its runs and has no web interface. A port that another program holds
// is reported once, and the web interface's window then does not count as loaded, so that the
// start never says it listens.
TEST_F(MainWindowTest, RunOnceHasNoWebInterfaceAndATakenPortIsReportedOnce) {
  installWindows();
  gbRunOnce = true;
  mainWindow().load();
  EXPECT_FALSE(http::webInterfaceListening());
  gbRunOnce = false;

  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  installWindows();
  cfg.HTTPWebservicePort = holder.serverPort();
  const qsizetype linesBefore = journal().size();
  mainWindow().load();
  trigger("mnuSystrayShowZAMO");
  EXPECT_FALSE(http::webInterfaceListening());
  EXPECT_FALSE(gbIsFormLoaded(QStringLiteral("frmHTTPService")));
  const QStringList lines = journal().mid(linesBefore);
  const QStringList errors = lines.filter(QRegularExpression(QStringLiteral("^log: FEHLER:")));
  ASSERT_EQ(errors.size(), 1) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(errors.at(0).startsWith(
      QStringLiteral("log: FEHLER: ZAMO HTTP-Service kann nicht starten an 127.0.0.1, Port:%1 - ").arg(holder.serverPort())))
      << errors.at(0).toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("gestartet, warte")).isEmpty());
}

TEST_F(MainWindowTest, ClosingWithoutARunEndsTheProgramAndLogsOutAPermanentLogin) {
  configure({QStringLiteral("Interface|PermanentLogin=1")});
  login();
  trigger("mnuBeenden");
  EXPECT_FALSE(gbProgramRunning);
  EXPECT_FALSE(mainWindow().isVisible());
  EXPECT_EQ(oMandant, nullptr);
  EXPECT_TRUE(questions().isEmpty());
}

// Closing during an import asks first. No leaves everything running. Yes lets the import finish
// the file in hand and skip the next; the window closes from the scheduler loop once the run has
// ended, never inside it.
TEST_F(MainWindowTest, ClosingDuringAnImportAsksAndClosesAfterTheRun) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    writeOrderFile(QStringLiteral("a.xml"), {salesOrder(yes ? "6011" : "6001")});
    writeOrderFile(QStringLiteral("b.xml"), {salesOrder(yes ? "6012" : "6002")});
    answer = [yes](const QString&) { return yes; };
    bool openDuringTheRun = false;
    clickImportAnd([&] {
      mainWindow().close();
      openDuringTheRun = gbProgramRunning && gbIsFormLoaded(QStringLiteral("frmMDIZAMO"));
    });
    EXPECT_EQ(questions().last(), kCloseQuestion);
    EXPECT_TRUE(openDuringTheRun);
    EXPECT_EQ(gbAbortOnClose, yes);
    EXPECT_EQ(mainWindowCloseRequested(), yes);
    EXPECT_EQ(filesIn(QStringLiteral("orders")).contains(QStringLiteral("b.xml")), yes);
    EXPECT_TRUE(gbProgramRunning);  // the run ended; the window is still open

    // What the scheduler loop does at its next pass.
    EXPECT_EQ(closeMainWindowWhenIdle(), yes);
    EXPECT_EQ(gbProgramRunning, !yes);
  }
  EXPECT_EQ(storedSalesOrders(), (QStringList{"SHOP16001", "SHOP16002", "SHOP16011"}));
}

// The entries that would disturb a run refuse while one is in progress; the service removal then
// does nothing at all. (Stopping the requester: RequesterEntriesStartAndStopItAndShowItsState.)
TEST_F(MainWindowTest, EntriesThatWouldDisturbARunRefuse) {
  const struct {
    const char* entry;
    const char* message;  // empty: none
  } cases[] = {
      {"mnuCOnfig", "Die Konfiguration kann nicht gestartet werden, während der Import oder Export läuft!"},
      {"mnuConfigReload", "Die Konfiguration kann nicht neu geladen werden, während der Import oder Export läuft!"},
      {"nmuDeleteZAMOFTPFiles",
       "Die Upload Cache-Tabelle kann nicht geleert werden, während der Import oder Export läuft!"},
      {"nmuDeleteZAMOFTPFilesShopID",
       "Die Upload Cache-Tabelle kann nicht geleert werden, während der Import oder Export läuft!"},
      {"mnuServiceDeinstall", ""},
  };
  gbJobRunning = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    clearCalls();
    const qsizetype linesBefore = journal().size();
    const qsizetype messagesBefore = messages().size();
    trigger(c.entry);
    const QStringList shown = messages().mid(messagesBefore);
    EXPECT_EQ(shown, *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    EXPECT_TRUE(calls().isEmpty()) << calls().join(u' ').toStdString();
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(journal().size(), linesBefore);
  }
  gbJobRunning = false;
}

TEST_F(MainWindowTest, EntriesCallWhatTheyStandFor) {
  const struct {
    const char* entry;
    QString call;
  } cases[] = {
      {"mnuCOnfig", QStringLiteral("frmConfigList")},
      {"mnuPKConfig", QStringLiteral("openUrl(file://%1/ZAMOPK.INI)").arg(programFolder())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    clearCalls();
    trigger(c.entry);
    EXPECT_EQ(calls(), QStringList{c.call});
  }
  EXPECT_TRUE(logLines().contains(QStringLiteral("Konfiguration gestartet ...")));

}

// The configurator's entries: the test run hands the module neither document nor position, the
// development entry waits for the module's environment to close, pausing between its questions.
TEST_F(MainWindowTest, ConfiguratorEntriesRunTheModule) {
  test::installFakeConfigurator(QStringLiteral("[Default]\r\nAnwendung=Test\r\nKonfigMode=2\r\n"));
  mainWindow().load();
  ASSERT_TRUE(control<QMenu>("mnuPK")->isEnabled());
  qsizetype before = logLines().size();
  trigger("mnuPKexe");
  EXPECT_EQ(logLines().mid(before),
            (QStringList{"PK: Produktkonfiguration für Artikel: ''", "PK: Initialisierung OK",
                         "PK: Start Produktkonfigurator", "PK: Anwendung:Test, Modul:, Baustein:",
                         "PK: Mandant=1 Beleg=0 Position=0 Anwendung=Test Modul= Modus=2 Debug=0 Parameter=",
                         "PK: Ende Produktkonfigurator"}));
  // The run released the module object: the development entry loads one first.
  before = logLines().size();
  const qint64 slept = clock.slept();
  trigger("mnuPKDevelope");
  EXPECT_EQ(logLines().mid(before), (QStringList{"PK: Initialisierung OK", "PK: Start Entwicklungsumgebung",
                                                 "PK: Entwicklungsumgebung beendet", QString(70, u'-')}));
  EXPECT_EQ(clock.slept() - slept, 300);  // three questions, 100 ms apart

  // Without the module file both entries say so.
  QFile::remove(pkModuleFile());
  resetProductConfigurator();
  before = logLines().size();
  trigger("mnuPKexe");
  trigger("mnuPKDevelope");
  EXPECT_EQ(logLines().mid(before).filter(QStringLiteral("WARNUNG: PK: ZAMO-Produktkonfigurator-Modul nicht gefunden")).size(),
            2);
}

// The requester's entries start and stop it; exactly one of them is enabled, also when the
// program's start has started the requester, and the window's close stops it.
TEST_F(MainWindowTest, RequesterEntriesStartAndStopItAndShowItsState) {
  cfg.HTTPRequesterUser = QStringLiteral("Shop");
  cfg.HTTPRequesterPassword = QStringLiteral("S3cret");
  cfg.HTTPRequesterPort = 0;
  http::clsHTTPRequester& requester = http::oHTTPRequester();
  QAction* start = control<QAction>("mnuHTTPReqStart");
  QAction* stop = control<QAction>("mnuHTTPReqStop");
  const auto expectState = [&](bool running) {
    EXPECT_EQ(requester.bRunning(), running);
    EXPECT_EQ(gbIsFormLoaded(QStringLiteral("frmHTTPRequester")), running);
    EXPECT_EQ(start->isEnabled(), !running);
    EXPECT_EQ(stop->isEnabled(), running);
  };
  expectState(false);
  trigger("mnuHTTPReqStart");
  expectState(true);
  EXPECT_NE(requester.port(), 0);

  // A request of the requester may have started the run: it is not stopped under it.
  gbJobRunning = true;
  trigger("mnuHTTPReqStop");
  gbJobRunning = false;
  expectState(true);
  EXPECT_EQ(messages(),
            QStringList{QStringLiteral("Der HTTP-Requester kann nicht gestoppt werden, während der Import oder Export läuft!")});
  trigger("mnuHTTPReqStop");
  expectState(false);
  EXPECT_TRUE(logLines().contains(QStringLiteral("ZAMO HTTP-Requester beendet")));

  requester.bStart();
  Q_EMIT control<QMenu>("mnuHTTPRequester")->aboutToShow();
  expectState(true);
  mainWindow().closeForGood();
  EXPECT_FALSE(requester.bRunning());
}

// The service menu installs and removes the unit of this configuration (here into a folder of the
// test, as root, with systemctl recorded); each success ends the program once no run is in
// progress, and the removal refuses during a run without a word.
TEST_F(MainWindowTest, ServiceMenuInstallsAndRemovesTheUnit) {
  configure({QStringLiteral("Interface|ServiceName=Shop1")});
  QDir(dir.path()).mkpath(QStringLiteral("units"));
  const QString unitFile = path(QStringLiteral("units/ZAMO-Shop1.service"));
  service::ServiceManager& manager = service::serviceManager();
  manager.unitFolder = path(QStringLiteral("units"));
  manager.privileged = true;
  QStringList systemctl;
  manager.run = [&systemctl](const QStringList& command) {
    systemctl.append(command.mid(1).join(u' '));
    return service::CommandResult{};
  };

  trigger("mnuServiceInstall");
  EXPECT_TRUE(QFile::exists(unitFile));
  EXPECT_EQ(systemctl, (QStringList{"daemon-reload", "enable ZAMO-Shop1.service"}));
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Service-Installation erfolgreich!\r\n(Service: ZAMO-Shop1)")));
  EXPECT_TRUE(mainWindowCloseRequested());

  resetProgramEnd();
  const qsizetype shown = messages().size();
  gbJobRunning = true;
  trigger("mnuServiceDeinstall");
  gbJobRunning = false;
  EXPECT_EQ(messages().size(), shown);
  EXPECT_TRUE(QFile::exists(unitFile));

  trigger("mnuServiceDeinstall");
  EXPECT_FALSE(QFile::exists(unitFile));
  EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Service wurde erfolgreich deinstalliert!")));
  EXPECT_TRUE(mainWindowCloseRequested());
}

// Only a web address goes to the desktop's handler: another scheme could start a program.
TEST_F(MainWindowTest, UpdateCheckOpensOnlyWebAddresses) {
  const struct {
    const char* setting;
    bool opened;
  } cases[] = {
      {"https://updates.example.com/zamo/", true}, {"HTTP://updates.example.com/", true},
      {"ftp://updates.example.com/zamo/", false},  {"file:///usr/bin/xterm", false},
      {"/usr/bin/xterm", false},                   {"", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    configure({QStringLiteral("Interface|UpdateURL=") + QString::fromLatin1(c.setting)});
    clearCalls();
    const qsizetype messagesBefore = messages().size();
    trigger("mnuUpdate");
    EXPECT_EQ(calls().size(), c.opened ? 1 : 0);
    if (c.opened) {
      EXPECT_TRUE(calls().first().startsWith(QStringLiteral("openUrl(http"), Qt::CaseInsensitive));
    } else {
      ASSERT_EQ(messages().size(), messagesBefore + 1);
      EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Update-Prüfung nicht möglich")));
    }
  }
}

// A reload whose login fails asks again until the user gives up; giving up ends the program
// through the scheduler loop, not inside the menu's handler.
TEST_F(MainWindowTest, ReloadRetriesAFailedLoginUntilTheUserGivesUp) {
  writeConfiguration(test::demoSettings(dir.path()) + QStringList{QStringLiteral("Interface|OLPassword=falsch")});
  int asked = 0;
  answer = [&](const QString&) { return ++asked < 3; };
  trigger("mnuConfigReload");
  EXPECT_EQ(questions(), QStringList(3, QStringLiteral("Login fehlgeschlagen, erneut versuchen?")));
  EXPECT_TRUE(mainWindowCloseRequested());
  EXPECT_TRUE(gbProgramRunning);
  EXPECT_TRUE(closeMainWindowWhenIdle());
  EXPECT_FALSE(gbProgramRunning);
}

TEST_F(MainWindowTest, ReloadReadsTheFileAndLogsInAgain) {
  writeConfiguration(test::demoSettings(dir.path()) + QStringList{QStringLiteral("Interface|ShopID=NEU")});
  const qsizetype before = logLines().size();
  trigger("mnuConfigReload");
  EXPECT_EQ(cfg.ShopID, QStringLiteral("NEU"));
  const QStringList written = logLines().mid(before);
  ASSERT_GE(written.size(), 2);
  EXPECT_EQ(written[1], QStringLiteral("Konfigurationsdatei wird neu geladen: ") + iniFile);
  EXPECT_EQ(written.count(QStringLiteral("Office Line Anmeldung: OK")), 1);
  EXPECT_EQ(written.count(QStringLiteral("Office Line Logout: OK")), 2);  // before and after
  EXPECT_TRUE(questions().isEmpty());
  EXPECT_FALSE(mainWindowCloseRequested());
}

TEST_F(MainWindowTest, UploadCacheEntriesEmptyTheRowsOfTheMandantOrTheShop) {
  ASSERT_TRUE(gbCreateFTPFilesTable(0));
  const auto seed = [this] {
    erp.execute(QStringLiteral("DELETE FROM BrmZAMOFTPFiles"));
    for (const auto& [mandant, shop, file] : {std::tuple{1, "SHOP1", "a.xml"}, std::tuple{1, "ANDERER", "b.xml"},
                                              std::tuple{2, "SHOP1", "c.xml"}}) {
      erp.execute(QStringLiteral("INSERT INTO BrmZAMOFTPFiles (Mandant, ShopID, Filename, Filedate, Filesize, "
                                 "LastUpload) VALUES (?, ?, ?, '2026-01-01', 1, '2026-01-01')"),
                  {Variant(mandant), Variant(QString::fromLatin1(shop)), Variant(QString::fromLatin1(file))});
    }
  };
  const struct {
    const char* entry;
    bool yes;
    int rowsLeft;
    const char* line;  // empty: none
  } cases[] = {
      {"nmuDeleteZAMOFTPFiles", false, 3, ""},
      {"nmuDeleteZAMOFTPFiles", true, 1, "Upload Cache-Tabelle 'BrmZAMOFTPFiles' wurde geleert"},
      {"nmuDeleteZAMOFTPFilesShopID", true, 2, "Upload Cache-Tabelle 'BrmZAMOFTPFiles' wurde für ShopID & 'SHOP1' geleert"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (c.yes ? " Yes" : " No"));
    seed();
    answer = [&](const QString&) { return c.yes; };
    const qsizetype before = logLines().size();
    trigger(c.entry);
    EXPECT_EQ(cacheRows(), c.rowsLeft);
    EXPECT_EQ(cacheRows(QStringLiteral("Mandant = 2")), 1);
    EXPECT_EQ(logLines().mid(before).contains(QString::fromUtf8(c.line)), *c.line != 0);
  }
  EXPECT_EQ(questions().first(), QStringLiteral("Upload Cache-Tabelle 'BrmZAMOFTPFiles' für aktuellen Mandant leeren?"));
  EXPECT_EQ(questions().last(), QStringLiteral("Upload Cache-Tabelle 'BrmZAMOFTPFiles' für aktuelle ShopID leeren?"));
}

TEST_F(MainWindowTest, InfoShowsTheAboutWindowAndItsSystemInformation) {
  trigger("mnuInfo");
  ui::frmAbout* about = mainWindow().aboutWindow();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->windowTitle(), QStringLiteral("Info zu ZAMO - Warenkai"));
  const ProgramVersion version = programVersion();
  EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
            QStringLiteral("Version V%1.%2 Build: %3").arg(version.major).arg(version.minor).arg(version.build));
  EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("lblDescription"))->text(),
            QStringLiteral("Shop-Schnittstelle zur Sage Office Line\nImport von Belegen aus XML-Dateien\nExport von "
                           "Stammdaten"));
  about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages().first().contains(QStringLiteral("Kernel: ") + QSysInfo::kernelType()));
}

}  // namespace
}  // namespace zamo
