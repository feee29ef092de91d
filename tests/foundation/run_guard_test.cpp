/*
 * Checks how instances register and unregister in the IsRunning count of a configuration file,
 * first within the test process and later against helper processes. A case writes a count, sets
 * the service flag and the question hook, makes the call, then reads back the count and the two
 * log files. The file names, the service flag and the hooks are globals, so each case has to set
 * them before its call. A count alone does not say whether its instance still runs; the cases
 * therefore vary the count and the presence of a live instance separately.
 */
#include "foundation/run_guard.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <optional>

#include "foundation/configuration.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

using test::readLines;

// Log lines are compared after this exact text is cut out, so the tests hold only while the log
// writes this very time; any other time would stay in the line and fail the comparison.
const QString kTime = QStringLiteral("03.02.26 09:05:07 - ");
const QString kRule = QString(70, u'-');

class RunGuardTest : public test::FoundationTest {
 protected:
  // Every test starts on shop1.ini, but the file is not written here; a test that needs a certain
  // count calls setCount first.
  RunGuardTest() { useConfiguration(path(QStringLiteral("shop1.ini"))); }

  void useConfiguration(const QString& file) {
    gsINIFile = file;
    gsLogFile = path(QStringLiteral("ZAMO.LOG"));
    cfg.ExtendedLogging = true;
  }
  // Replaces the whole file, not just the key. A null value leaves IsRunning out, which is a
  // different start from "0".
  static void setCount(const char* value) {
    test::writeBytes(gsINIFile, value ? QByteArray("[Interface]\r\nOLDB=DB\r\nIsRunning=") + value + "\r\n"
                                      : QByteArray("[Interface]\r\nOLDB=DB\r\n"));
  }
  // Returns the text and not a number, so that a missing key (empty) can be told from "0".
  static std::string count() {
    return gsReadINI(gsINIFile, QStringLiteral("Interface"), QStringLiteral("IsRunning")).toStdString();
  }
  // The log lines without their time.
  static QStringList lines(const QString& file) {
    QStringList result;
    for (const QString& line : readLines(file)) result << QString(line).remove(kTime);
    return result;
  }
};

// The count and the live instance decide together. A count of 1 with a live instance leads to the
// question, and Yes makes it 2. A count of 2 with nobody alive is stale: the start is accepted
// without a question and the count begins again at 1. A service start writes 100 over what it
// finds, 0 or 3 alike.
TEST_F(RunGuardTest, RegisterCases) {
  const QString restart = QStringLiteral(
      "!  WARNUNG: Dienst-NEU-Start - Dieser ZAMO-Dienst wurde vorher nicht ordnungsgemäß beendet");
  // This warning quotes the new count, 1 + 1 = 2.
  const QString twice =
      QStringLiteral("!  WARNUNG: ZAMO-Konfiguration wurde doppelt/mehrfach gestartet (IsRunning=2)");
  // This one quotes the count that was found, 2, although 1 is then written.
  const QString stale =
      QStringLiteral("!  WARNUNG: ZAMO-Konfiguration wurde vorher nicht ordnungsgemäß beendet (IsRunning=2)");
  struct Case {
    const char* name;
    bool service;
    const char* before;          // nullptr: no IsRunning key
    std::optional<bool> answer;  // none: no person to answer
    bool alive;                  // another instance holds the configuration
    bool result;
    const char* after;
    QStringList log;
    // Lines expected only in the extended log, after the copies of the standard lines.
    QStringList trace;
    // Whether the hook gets called. It is false for "nobody to answer" too, because no hook is
    // installed there that could record the question.
    bool asked;
  } cases[] = {
      {"first start", false, nullptr, {}, false, true, "1", {}, {"IsRunning=1 setzen (Oberfläche-Start)"}, false},
      {"negative count", false, "-2", {}, false, true, "1", {}, {"IsRunning=1 setzen (Oberfläche-Start)"}, false},
      {"second start, No", false, "1", false, true, false, "1", {},
       {"ZAMO-Konfiguration - doppelt/mehrfach Start wurde abgebrochen"}, true},
      {"second start, nobody to answer", false, "1", {}, true, false, "1", {},
       {"ZAMO-Konfiguration - doppelt/mehrfach Start wurde abgebrochen"}, false},
      {"second start, Yes", false, "1", true, true, true, "2", {kRule, twice, kRule},
       {"IsRunning=2 setzen (Oberfläche-Start doppelt/mehrfach)"}, true},
      {"count left behind", false, "2", {}, false, true, "1", {stale},
       {"IsRunning=1 setzen (Oberfläche-Start)"}, false},
      {"service start", true, "0", {}, false, true, "100", {}, {"IsRunning=100 setzen (Dienst-Start)"}, false},
      {"service after a crash", true, "3", {}, false, true, "100", {kRule, restart, kRule},
       {"IsRunning=100 setzen (Dienst-Start)"}, false},
  };
  for (const Case& c : cases) {
    // Has to come before the mark below: an earlier case registered this very process, and that
    // must not pass for a live instance in the next case.
    resetRunGuard();
    // The optional keeps the mark for the whole pass of the loop and drops it at the end, so the
    // next case starts without it.
    std::optional<InstanceMark> other;
    if (c.alive) other.emplace(gsINIFile);
    QFile::remove(gsLogFile);
    QFile::remove(extendedLogFileName(gsLogFile));
    setCount(c.before);
    gbServiceMode = c.service;
    QString question;
    // The hook of an earlier case refers to that pass's question and case variables, so it must be
    // gone before the next call.
    resetUiHooks();
    if (c.answer) {
      uiHooks().askYesNo = [&question, &c](const QString& text, bool headlessAnswer) {
        // The second argument is the answer used when no person watches; it must be No, or an
        // unattended second start would be let in.
        EXPECT_FALSE(headlessAnswer) << c.name;
        question = text;
        return *c.answer;
      };
    }

    EXPECT_EQ(gbRegisterRunning(), c.result) << c.name;
    EXPECT_EQ(count(), c.after) << c.name;
    EXPECT_EQ(lines(gsLogFile), c.log) << c.name;
    QStringList extended;
    // The extended log repeats each standard line under its own prefix before the trace. "second
    // start, Yes" thus expects three Standard lines and then one Extended line.
    for (const QString& line : c.log) extended << QStringLiteral("Standard: ") + line;
    for (const QString& line : c.trace) extended << QStringLiteral("Extended: ") + line;
    QStringList written = lines(extendedLogFileName(gsLogFile));
    written.replaceInStrings(kTime, QString());
    EXPECT_EQ(written, extended) << c.name;
    EXPECT_EQ(question.isEmpty(), !c.asked) << c.name;
    if (c.asked) {
      EXPECT_EQ(question.split(QStringLiteral("\r\n")).size(), 4) << c.name;
      EXPECT_TRUE(question.startsWith(QStringLiteral("Diese ZAMO-Konfiguration läuft bereits"))) << c.name;
    }
  }
}

// An interactive end takes 1 off, a service end takes 100 off but stops at 0: 101 becomes 1, while
// 40 becomes 0 and not -60. An interactive end at 0 or below writes neither count nor trace, and
// still returns true.
TEST_F(RunGuardTest, UnregisterCases) {
  struct Case {
    bool service;
    const char* before;
    const char* after;
    const char* trace;  // nullptr: nothing written
  } cases[] = {
      {false, "2", "1", "IsRunning=1 setzen (Oberfläche-Beenden)"},
      {false, "0", "0", nullptr},
      {false, "-1", "-1", nullptr},
      {true, "100", "0", "IsRunning=0 setzen (Dienst-Beenden)"},
      {true, "40", "0", "IsRunning=0 setzen (Dienst-Beenden)"},
      {true, "101", "1", "IsRunning=1 setzen (Dienst-Beenden)"},
  };
  for (const Case& c : cases) {
    QFile::remove(extendedLogFileName(gsLogFile));
    setCount(c.before);
    gbServiceMode = c.service;
    EXPECT_TRUE(gbUnregisterRunning()) << c.before;
    EXPECT_EQ(count(), c.after) << c.before;
    EXPECT_EQ(lines(extendedLogFileName(gsLogFile)),
              c.trace ? QStringList{QStringLiteral("Extended: ") + QString::fromUtf8(c.trace)} : QStringList())
        << c.before;
  }
}

TEST_F(RunGuardTest, TwoConfigurationsCountApart) {
  const QString shop1 = path(QStringLiteral("shop1.ini"));
  const QString shop2 = path(QStringLiteral("shop2.ini"));
  test::writeBytes(shop1, "[Interface]\r\nOLDB=ONE\r\n");
  test::writeBytes(shop2, "[Interface]\r\nOLDB=TWO\r\n");
  // Without Yes the second start of shop1 would be refused and its count would stay at 1 instead
  // of 2.
  uiHooks().askYesNo = [](const QString&, bool) { return true; };
  auto at = [](const QString& file) {
    return gsReadINI(file, QStringLiteral("Interface"), QStringLiteral("IsRunning")).toStdString();
  };

  // The two texts are the counts expected after the step; an empty one means that the key is not
  // there yet. For shop2 the steps give 100 for the service, 101 with an interactive start, 1 once
  // the service ends, and 0.
  struct Step {
    const QString& file;
    bool service;
    bool start;
    const char* shop1;
    const char* shop2;
  } steps[] = {
      {shop1, false, true, "1", ""},   {shop2, true, true, "1", "100"},  {shop1, false, true, "2", "100"},
      {shop2, false, true, "2", "101"}, {shop2, true, false, "2", "1"},   {shop1, false, false, "1", "1"},
      {shop2, false, false, "1", "0"},  {shop1, false, false, "0", "0"},  {shop1, false, false, "0", "0"},
  };
  int i = 0;
  for (const Step& s : steps) {
    gsINIFile = s.file;
    gbServiceMode = s.service;
    EXPECT_TRUE(s.start ? gbRegisterRunning() : gbUnregisterRunning()) << "step " << i;
    // Both files are read after every step, so a change written to the wrong one shows up at the
    // step that made it.
    EXPECT_EQ(at(shop1), s.shop1) << "step " << i;
    EXPECT_EQ(at(shop2), s.shop2) << "step " << i;
    ++i;
  }
  // The rest of the file is left as it was.
  EXPECT_EQ(gsReadINI(shop1, QStringLiteral("Interface"), QStringLiteral("OLDB")), QStringLiteral("ONE"));
}

TEST_F(RunGuardTest, ALockHeldTooLongDelaysButNeverStopsTheStart) {
  setCount(nullptr);
  // Lives until the end of the test, so the registration below cannot get the lock and has to go
  // on without it.
  const ConfigurationLock other(gsINIFile);
  ASSERT_TRUE(other.held());
  EXPECT_TRUE(QFile::exists(ConfigurationLock::lockFileOf(gsINIFile)));
  EXPECT_TRUE(gbRegisterRunning());
  EXPECT_EQ(count(), "1");
  EXPECT_GE(clock.slept(), 10000);
  EXPECT_LT(clock.slept(), 11000);
}

// Starts the helper program once per argument list, all at the same moment, and returns what each
// printed (the number of calls that returned true).
std::vector<int> runTogether(const std::vector<QStringList>& argumentLists) {
  // A QProcess can be neither copied nor moved, hence the pointers. All are started before the
  // first is waited for, otherwise they would run one after the other.
  std::vector<std::unique_ptr<QProcess>> processes;
  for (const QStringList& arguments : argumentLists) {
    processes.push_back(std::make_unique<QProcess>());
    processes.back()->start(QStringLiteral(ZAMO_RUN_GUARD_HELPER), arguments);
  }
  // Every one prints before any is let go, so that instances that hold on meet each other.
  std::vector<int> printed;
  for (auto& process : processes) {
    // Output may arrive in pieces, so this waits for a whole line. A timeout or the end of the
    // process also ends the loop, and then the empty text counts as 0.
    while (!process->canReadLine() && process->waitForReadyRead(60000)) {
    }
    printed.push_back(process->readLine().trimmed().toInt());
  }
  for (auto& process : processes) {
    // The end of input is what lets a helper started with "hold" finish.
    process->closeWriteChannel();
    EXPECT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
  }
  return printed;
}

TEST_F(RunGuardTest, TwoProcessesStartedTogether) {
  setCount(nullptr);
  // Nobody answers the question: exactly one of two interactive starts may run.
  const std::vector<int> once =
      runTogether({{gsINIFile, "register", "1", "hold"}, {gsINIFile, "register", "1", "hold"}});
  // Which of the two wins is open, so only the sum is fixed. "hold" matters: a winner that ended
  // at once could leave a stale count, and the second start would be accepted too.
  EXPECT_EQ(once[0] + once[1], 1);
  EXPECT_EQ(count(), "1");

  // Many starts with Yes, then as many ends, in two processes at once: no change is lost.
  setCount("0");
  constexpr int kTimes = 30;
  const QString times = QString::number(kTimes);
  EXPECT_EQ(runTogether({{gsINIFile, "register", times, "yes", "hold"}, {gsINIFile, "register", times, "yes", "hold"}}),
            (std::vector<int>{kTimes, kTimes}));
  // The helpers end without unregistering, so 2 * 30 = 60 stays in the file for the next two
  // processes to take down.
  EXPECT_EQ(count(), std::to_string(2 * kTimes));
  runTogether({{gsINIFile, "unregister", times}, {gsINIFile, "unregister", times}});
  EXPECT_EQ(count(), "0");
}

// Another instance of the configuration, in a process of its own, registered and running.
class OtherInstance {
 public:
  // Returns only after the helper has printed its result, so the instance is already registered
  // when the test goes on.
  explicit OtherInstance(const QString& configurationFile) {
    m_process.start(QStringLiteral(ZAMO_RUN_GUARD_HELPER), {configurationFile, "register", "1", "yes", "hold"});
    while (!m_process.canReadLine() && m_process.waitForReadyRead(60000)) {
    }
    EXPECT_EQ(m_process.readLine().trimmed(), "1") << m_process.readAllStandardError().toStdString();
  }
  // Ends the helper by closing its input; the count it added stays in the file.
  ~OtherInstance() {
    m_process.closeWriteChannel();
    m_process.waitForFinished(60000);
  }
  // Ends it the hard way: it unregisters nothing.
  void kill() {
    m_process.kill();
    // The process has to be gone before the next registration, which might otherwise still meet it
    // as alive.
    m_process.waitForFinished(60000);
  }

 private:
  QProcess m_process;
};

TEST_F(RunGuardTest, ACountLeftByAKilledInstanceIsStaleAndOneOfALiveInstanceIsNot) {
  setCount(nullptr);
  OtherInstance other(gsINIFile);
  ASSERT_EQ(count(), "1");
  // Alive: the question, and nobody to answer it.
  EXPECT_FALSE(gbRegisterRunning());
  EXPECT_EQ(count(), "1");
  EXPECT_EQ(lines(gsLogFile), QStringList());

  // The file reads IsRunning=1 before and after this; only the end of the process turns the
  // refusal into a start with a warning.
  other.kill();
  EXPECT_TRUE(gbRegisterRunning());
  EXPECT_EQ(count(), "1");
  EXPECT_EQ(lines(gsLogFile),
            QStringList{QStringLiteral(
                "!  WARNUNG: ZAMO-Konfiguration wurde vorher nicht ordnungsgemäß beendet (IsRunning=1)")});

  // This instance holds the configuration now: a start in another process meets it.
  EXPECT_EQ(runTogether({{gsINIFile, "register", "1"}}), std::vector<int>{0});
  EXPECT_TRUE(gbUnregisterRunning());
  EXPECT_EQ(count(), "0");
}

TEST_F(RunGuardTest, AMarkThatCannotBeTestedCountsAsALiveInstance) {
  setCount("1");
  // The link leads into a folder that does not exist, so the mark can be neither opened nor
  // created through it.
  ASSERT_TRUE(QFile::link(path(QStringLiteral("missing/folder")), InstanceMark::markFileOf(gsINIFile)));
  EXPECT_FALSE(gbRegisterRunning());  // the question, and nobody to answer it
  EXPECT_EQ(count(), "1");
}

}  // namespace
}  // namespace zamo
