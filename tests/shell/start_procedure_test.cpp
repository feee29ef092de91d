#include "shell/start_procedure.h"

#include <gtest/gtest.h>

#include "foundation/ini_file.h"
#include "foundation/program_info.h"
#include "foundation/run_guard.h"
#include "foundation/ui_hooks.h"
#include "platform/officeline/test_hooks.h"
#include "platform/service/journal.h"
#include "platform/values/error.h"
#include "shell/program_end.h"
#include "shell_fixture.h"

namespace zamo {
namespace {

using test::writeBytes;

const QString kLoginOk = QStringLiteral("log: Office Line Anmeldung: OK");
const QString kLogoutOk = QStringLiteral("log: Office Line Logout: OK");
const QString kQuestion = QStringLiteral("Konfiguration starten?\r\n(Nein beendet das Programm)");

class StartProcedureTest : public test::ShellTest {
 protected:
  StartProcedureTest() {
    shellHooks().showMainWindow = [this] {
      windowCalls.append(QStringLiteral("showMainWindow"));
      gbProgramRunning = true;
    };
    shellHooks().closeMainWindow = [this] {
      windowCalls.append(QStringLiteral("closeMainWindow"));
      gbProgramRunning = false;
    };
    uiHooks().askYesNo = [this](const QString& question, bool headlessAnswer) {
      questions.append(question);
      return headlessAnswer;
    };
  }

  ExitStatus runOnce() { return Main({iniFile, QStringLiteral("/runonce")}); }

  // Records what the program writes to the journal.
  void recordJournal() {
    service::setJournalSink([this](const QByteArray& line) { journalLines.append(QString::fromUtf8(line)); });
  }

  QStringList questions;
  QStringList windowCalls;
  QStringList journalLines;
};

// Each start that cannot go on ends with exit status 2 and leaves the run guard as it found it.
TEST_F(StartProcedureTest, ConfigurationMissingEndsBeforeAnyWindow) {
  const QString missing = path(QStringLiteral("missing.ini"));
  EXPECT_EQ(Main({missing, QStringLiteral("/runonce")}), ExitStatus::DidNotRun);
  EXPECT_EQ(errorFileLines(), QStringList{QStringLiteral("INI-Datei '") + missing + QStringLiteral("' nicht gefunden! (-1)")});
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u' ').toStdString();
  EXPECT_TRUE(windowCalls.isEmpty());
}

// A ShopID holding the separator of the status flags ends every kind of start before a window,
// a login or a run (import, status sweeps, exports, the HTTP servers of the loop).
TEST_F(StartProcedureTest, AShopIDHoldingTheFlagSeparatorEndsEveryStartBeforeAnyRun) {
  writeConfiguration({QStringLiteral("Interface|ShopID=SHOP|1"), QStringLiteral("Interface|RepeatIntervalImport=1")});
  for (const QString& mode : {QStringLiteral("/runonce"), QStringLiteral("/Service"), QString()}) {
    SCOPED_TRACE(mode.toStdString());
    QFile::remove(path(QStringLiteral("ZAMO.ERR")));
    resetFoundationState();
    setProgramFolderOverride(dir.path());
    // A loop that started after all would end at its first wait.
    uiHooks().showClock = [] { requestProgramEnd(); };
    const qsizetype journalBefore = journal().size();
    QStringList arguments{iniFile};
    if (!mode.isEmpty()) arguments << mode;
    EXPECT_EQ(Main(arguments), ExitStatus::DidNotRun);
    EXPECT_EQ(errorFileLines(), QStringList{QStringLiteral("FEHLER: INI-Parameter ShopID ungültig - das Zeichen '|' "
                                                           "trennt die Bestell-Nr. von den Statuskennzeichen: SHOP|1 (-2)")});
    EXPECT_TRUE(calls().isEmpty()) << calls().join(u' ').toStdString();
    EXPECT_TRUE(windowCalls.isEmpty());
    EXPECT_EQ(journal().mid(journalBefore), QStringList());
    EXPECT_NE(isRunning(), QStringLiteral("1"));
  }
  EXPECT_FALSE(cacheTableExists());
}

TEST_F(StartProcedureTest, RunGuardRefusingEndsBeforeAnyWindow) {
  // Another instance of this configuration runs (registered here, in this process).
  gsINIFile = iniFile;
  ASSERT_TRUE(gbRegisterRunning());
  gsINIFile.clear();

  EXPECT_EQ(runOnce(), ExitStatus::DidNotRun);
  EXPECT_EQ(isRunning(), QStringLiteral("1"));
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u' ').toStdString();
  EXPECT_TRUE(windowCalls.isEmpty());
  EXPECT_EQ(questions.size(), 1);
  EXPECT_EQ(errorFileLines(),
            QStringList{"Start abgebrochen: ZAMO-Konfiguration läuft bereits (doppelter Start): " + iniFile + " (-1)"});
  EXPECT_FALSE(cacheTableExists());

  gsINIFile = iniFile;
  gbServiceMode = false;
  gbUnregisterRunning();
}

// Nobody can answer "Konfiguration starten?" in run-once mode: the answer is No, which ends the
// program after a logout, without the update scripts.
TEST_F(StartProcedureTest, LoginRefusedWithoutAPersonEnds) {
  writeConfiguration({QStringLiteral("Interface|OLPassword=falsch")});
  EXPECT_EQ(runOnce(), ExitStatus::DidNotRun);
  EXPECT_EQ(questions, QStringList{kQuestion});
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u' ').toStdString();
  EXPECT_EQ(windowCalls, (QStringList{"showMainWindow", "closeMainWindow"}));
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  EXPECT_FALSE(cacheTableExists());
  const QStringList lines = journalWith({QStringLiteral("Sage-Login"), QStringLiteral("Logout"),
                                         QStringLiteral("Update-Script"), QStringLiteral("Programm beenden")});
  EXPECT_EQ(lines, (QStringList{QStringLiteral("trace: Sage-Login prüfen"), kLogoutOk}));
}

// Yes opens the configuration editor; once it is closed the program logs in again and goes on.
TEST_F(StartProcedureTest, LoginRefusedThenMendedInTheEditorGoesOn) {
  writeConfiguration({QStringLiteral("Interface|OLPassword=falsch")});
  uiHooks().askYesNo = [this](const QString& question, bool) {
    questions.append(question);
    return true;
  };
  int clockShown = 0;
  shellHooks().frmConfigList = [&] {
    record(QStringLiteral("frmConfigList"));
    gbConfigOpen = true;
    cfg.OLPassword = QString::fromLatin1(test::ErpFixture::kPassword);
  };
  uiHooks().showClock = [&] {
    if (++clockShown == 3) gbConfigOpen = false;
  };
  // The refused first login is an error line of this run.
  EXPECT_EQ(runOnce(), ExitStatus::RanWithErrors) << journal().join(u'\n').toStdString();
  EXPECT_EQ(questions, QStringList{kQuestion});
  EXPECT_GE(clockShown, 3);
  EXPECT_EQ(calls().mid(0, 2), (QStringList{"frmConfigList", "gbImport"}));
  EXPECT_TRUE(cacheTableExists());
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
}

// Every start that ends without a run after its login says why in the error file (and so on
// standard error), not only in the log: a missing database file, a database the catalogue lacks
// or a missing catalogue (both naming the catalogue file), a refused password, a stop. Nobody is
// shown the error file box for it: the person chose the end.
TEST_F(StartProcedureTest, AStartEndingWithoutARunSaysWhyInTheErrorFile) {
  const QString gone = path(QStringLiteral("gone.db"));
  ASSERT_TRUE(writeIniValue(erp.catalogueFile(), QStringLiteral("Databases"), QStringLiteral("Gone"),
                            QStringLiteral("sqlite:") + gone));
  const QString login = QStringLiteral("Start abgebrochen: ERP-Anmeldung fehlgeschlagen (Datenbank '");
  const struct {
    const char* why;
    QStringList settings;
    std::function<void()> arrange;
    QString reason;
  } cases[] = {
      {"a missing database file",
       {QStringLiteral("Interface|OLDB=Gone")},
       {},
       login + "Gone', Mandant 1): Office Line Anmeldung: Datenbankdatei nicht gefunden: " + gone},
      {"a database the catalogue lacks",
       {QStringLiteral("Interface|OLDB=Anders")},
       {},
       login + "Anders', Mandant 1): Office Line Anmeldung: Datenbank 'Anders' nicht gefunden (nicht im Katalog " +
           erp.catalogueFile() + ")"},
      {"a missing catalogue",
       {},
       [this] { qputenv("ZAMO_OLSERVER_INI", path(QStringLiteral("none.ini")).toUtf8()); },
       login + "OLTest', Mandant 1): Office Line Anmeldung: Datenbank 'OLTest' nicht gefunden (Katalogdatei nicht "
               "gefunden: " + path(QStringLiteral("none.ini")) + ")"},
      {"a refused password",
       {QStringLiteral("Interface|OLPassword=falsch")},
       {},
       login + "OLTest', Mandant 1): Office Line Anmeldung: Anmeldung fehlgeschlagen: Benutzername oder Kennwort ist falsch."},
      {"a stop before the first run",
       {},
       [] { shellHooks().ShowConfiguration = [] { requestProgramEnd(); }; },
       QStringLiteral("Start abgebrochen: Programmende angefordert, bevor ein Lauf begann")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    resetShellState();
    resetFoundationState();
    setProgramFolderOverride(dir.path());
    QFile::remove(path(QStringLiteral("ZAMO.ERR")));
    writeConfiguration(c.settings);
    QStringList messages;
    uiHooks().showMessage = [&messages](const QString& text, MessageKind) { messages.append(text); };
    if (c.arrange) c.arrange();
    EXPECT_EQ(Main({iniFile}), ExitStatus::DidNotRun);
    qputenv("ZAMO_OLSERVER_INI", erp.catalogueFile().toUtf8());
    const QStringList lines = errorFileLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), c.reason + " (-1)") << lines.last().toStdString();
    EXPECT_FALSE(messages.join(u'|').contains(QStringLiteral("siehe Datei"))) << messages.join(u'|').toStdString();
    EXPECT_EQ(isRunning(), QStringLiteral("0"));
  }
}

// A stop (SIGTERM) while the configuration editor is open over a refused login closes the editor
// without saving and ends the start as any stop does, instead of waiting for a person to close it.
TEST_F(StartProcedureTest, AStopWhileTheEditorIsOpenClosesItAndEndsTheStart) {
  writeConfiguration({QStringLiteral("Interface|OLPassword=falsch")});
  uiHooks().askYesNo = [this](const QString& question, bool) {
    questions.append(question);
    return questions.size() == 1;
  };
  shellHooks().frmConfigList = [this] {
    record(QStringLiteral("frmConfigList"));
    gbConfigOpen = true;
  };
  int turns = 0;
  bool closedByAPerson = false;
  uiHooks().showClock = [&] {
    if (!gbConfigOpen) return;
    if (++turns == 3) requestProgramEnd();
    // Where the stop goes unseen, a person closes the editor at last.
    if (turns == 2000) {
      closedByAPerson = true;
      gbConfigOpen = false;
    }
  };
  EXPECT_EQ(Main({iniFile}), ExitStatus::DidNotRun);
  EXPECT_FALSE(closedByAPerson);
  EXPECT_EQ(calls(), QStringList{QStringLiteral("frmConfigList")});
  EXPECT_EQ(questions, QStringList{kQuestion});
  EXPECT_EQ(errorFileLines().value(errorFileLines().size() - 1),
            QStringLiteral("Start abgebrochen: Programmende angefordert, bevor ein Lauf begann (-1)"));
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
}

// A section the program does not know, mostly a misspelt one, is named at the start: its keys
// would otherwise take their defaults without a word (an export that never runs).
TEST_F(StartProcedureTest, UnknownSectionsAreNamedAtTheStart) {
  writeConfiguration({QStringLiteral("CustomerExprt|DataCfgFile1=kunden.cfg"), QStringLiteral("SellOrderImprt|XMLDir=/x")});
  EXPECT_EQ(runOnce(), ExitStatus::Ran) << journal().join(u'\n').toStdString();
  EXPECT_EQ(journalWith({QStringLiteral("Unbekannte Section")}),
            (QStringList{"log: WARNUNG: Unbekannte Section [CustomerExprt] in der Konfigurationsdatei wird nicht gelesen",
                         "log: WARNUNG: Unbekannte Section [SellOrderImprt] in der Konfigurationsdatei wird nicht gelesen"}));
}

// A misspelt section that holds required keys stops the start; the error file, and with it
// standard error, names the section beside the keys it seems to lack, or the keys alone would
// send the reader looking for settings that stand in the file.
TEST_F(StartProcedureTest, AMisspeltRequiredSectionIsNamedBesideTheMissingKeys) {
  const struct {
    const char* section;
    const char* misspelt;
    QStringList missing;
  } cases[] = {
      {"[SellOrderImport]", "[SellOrderImprt]", {"XMLDir", "OLFirstDebNo"}},
      {"[Interface]", "[Interfase]", {"OLDB", "Mandant", "OLUser"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.misspelt);
    QFile::remove(path(QStringLiteral("ZAMO.ERR")));
    resetFoundationState();
    setProgramFolderOverride(dir.path());
    writeConfiguration({});
    test::writeBytes(iniFile, test::readBytes(iniFile).replace(c.section, c.misspelt));
    QStringList expected;
    for (const QString& key : c.missing) expected << QStringLiteral("INI-Parameter fehlt - ") + key + QStringLiteral(" (-2)");
    expected << QStringLiteral("WARNUNG: Unbekannte Section ") + QLatin1String(c.misspelt) +
                    QStringLiteral(" in der Konfigurationsdatei wird nicht gelesen (-2)");

    testing::internal::CaptureStderr();
    const ExitStatus status = runOnce();
    const QString standardError = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    EXPECT_EQ(status, ExitStatus::DidNotRun);
    EXPECT_EQ(errorFileLines(), expected);
    for (const QString& line : expected) {
      EXPECT_TRUE(standardError.contains(QStringLiteral(" - ") + line + u'\n')) << line.toStdString() << " in "
                                                                                 << standardError.toStdString();
    }
    EXPECT_TRUE(windowCalls.isEmpty());
  }
}

TEST_F(StartProcedureTest, FailingUpdateScriptEndsAfterALogout) {
  erp.execute(QStringLiteral("CREATE VIEW BrmZAMOFTPFiles AS SELECT 1 AS Mandant"));
  EXPECT_EQ(runOnce(), ExitStatus::DidNotRun);
  EXPECT_EQ(errorFileLines(),
            QStringList{QStringLiteral("Datenbank-Update-Script für ZAMO-Tabelle(n) fehlgeschlagen! (-1)")});
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u' ').toStdString();
  EXPECT_EQ(windowCalls, (QStringList{"showMainWindow", "closeMainWindow"}));
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  EXPECT_EQ(journalWith({QStringLiteral("Anmeldung: OK"), QStringLiteral("Logout: OK")}),
            (QStringList{kLoginOk, kLogoutOk}));
}

// Run-once: the forced login of the start stays open through every run, and the runs' own
// logins only log a dash line.
TEST_F(StartProcedureTest, RunOnceRunsEachJobOnceInOrder) {
  writeConfiguration({QStringLiteral("Interface|LOGEMailOption=2"), QStringLiteral("SellOrderImport|OLDocType=EVL"),
                      QStringLiteral("SellOrderImport|XMLHTTPStatusChangeDelivered=http://shop.invalid/$ORDERNR$")});
  // The log mail has no server: its error line marks where it was sent, and makes the run one
  // with error lines.
  EXPECT_EQ(runOnce(), ExitStatus::RanWithErrors);
  EXPECT_EQ(journalWith({QStringLiteral("Anmeldung: OK"), QStringLiteral("Logout: OK"), QStringLiteral("TEST: "),
                         QStringLiteral("RunOnce"), QStringLiteral("E-Mail"), QStringLiteral("Belegstatus")}),
            (QStringList{kLoginOk,
                         "trace: RunOnce prüfen",
                         "log: Option RunOnce wurde gesetzt - konfigurierte Optionen werden einmal ausgeführt und "
                         "das Programm dann beendet",
                         "log: TEST: gbImport",
                         "log: HTTP-XML Status Belegstatus-Aktualisierung(EK) wird geprüft...",
                         "log: HTTP-XML Status Belegstatus-Aktualisierung(EK) abgeschlossen",
                         "log: TEST: gbExport",
                         "log: TEST: gbExport(stock)",
                         "log: FEHLER: E-Mail senden, Konfigurationsfehler",
                         kLogoutOk}));
  EXPECT_TRUE(cfg.PermanentLogin);
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  EXPECT_TRUE(cacheTableExists());
  EXPECT_FALSE(journal().contains(QStringLiteral("trace: Programm beenden")));
}

// The exit status tells a scheduler whether error lines were logged; the defaults of work not yet
// built are such lines.
TEST_F(StartProcedureTest, RunOnceExitStatusFollowsTheErrorLines) {
  EXPECT_EQ(runOnce(), ExitStatus::Ran) << journal().join(u'\n').toStdString();
  EXPECT_EQ(calls(), (QStringList{"gbImport", "gbExport", "gbExport(stock)"}));

  // A configured export that fails is such a line.
  resetShellState();
  resetFoundationState();
  setProgramFolderOverride(dir.path());
  writeConfiguration({QStringLiteral("ProductExport|DataCfgFile1=") + path(QStringLiteral("artikel.cfg")),
                      QStringLiteral("ProductExport|ExportFile1=") + path(QStringLiteral("artikel.csv"))});
  EXPECT_EQ(runOnce(), ExitStatus::RanWithErrors);
  EXPECT_TRUE(journal().contains(QStringLiteral("log: FEHLER: Artikelexport, Export-Konfigurationsdatei '") +
                                 path(QStringLiteral("artikel.cfg")) + QStringLiteral("' nicht vorhanden")));
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
}

// A stop during the import lets that run end, then skips the rest; the log is still mailed.
TEST_F(StartProcedureTest, StopDuringRunOnceSkipsTheRemainingRuns) {
  writeConfiguration({QStringLiteral("SellOrderImport|XMLHTTPStatusChangeInvoiced=x")});
  shellHooks().ShowNextImportTime = [this](const QString& text) {
    if (text != kImportRunning) return;
    record(QStringLiteral("gbImport"));
    requestProgramEnd();
    EXPECT_FALSE(closeMainWindowWhenIdle());  // not while the run is in progress
    EXPECT_TRUE(gbAbortOnClose);
  };
  EXPECT_EQ(runOnce(), ExitStatus::Ran);
  EXPECT_EQ(calls(), QStringList{QStringLiteral("gbImport")});
  EXPECT_EQ(windowCalls, (QStringList{"showMainWindow", "closeMainWindow"}));
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
}

TEST_F(StartProcedureTest, UnexpectedErrorEndsInOrder) {
  QStringList messages;
  uiHooks().showMessage = [&](const QString& text, MessageKind kind) {
    if (kind == MessageKind::Critical) messages.append(text);
  };
  shellHooks().ShowConfiguration = [] { throw Error(5, QStringLiteral("Ungültiger Prozeduraufruf")); };
  EXPECT_EQ(runOnce(), ExitStatus::DidNotRun);
  EXPECT_EQ(messages, QStringList{QStringLiteral("Programm-Fehler:5-Ungültiger Prozeduraufruf")});
  EXPECT_EQ(errorFileLines(), QStringList{QStringLiteral("Programmfehler:5-Ungültiger Prozeduraufruf (-1)")});
  EXPECT_TRUE(journal().contains(QStringLiteral("trace: Programm beenden")));
  EXPECT_EQ(windowCalls, (QStringList{"showMainWindow", "closeMainWindow"}));
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
}

// Outside run-once mode the loop runs until the main window closes; a stop request closes it.
TEST_F(StartProcedureTest, LoopModeRunsUntilTheStopRequest) {
  writeConfiguration({QStringLiteral("Interface|RepeatIntervalImport=1"), QStringLiteral("Interface|PermanentLogin=1")});
  const QDateTime stopAt = clock.now().addSecs(150);
  uiHooks().showClock = [&] {
    if (clock.now() >= stopAt) requestProgramEnd();
  };
  EXPECT_EQ(Main({iniFile}), ExitStatus::Ran);
  EXPECT_EQ(calls(), (QStringList{"gbImport", "gbImport", "gbImport"}));
  EXPECT_EQ(windowCalls, (QStringList{"showMainWindow", "closeMainWindow", "closeMainWindow"}));
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  EXPECT_EQ(journalWith({QStringLiteral("Permananter"), QStringLiteral("Logout: OK"), QStringLiteral("Programm beenden"),
                         QStringLiteral("HTTP-Requester")}),
            (QStringList{"log: Permananter-Login - Office Line Lizenz wird permanent verwendet",
                         "trace: HTTP-Requester prüfen", kLogoutOk, "trace: Programm beenden"}));
}

// A service waits a minute after a refused login, reads its configuration again (a password mended
// meanwhile counts) and tries once more; nobody is asked anything.
TEST_F(StartProcedureTest, ServiceRetriesTheLoginWithTheConfigurationReadAgain) {
  const QStringList loop{QStringLiteral("Interface|RepeatIntervalImport=1"), QStringLiteral("Interface|PermanentLogin=1")};
  writeConfiguration(loop + QStringList{QStringLiteral("Interface|OLPassword=falsch")});
  const QDateTime start = clock.now();
  QDateTime mendedAt;
  QDateTime loggedInAt;
  uiHooks().showClock = [&] {
    if (!mendedAt.isValid()) {
      mendedAt = clock.now();
      writeConfiguration(loop);
    }
    if (clock.now() >= start.addSecs(300)) requestProgramEnd();
  };
  shellHooks().ShowConfiguration = [&] { loggedInAt = clock.now(); };

  recordJournal();
  EXPECT_EQ(Main({iniFile, QStringLiteral("/Service")}), ExitStatus::Ran) << journal().join(u'\n').toStdString();
  EXPECT_EQ(questions, QStringList());
  ASSERT_FALSE(journalLines.isEmpty());
  EXPECT_EQ(journalLines.first(), "<6>ZAMO-: Dienst gestartet, Konfiguration: " + iniFile + "\n");
  EXPECT_EQ(journalLines.last(), QStringLiteral("<6>ZAMO-: Dienst beendet\n"));
  ASSERT_TRUE(loggedInAt.isValid());
  EXPECT_GE(mendedAt.msecsTo(loggedInAt), 59000);
  EXPECT_LE(start.msecsTo(loggedInAt), 61000);
  const QStringList retries = journal().filter(QStringLiteral("Login gescheitert"));
  ASSERT_EQ(retries.size(), 1);
  EXPECT_TRUE(retries.first().startsWith(QStringLiteral("log: Warnung: ZAMO-Dienst 'ZAMO-")));
  EXPECT_TRUE(retries.first().endsWith(QStringLiteral("' Login gescheitert, nächster Versuch in 1 min. ")));
  EXPECT_EQ(journalWith({QStringLiteral("Anmeldung: OK")}), QStringList{kLoginOk});
}

// At its restart time the service ends as for a stop (logout, "Programm beenden", the instance
// unregistered) and with the exit status that its unit restarts it on.
TEST_F(StartProcedureTest, ServiceRestartTimeEndsCleanlyWithTheRestartStatus) {
  writeConfiguration({QStringLiteral("Interface|PermanentLogin=1"), QStringLiteral("Interface|ServiceName=Shop1"),
                      QStringLiteral("Interface|ServiceRestartTime=03:00")});
  const QDateTime restartAt(QDate(2026, 2, 4), QTime(3, 0));
  clock.set(restartAt.addSecs(-10));
  recordJournal();
  const ExitStatus status = Main({iniFile, QStringLiteral("/Service")});
  EXPECT_EQ(status, ExitStatus::RestartService);
  EXPECT_EQ(static_cast<int>(status), 75);
  EXPECT_GE(clock.now(), restartAt);
  EXPECT_LT(clock.now(), restartAt.addSecs(1));
  EXPECT_EQ(windowCalls, (QStringList{"showMainWindow", "closeMainWindow", "closeMainWindow"}));
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  EXPECT_EQ(journalWith({QStringLiteral("Service-Restart"), QStringLiteral("Logout: OK"), QStringLiteral("Programm beenden")}),
            (QStringList{"trace: Service-Restart ...", kLogoutOk, "trace: Programm beenden"}));
  EXPECT_EQ(journalLines, (QStringList{"<6>ZAMO-Shop1: Dienst gestartet, Konfiguration: " + iniFile + "\n",
                                       "<5>ZAMO-Shop1: Neustart angefordert, der Dienst wird beendet\n",
                                       "<5>ZAMO-Shop1: Dienst beendet für den Neustart (Exit-Status 75)\n"}));
}

// A login that fails with a failure code of the ERP's components restarts the service: the start
// ends at once with the restart status instead of waiting a minute for its next attempt.
TEST_F(StartProcedureTest, ServiceRestartsAfterTheLoginsLastFailure) {
  writeConfiguration({QStringLiteral("Interface|ServiceName=Shop1")});
  ol::injectFault(ol::FaultPoint::CreateMandant, ol::Fault::raising(-2147467259, QStringLiteral("Automatisierungsfehler")), 2);
  const QDateTime start = clock.now();
  EXPECT_EQ(Main({iniFile, QStringLiteral("/Service")}), ExitStatus::RestartService);
  EXPECT_LT(start.secsTo(clock.now()), 60);
  EXPECT_TRUE(journal().filter(QStringLiteral("Login gescheitert")).isEmpty());
  EXPECT_EQ(journal().filter(QStringLiteral("Service-Restart")), QStringList{"trace: Service-Restart ..."});
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  // The service restarts: that is no start that did not run.
  EXPECT_TRUE(errorFileLines().filter(QStringLiteral("Start abgebrochen")).isEmpty()) << errorFileLines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo
