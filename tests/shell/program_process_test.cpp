// The program itself, started as a process on a configuration for the stand-in ERP.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "shell_fixture.h"

namespace zamo {
namespace {

using test::readLines;

class ProgramProcessTest : public test::ShellTest {
 protected:
  // Starts the program with the arguments; its folder (ZAMO.ERR) is the test's folder.
  void start(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZAMO_ROOT"), dir.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

  bool waitForLog(const QString& fragment, QProcess& process) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
      if (logHas(fragment)) return true;
      QThread::msleep(50);
    }
    return logHas(fragment);
  }
};

// An empty order folder, run once. The export runs and the HTTP servers are built by later
// pieces: until then their stand-ins write "FEHLER: ... nicht verfügbar" lines instead of
// pretending to have worked, so this run ends with exit status 1 (ran, with error lines). Once
// the runs exist, an empty order folder without exports must give 0.
TEST_F(ProgramProcessTest, RunOnceOnAnEmptyOrderFolder) {
  QProcess program;
  start(program, {iniFile, QStringLiteral("/runonce")});
  EXPECT_EQ(finish(program), 1);
  EXPECT_EQ(isRunning(), QStringLiteral("0"));
  EXPECT_TRUE(logHas(QStringLiteral("Option RunOnce wurde gesetzt")));
  EXPECT_TRUE(logHas(QStringLiteral("Beleg-Import XML - Keine Dateien zur Verarbeitung vorhanden")));
  EXPECT_TRUE(logHas(QStringLiteral("Office Line Logout: OK")));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("ZAMO.ERR"))));
  // The start's update scripts made the program's table.
  EXPECT_TRUE(cacheTableExists());
}

// A second copy on the same configuration is refused while the first runs (nobody can answer
// the question, so the answer is No), and SIGTERM ends the first in order.
TEST_F(ProgramProcessTest, SecondCopyIsRefusedWhileTheFirstRunsAndSigtermEndsTheFirst) {
  QProcess first;
  start(first, {iniFile});
  ASSERT_TRUE(waitForLog(QStringLiteral("HTTP-Requester prüfen"), first)) << allLogLines().join(u'\n').toStdString();
  EXPECT_EQ(isRunning(), QStringLiteral("1"));
  // Outside run-once mode the missing web interface is reported, not passed over.
  EXPECT_TRUE(logHas(QStringLiteral("FEHLER: ZAMO HTTP-Service (Web-Interface) nicht verfügbar")));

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
}

}  // namespace
}  // namespace zamo
