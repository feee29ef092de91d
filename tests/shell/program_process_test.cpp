// The program itself, started as a process on a configuration for the stand-in ERP.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "foundation/ini_file.h"
#include "shell_fixture.h"
#include "support/http_client.h"

namespace zamo {
namespace {

using test::readBytes;
using test::readLines;

class ProgramProcessTest : public test::ShellTest {
 protected:
  // Starts the program with the arguments; its folder (ZAMO.ERR) is the test's folder.
  // Standard error goes to the test's own unless `readErrors` keeps it for readAllStandardError().
  // `variables` are set in its environment besides.
  void start(QProcess& process, const QStringList& arguments, bool readErrors = false,
             const QList<std::pair<QString, QString>>& variables = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZAMO_ROOT"), dir.path());
    for (const auto& [name, value] : variables) environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(readErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(ZAMO_PROGRAM), arguments);
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
  }

  int finish(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(120000)) << "the program did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return process.exitCode();
  }

  // Every line of every extended log in the log folder (both instances may share one file).
  QStringList allLogLines() const {
    QStringList lines;
    const QDir logs(path(QStringLiteral("logs")));
    for (const QString& name : logs.entryList({QStringLiteral("*_Extended.LOG")}, QDir::Files, QDir::Name)) {
      lines += readLines(logs.filePath(name));
    }
    return lines;
  }

  bool logHas(const QString& fragment) const {
    for (const QString& line : allLogLines()) {
      if (line.contains(fragment)) return true;
    }
    return false;
  }

  // Writes a free port as HTTPWebservicePort into the configuration and returns it.
  quint16 useFreeWebPort() {
    const quint16 port = test::freeLocalPort();
    writeConfiguration({QStringLiteral("Interface|HTTPWebservicePort=%1").arg(port)});
    return port;
  }

  // Whether the program's web interface logged its start on the port and shows its log page.
  bool webInterfaceAnswers(quint16 port) const {
    if (!logHas(QStringLiteral("ZAMO HTTP-Service gestartet, warte auf HTTP-Anfragen an Port:%1").arg(port))) return false;
    const test::CurlResult page = test::runCurl({QStringLiteral("http://127.0.0.1:%1/?function=LOG").arg(port)});
    return page.exitCode == 0 && page.out.contains("Funktion: Log anzeigen") && page.out.contains("Konfiguration: ");
  }

  bool waitForLog(const QString& fragment, QProcess& process) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
      if (logHas(fragment)) return true;
      QThread::msleep(50);
    }
    return logHas(fragment);
  }
};

// An empty order folder, run once: the import finds nothing, and both export runs run through
// without an export configured, so the run ends with exit status 0. Run-once mode has no
// web interface.
TEST_F(ProgramProcessTest, RunOnceOnAnEmptyOrderFolder) {
  QProcess program;
  start(program, {iniFile, QStringLiteral("/runonce")});
  EXPECT_EQ(finish(program), 0) << allLogLines().join(u'\n').toStdString();
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  EXPECT_TRUE(logHas(QStringLiteral("Option RunOnce wurde gesetzt")));
  EXPECT_TRUE(logHas(QStringLiteral("Beleg-Import XML - Keine Dateien zur Verarbeitung vorhanden")));
  EXPECT_TRUE(logHas(QStringLiteral("Ende Export / Upload ---")));
  EXPECT_TRUE(logHas(QStringLiteral("Ende Lager-Update Export / Upload ---")));
  EXPECT_TRUE(logHas(QStringLiteral("Office Line Logout: OK")));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("ZAMO.ERR"))));
  // The start's update scripts made the program's table.
  EXPECT_TRUE(cacheTableExists());
}

// The demo configuration (demo/config) on the demo company, with nothing in the pickup folder: the
// export run writes the demo customers as CSV and XML, finds no order states to export, writes
// the demo catalogue as two CSV files and as article XML in two part files, and the article group
// tree, packs them and copies them into the upload folder, and nothing counts as an error.
TEST_F(ProgramProcessTest, RunOnceOnTheDemoConfigurationWithoutOrders) {
  erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
  erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent"));
  erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
  for (const char* folder : {"pickup", "archive/ERRORS", "export", "zip", "upload"}) {
    QDir(dir.path()).mkpath(QString::fromLatin1(folder));
  }
  for (const char* file :
       {"demo-orders.xsl", "kunden.cfg", "belegstatus.cfg", "artikel.cfg", "artikel-preise.cfg", "warengruppen.cfg",
        "artikel-xml.cfg", "artikel-shop.xsl"}) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZAMO_DEMO_CONFIG_DIR "/") + QLatin1String(file), path(QLatin1String(file))));
  }
  QDir(dir.path()).mkpath(QStringLiteral("bilder"));
  const QDir pictures(QStringLiteral(ZAMO_DEMO_CONFIG_DIR "/../images"));
  for (const QString& file : pictures.entryList(QDir::Files)) {
    ASSERT_TRUE(QFile::copy(pictures.filePath(file), path(QStringLiteral("bilder/") + file)));
  }
  test::writeBytes(iniFile,
                   test::demoConfiguration(QStringLiteral(ZAMO_DEMO_CONFIG_DIR "/ZAMO.INI"), path(QStringLiteral("pickup"))));

  QProcess program;
  start(program, {iniFile, QStringLiteral("/runonce")});
  EXPECT_EQ(finish(program), 0) << allLogLines().join(u'\n').toStdString();
  EXPECT_TRUE(logHas(QStringLiteral("Ende Export / Upload ---")));
  EXPECT_TRUE(logHas(QStringLiteral("Ende Lager-Update Export / Upload ---")));
  EXPECT_FALSE(logHas(QStringLiteral("Unbekannte Section")));
  EXPECT_EQ(QDir(path(QStringLiteral("export"))).entryList(QDir::Files).size(), 7);
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("export/artikel_Split002.xml"))));
  // The export files and their archive.
  EXPECT_EQ(QDir(path(QStringLiteral("upload"))).entryList(QDir::Files).size(), 8);
}

// A second copy on the same configuration is refused while the first runs (nobody can answer
// the question, so the answer is No), and SIGTERM ends the first in order.
TEST_F(ProgramProcessTest, SecondCopyIsRefusedWhileTheFirstRunsAndSigtermEndsTheFirst) {
  const quint16 webPort = useFreeWebPort();
  QProcess first;
  start(first, {iniFile});
  ASSERT_TRUE(waitForLog(QStringLiteral("HTTP-Requester prüfen"), first)) << allLogLines().join(u'\n').toStdString();
  EXPECT_EQ(isRunning(), QStringLiteral("1"));
  // Outside run-once mode the web interface listens.
  EXPECT_TRUE(webInterfaceAnswers(webPort)) << allLogLines().join(u'\n').toStdString();

  QProcess second;
  start(second, {iniFile, QStringLiteral("/runonce")});
  EXPECT_EQ(finish(second), 2);
  EXPECT_EQ(isRunning(), QStringLiteral("1"));
  EXPECT_TRUE(logHas(QStringLiteral("doppelt/mehrfach Start wurde abgebrochen")));
  EXPECT_EQ(first.state(), QProcess::Running);

  ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
  EXPECT_EQ(finish(first), 0);
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  EXPECT_TRUE(logHas(QStringLiteral("Programm beenden")));
  EXPECT_TRUE(logHas(QStringLiteral("ZAMO HTTP-Service beendet")));
}

// Interactively, a start whose ERP login fails asks "Konfiguration starten?" and waits for a
// person. SIGTERM while that box is open answers it No: the program ends as for a stop before any
// run, without a person closing the box. The minimal platform opens the box as a desktop does (the
// offscreen one would answer it unasked).
TEST_F(ProgramProcessTest, SigtermEndsTheProgramWhileAQuestionBoxWaitsForAnAnswer) {
  writeConfiguration({QStringLiteral("Interface|OLPassword=falsch")});
  QProcess program;
  start(program, {iniFile}, false, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal")}});
  // The question comes right after the logout that follows the failed login; the pause lets it
  // open and wait (the end does not depend on its length).
  ASSERT_TRUE(waitForLog(QStringLiteral("Office Line Logout: OK"), program)) << allLogLines().join(u'\n').toStdString();
  ASSERT_TRUE(logHas(QStringLiteral("Sage-Login prüfen")));
  QThread::sleep(2);
  ASSERT_EQ(program.state(), QProcess::Running) << "the question did not wait";

  ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(30000)) << "SIGTERM did not end the program while the question was open";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 2);
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  const QStringList errorFile = readLines(path(QStringLiteral("ZAMO.ERR")));
  ASSERT_FALSE(errorFile.isEmpty());
  EXPECT_TRUE(errorFile.last().endsWith(
      QStringLiteral(" - Start abgebrochen: Programmende angefordert, bevor ein Lauf begann (-1)")))
      << errorFile.join(u'\n').toStdString();
}

// A service's window is never shown under systemd; its web interface listens all the same.
TEST_F(ProgramProcessTest, TheWebInterfaceListensInServiceMode) {
  const quint16 webPort = useFreeWebPort();
  QProcess service;
  start(service, {iniFile, QStringLiteral("/Service")});
  ASSERT_TRUE(waitForLog(QStringLiteral("HTTP-Requester prüfen"), service)) << allLogLines().join(u'\n').toStdString();
  EXPECT_TRUE(webInterfaceAnswers(webPort)) << allLogLines().join(u'\n').toStdString();
  ASSERT_EQ(::kill(static_cast<pid_t>(service.processId()), SIGTERM), 0);
  EXPECT_EQ(finish(service), 0);
}

// Without XDG_RUNTIME_DIR every start takes its user's one folder for Qt's runtime files in the
// temp folder, readable by its owner only: starts that are killed leave no folder of their own.
TEST_F(ProgramProcessTest, KilledStartsShareTheUsersRuntimeFolder) {
  const QString temp = path(QStringLiteral("tmp"));
  ASSERT_TRUE(QDir().mkpath(temp));
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    QProcess program;
    this->start(program, {iniFile}, false,
                {{QStringLiteral("XDG_RUNTIME_DIR"), QString()}, {QStringLiteral("TMPDIR"), temp}});
    // This start's own line: the log holds the earlier start's too.
    QDeadlineTimer deadline(60000);
    while (allLogLines().filter(QStringLiteral("HTTP-Requester prüfen")).size() < start && !deadline.hasExpired() &&
           program.state() == QProcess::Running) {
      QThread::msleep(50);
    }
    ASSERT_EQ(allLogLines().filter(QStringLiteral("HTTP-Requester prüfen")).size(), start)
        << allLogLines().join(u'\n').toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGKILL), 0);
    ASSERT_TRUE(program.waitForFinished(30000));
  }
  const QString own = QStringLiteral("zamo-runtime-") + QString::number(::geteuid());
  EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{own});
  struct stat folder {};
  ASSERT_EQ(::lstat(QFile::encodeName(temp + u'/' + own).constData(), &folder), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

// "--help" is no configuration file: the program says how to call it and reads nothing.
TEST_F(ProgramProcessTest, HelpSaysHowToCallTheProgram) {
  QProcess program;
  start(program, {QStringLiteral("--help")});
  EXPECT_EQ(finish(program), 0);
  const QString usage = QString::fromLocal8Bit(program.readAllStandardOutput());
  EXPECT_TRUE(usage.startsWith(QStringLiteral("Aufruf: zamo [INI-Datei] [/runonce | /Service]\n"))) << usage.toStdString();
  EXPECT_TRUE(usage.contains(QStringLiteral("ZAMO_ROOT"))) << usage.toStdString();
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("ZAMO.ERR"))));
}

// A start whose log folder is missing and whose error file cannot be written still says why, on
// standard error: where the log would have told it, there was no word anywhere.
TEST_F(ProgramProcessTest, AStartThatCannotWriteItsLogOrErrorFileSaysWhyOnStandardError) {
  writeConfiguration({QStringLiteral("SellOrderImport|XMLLogDir=") + path(QStringLiteral("missing")),
                      QStringLiteral("Interface|OLPassword=falsch")});
  QProcess program;
  start(program, {iniFile, QStringLiteral("/runonce")}, true);
  EXPECT_EQ(finish(program), 2);
  QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  const QString logLine = QStringLiteral("ZAMO: Log-Datei '") + path(QStringLiteral("missing/ZAMO_"));
  EXPECT_EQ(errors.count(logLine), 2) << errors.toStdString();  // the log and the extended log, once each
  EXPECT_TRUE(errors.contains(QStringLiteral("' kann nicht geschrieben werden: "))) << errors.toStdString();
  // Why the start ended: in the error file, and on standard error as well.
  EXPECT_TRUE(errors.contains(QStringLiteral("Start abgebrochen: ERP-Anmeldung fehlgeschlagen"))) << errors.toStdString();
  EXPECT_TRUE(QFile::remove(path(QStringLiteral("ZAMO.ERR"))));

  // The error file's folder is a folder named like the file: its line goes to standard error.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ZAMO.ERR")));
  QProcess missing;
  start(missing, {path(QStringLiteral("none.ini")), QStringLiteral("/runonce")}, true);
  EXPECT_EQ(finish(missing), 2);
  errors = QString::fromLocal8Bit(missing.readAllStandardError());
  EXPECT_TRUE(errors.contains(QStringLiteral("ZAMO: Fehlerdatei '") + path(QStringLiteral("ZAMO.ERR")) +
                                QStringLiteral("' kann nicht geschrieben werden (")))
      << errors.toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("INI-Datei '") + path(QStringLiteral("none.ini")) +
                              QStringLiteral("' nicht gefunden! (-1)")))
      << errors.toStdString();
}

// A missing ERP database file ends the start with exit status 2, and the reason, which the log
// holds, is also in the error file and on standard error, where the help sends the reader.
TEST_F(ProgramProcessTest, AMissingDatabaseFileIsNamedInTheErrorFileAndOnStandardError) {
  const QString gone = path(QStringLiteral("gone.db"));
  ASSERT_TRUE(writeIniValue(erp.catalogueFile(), QStringLiteral("Databases"), QStringLiteral("Gone"),
                            QStringLiteral("sqlite:") + gone));
  writeConfiguration({QStringLiteral("Interface|OLDB=Gone")});
  QProcess program;
  start(program, {iniFile, QStringLiteral("/runonce")}, true);
  EXPECT_EQ(finish(program), 2);
  const QString reason = QStringLiteral(
                             "Start abgebrochen: ERP-Anmeldung fehlgeschlagen (Datenbank 'Gone', Mandant 1): Office Line "
                             "Anmeldung: Datenbankdatei nicht gefunden: ") +
                         gone + QStringLiteral(" (-1)");
  const QStringList errorFile = readLines(path(QStringLiteral("ZAMO.ERR")));
  ASSERT_FALSE(errorFile.isEmpty());
  EXPECT_TRUE(errorFile.last().endsWith(QStringLiteral(" - ") + reason)) << errorFile.join(u'\n').toStdString();
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(errors.contains(QStringLiteral("ZAMO: ") + errorFile.last() + u'\n')) << errors.toStdString();
}

// A run-once whose log cannot be written leaves no record of what it did: it ends with exit status
// 1, so that a timer unit does not count it a success, and says why on standard error.
TEST_F(ProgramProcessTest, ARunOnceWithoutItsLogEndsWithExitStatusOne) {
  writeConfiguration({QStringLiteral("SellOrderImport|XMLLogDir=") + path(QStringLiteral("missing"))});
  QProcess program;
  start(program, {iniFile, QStringLiteral("/runonce")}, true);
  EXPECT_EQ(finish(program), 1);
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(errors.contains(QStringLiteral("ZAMO: /runonce ohne Log: "))) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("Exit-Status 1\n"))) << errors.toStdString();
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  // The same run with its log ran cleanly (RunOnceOnAnEmptyOrderFolder).
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("ZAMO.ERR"))));
}

}  // namespace
}  // namespace zamo
