/*
 * Sends messages through the logging functions and compares all the places they can reach: the log
 * file, the extended log, the in-memory run log, the list on screen and the error and warning
 * counters. The functions share global state, so LogTest's constructor sets the log file name and
 * the row hook before each test body runs. Time comes from a settable clock, which is why expected
 * lines carry 03.02.26 09:05:07 unless a test moves it. The later tests cover the error file and
 * the configuration summary, which is written through the same log.
 */
#include "foundation/log.h"

#include <gtest/gtest.h>

#include <QFile>

#include "foundation/configuration.h"
#include "foundation/error_file.h"
#include "foundation/log_configuration.h"
#include "foundation/program_info.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/service/journal.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

using test::readLines;

// One call of the addLogRow hook. The defaulted comparison lets a test check the whole list, order
// included, in one EXPECT_EQ.
struct Row {
  QString time;
  QString message;
  bool operator==(const Row&) const = default;
};

class LogTest : public test::FoundationTest {
 protected:
  LogTest() {
    gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
    // The hook writes into this fixture, so it must not be called once the fixture is gone.
    uiHooks().addLogRow = [this](const QString& time, const QString& message) { rows.push_back({time, message}); };
  }
  // Spelled out instead of asking extendedLogFileName, so a wrong name from there shows up as
  // missing lines.
  QString extendedLog() const { return path(QStringLiteral("ZAMO_2602030905_Extended.LOG")); }
  std::vector<Row> rows;
};

TEST_F(LogTest, NamesTheLogFileAfterTheMoment) {
  // The name takes year, month, day, hour and minute in two digits each: 28 November 2026,
  // 23:07:59 gives 2611282307. The seconds are cut off, not rounded up to 23:08.
  clock.set(QDateTime(QDate(2026, 11, 28), QTime(23, 7, 59)));
  EXPECT_EQ(gsLogFileName(), path(QStringLiteral("ZAMO_2611282307.LOG")));
  // The call also stores the moment itself, with the seconds that the name drops.
  EXPECT_EQ(gdLogFileDate, clock.now());
  EXPECT_EQ(gsLogFileName(QStringLiteral("Nightly")), path(QStringLiteral("Nightly.LOG")));

  // A configured folder replaces the default one; its closing slash is not doubled.
  cfg.XMLLogDir = QStringLiteral("/var/log/zamo/");
  EXPECT_EQ(gsLogFileName(), QStringLiteral("/var/log/zamo/ZAMO_2611282307.LOG"));
  EXPECT_EQ(extendedLogFileName(QStringLiteral("/var/log/zamo/ZAMO_2611282307.LOG")),
            QStringLiteral("/var/log/zamo/ZAMO_2611282307_Extended.LOG"));
}

TEST_F(LogTest, MarksAndCountsErrorsAndWarningsByTheExactPrefix) {
  // The marker stands before the time stamp. The two numbers are what a single call adds, not
  // running totals.
  struct Case {
    const char* message;
    const char* marker;
    int errors;
    int warnings;
  } cases[] = {
      {"FEHLER: Beleg nicht gespeichert", "!! ", 1, 0},
      {"ERROR: connect failed", "!! ", 1, 0},
      {"WARNUNG: Artikel fehlt", "!  ", 0, 1},
      {"WARNING: slow answer", "!  ", 0, 1},
      {"Warnung: nur ein Hinweis", "", 0, 0},
      {"Fehler: nur ein Hinweis", "", 0, 0},
      {" FEHLER: mit Blank davor", "", 0, 0},
      {"FEHLER ohne Doppelpunkt", "", 0, 0},
      {"Import gestartet", "", 0, 0},
  };
  QStringList expected;
  for (const auto& c : cases) {
    const int errorsBefore = gnErrorCount;
    const int warningsBefore = gnWarningCount;
    // Reset for each case, otherwise the first error would leave it set and the warning cases
    // would fail.
    gbErrorSinceMail = false;
    WriteLog(gsLogFile, QString::fromUtf8(c.message), true, false);
    expected << QString::fromUtf8(c.marker) + QStringLiteral("03.02.26 09:05:07 - ") + QString::fromUtf8(c.message);
    EXPECT_EQ(gnErrorCount - errorsBefore, c.errors) << c.message;
    EXPECT_EQ(gnWarningCount - warningsBefore, c.warnings) << c.message;
    EXPECT_EQ(gbErrorSinceMail, c.errors == 1) << c.message;
  }
  EXPECT_EQ(readLines(gsLogFile), expected);
  // Each run log line is preceded by CR LF rather than followed by it, so the text starts with a
  // break and ends without one.
  EXPECT_EQ(gsRunLog, QStringLiteral("\r\n") + expected.join(QStringLiteral("\r\n")));
  // Not while the main loop is not running.
  EXPECT_TRUE(rows.empty());
}

TEST_F(LogTest, ExtendedLogAndRunLog) {
  cfg.ExtendedLogging = true;
  WriteLog(gsLogFile, QStringLiteral("Import gestartet"), true, false);
  // A trace line: it must be missing from the standard log and the run log below, yet its warning
  // counts.
  WriteLogExtended(gsLogFile, QStringLiteral("WARNUNG: Spur"), false);
  clock.advance(1000);
  WriteLog(gsLogFile, QStringLiteral("Größe €"), true, false);

  EXPECT_EQ(readLines(gsLogFile), (QStringList{QStringLiteral("03.02.26 09:05:07 - Import gestartet"),
                                               QStringLiteral("03.02.26 09:05:08 - Größe €")}));
  // The extended log receives both kinds of line in call order, with the origin in front of the
  // marker.
  EXPECT_EQ(readLines(extendedLog()), (QStringList{QStringLiteral("Standard: 03.02.26 09:05:07 - Import gestartet"),
                                                   QStringLiteral("Extended: !  03.02.26 09:05:07 - WARNUNG: Spur"),
                                                   QStringLiteral("Standard: 03.02.26 09:05:08 - Größe €")}));
  // The file holds Windows-1252 bytes: ö is F6, ß is DF and the euro sign is 80. The literal is
  // split after DF because the following "e" is a hex digit and would be read as part of the
  // escape.
  EXPECT_TRUE(test::readBytes(gsLogFile).endsWith("Gr\xF6\xDF" "e \x80\r\n"));
  EXPECT_EQ(gsRunLog, QStringLiteral("\r\n03.02.26 09:05:07 - Import gestartet\r\n03.02.26 09:05:08 - Größe €"));
  EXPECT_EQ(gnWarningCount, 1);

  // Without extended logging a trace line goes nowhere, but still counts.
  cfg.ExtendedLogging = false;
  const QByteArray logBefore = test::readBytes(gsLogFile);
  const QByteArray extendedBefore = test::readBytes(extendedLog());
  WriteLogExtended(gsLogFile, QStringLiteral("WARNING: not written"), false);
  // The last argument makes this a trace line as well, so with extended logging off it reaches
  // neither file.
  WriteLog(gsLogFile, QStringLiteral("FEHLER: trace"), false, true);
  EXPECT_EQ(test::readBytes(gsLogFile), logBefore);
  EXPECT_EQ(test::readBytes(extendedLog()), extendedBefore);
  EXPECT_EQ(gnWarningCount, 2);
  EXPECT_EQ(gnErrorCount, 1);
  EXPECT_TRUE(gbErrorSinceMail);
}

// Between runs nothing empties the run log: a program that answers requests for weeks (each line
// holding a whole reply) keeps its newest lines, whole, in a bounded text.
TEST_F(LogTest, TheRunLogKeepsItsNewestLinesWithinEightMebiCharacters) {
  // Only the run log matters here; with a file name the loop would also put about 30 MiB on disk.
  gsLogFile.clear();
  constexpr qsizetype kMebi = 1024 * 1024;
  for (int n = 0; n < 30; ++n) {
    // The two digits in front tell which lines survive. Each entry takes 2 characters of line
    // break, 20 of time stamp and separator, 2 digits and 1 Mi of text. Eight entries would exceed
    // the limit by 192 characters, so at most seven fit.
    WriteLog(gsLogFile, QString::number(n).rightJustified(2, u'0') + QString(kMebi, u'x'));
    ASSERT_LE(gsRunLog.size(), 8 * kMebi) << n;
  }
  // The lower bound catches trimming that throws away too much: at least four whole lines must
  // remain.
  EXPECT_GE(gsRunLog.size(), 4 * kMebi);
  // An assertion, because mid(2) below relies on the leading break. It also shows that trimming
  // cuts between lines.
  ASSERT_TRUE(gsRunLog.startsWith(QStringLiteral("\r\n")));
  const QStringList lines = gsRunLog.mid(2).split(QStringLiteral("\r\n"));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The kept lines must be the last ones without a gap: with seven left, index 0 is message 23
    // and index 6 is message 29.
    const int n = static_cast<int>(30 - lines.size() + i);
    EXPECT_EQ(lines[i], QStringLiteral("03.02.26 09:05:07 - ") + QString::number(n).rightJustified(2, u'0') +
                            QString(kMebi, u'x'))
        << "line " << i;
  }

  // One line longer than the whole text may be stays, alone.
  WriteLog(gsLogFile, QString(9 * kMebi, u'y'));
  EXPECT_EQ(gsRunLog, QStringLiteral("\r\n03.02.26 09:05:07 - ") + QString(9 * kMebi, u'y'));
}

// Outside content that a line quotes (an order file, a shop's answer, a driver's message) keeps
// the line one line of text that reads whole as Windows-1252: control characters, and the
// characters of the five bytes the code page leaves undefined, become "?"; TAB stays. The extended
// log, the list, the run log and the error file get the same text.
TEST_F(LogTest, ControlCharactersInAMessageBecomeQuestionMarks) {
  cfg.ExtendedLogging = true;
  // Together with extended logging this opens every destination, since rows reach the list only
  // while the program runs.
  gbProgramRunning = true;
  QString message = QStringLiteral("WARNUNG: Inhalt: a");
  for (const char16_t c : {u'\0', u'\x01', u'\x1b', u'\r', u'\n', u'\t', u'\x7f', u'\x81', u'\x9d'}) {
    // The bar after each character keeps CR and LF apart here, and makes a dropped or merged
    // replacement visible.
    message += QChar(c) + QStringLiteral("|");
  }
  // Read as LF, CR and CR LF, which gives the three question marks before the euro sign.
  message += QStringLiteral("\n\r\r\n€ä‰");
  // A CR LF is one line break, so one "?"; a bare LF or CR is one each.
  const QString written = QStringLiteral("WARNUNG: Inhalt: a?|?|?|?|?|\t|?|?|?|???€ä‰");
  WriteLog(gsLogFile, message);
  // A list of exactly one line proves that no quoted line break has split the entry.
  EXPECT_EQ(readLines(gsLogFile), QStringList{QStringLiteral("!  03.02.26 09:05:07 - ") + written});
  EXPECT_EQ(readLines(extendedLog()), QStringList{QStringLiteral("Standard: !  03.02.26 09:05:07 - ") + written});
  // The list gets time and message separately and without the marker.
  EXPECT_EQ(rows, (std::vector<Row>{{QStringLiteral("03.02.26 09:05:07"), written}}));
  EXPECT_EQ(gsRunLog, QStringLiteral("\r\n!  03.02.26 09:05:07 - ") + written);
  EXPECT_EQ(gnWarningCount, 1);

  const QString errorFile = path(QStringLiteral("ZAMO.ERR"));
  // The error file has no marker either; it appends the code in parentheses.
  WriteErrorFile(errorFile, message, -1);
  EXPECT_EQ(readLines(errorFile), QStringList{QStringLiteral("03.02.26 09:05:07 - ") + written + QStringLiteral(" (-1)")});
}

TEST_F(LogTest, RowsOfTheLogListWhileTheProgramRuns) {
  gbProgramRunning = true;
  WriteLog(gsLogFile, QStringLiteral("FEHLER: shown without marker"), true, false);
  WriteLog(gsLogFile, QStringLiteral("unlisted"), false, false);
  WriteLogExtended(gsLogFile, QStringLiteral("trace asked for the list"), true);  // shown, though written nowhere
  EXPECT_EQ(rows, (std::vector<Row>{{QStringLiteral("03.02.26 09:05:07"), QStringLiteral("FEHLER: shown without marker")},
                                    {QStringLiteral("03.02.26 09:05:07"), QStringLiteral("trace asked for the list")}}));

  int cleared = 0;
  uiHooks().clearLogList = [&cleared] { ++cleared; };
  ClearLogList();
  EXPECT_EQ(cleared, 1);
}

TEST_F(LogTest, AnUnwritableLogIsSkippedSilently) {
  // The folder does not exist, so the file cannot be opened, and logging does not create the
  // folder.
  gsLogFile = path(QStringLiteral("no such folder/ZAMO_2602030905.LOG"));
  cfg.ExtendedLogging = true;
  WriteLog(gsLogFile, QStringLiteral("FEHLER: lost line"), true, false);
  EXPECT_FALSE(QFile::exists(gsLogFile));
  // The failed write stops neither the run log nor the counter.
  EXPECT_EQ(gsRunLog, QStringLiteral("\r\n!! 03.02.26 09:05:07 - FEHLER: lost line"));
  EXPECT_EQ(gnErrorCount, 1);
}

TEST_F(LogTest, CountersStopAtTheirLargestValue) {
  // 32767 is the largest signed 16-bit value. The errors reach it with the first call and must
  // stay there for the other two; the warnings start at it, so no call may move them.
  gnErrorCount = 32766;
  gnWarningCount = 32767;
  for (int i = 0; i < 3; ++i) {
    WriteLog(QString(), QStringLiteral("FEHLER: x"), false, false);
    WriteLog(QString(), QStringLiteral("WARNUNG: x"), false, false);
  }
  EXPECT_EQ(gnErrorCount, 32767);
  EXPECT_EQ(gnWarningCount, 32767);
}

TEST_F(LogTest, ErrorFile) {
  const QString errorFile = path(QStringLiteral("ZAMO.ERR"));
  QStringList shown;
  uiHooks().showMessage = [&shown](const QString& text, MessageKind kind) {
    EXPECT_EQ(kind, MessageKind::Warning);
    shown << text;
  };
  // A service has nobody to show a box to: its failures go to the journal as errors.
  QByteArray journalText;
  // The sink refers to a local variable, so it is removed below before that variable goes out of
  // scope.
  service::setJournalSink([&journalText](const QByteArray& line) { journalText += line; });
  WriteErrorFile(errorFile, QStringLiteral("code 0 writes nothing"), 0);
  EXPECT_FALSE(QFile::exists(errorFile));
  EXPECT_TRUE(shown.isEmpty());

  WriteErrorFile(errorFile, QStringLiteral("INI-Parameter fehlt - OLDB"), -2);
  // From here on a failure goes to the journal instead of a message box; the error file gets its
  // line in both modes.
  gbServiceMode = true;
  WriteErrorFile(errorFile, QStringLiteral("im Dienst"), 4711);
  service::setJournalSink(nullptr);
  EXPECT_EQ(readLines(errorFile), (QStringList{QStringLiteral("03.02.26 09:05:07 - INI-Parameter fehlt - OLDB (-2)"),
                                               QStringLiteral("03.02.26 09:05:07 - im Dienst (4711)")}));
  EXPECT_EQ(shown, QStringList{QStringLiteral("ACHTUNG: Es ist ein unerwarteter Fehler aufgetreten, siehe Datei: ") +
                               errorFile});
  // "<3>" is the syslog priority prefix for an error. The journal line carries neither time nor
  // code.
  EXPECT_EQ(journalText, QByteArray("<3>im Dienst\n"));
}

TEST_F(LogTest, ConfigurationSummaryMatchesTheGoldenText) {
  setProgramFolderOverride(QStringLiteral("/opt/zamo"));
  gsINIFile = path(QStringLiteral("zamo.ini"));
  gsErrorFile = path(QStringLiteral("ZAMO.ERR"));
  ASSERT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("config/complete.ini")), gsINIFile));
  // Must come before LogConfiguration, which reports the values read here.
  ASSERT_TRUE(gbReadConfiguration());
  gbProgramRunning = true;

  LogConfiguration();

  const ProgramVersion v = programVersion();
  QByteArray golden = test::readBytes(test::fixturePath(QStringLiteral("config/log_configuration.golden")));
  // An empty golden text would match a log to which nothing was written, so the test stops here.
  ASSERT_FALSE(golden.isEmpty());
  // Version and INI path differ between builds and runs, so the golden file holds placeholders for
  // them. The rest is compared byte for byte, line ends included.
  golden.replace("{VERSION}", QStringLiteral("%1.%2 Build: %3").arg(v.major).arg(v.minor).arg(v.build).toLatin1());
  golden.replace("{INIFILE}", QFile::encodeName(gsINIFile));
  EXPECT_EQ(test::readBytes(gsLogFile), golden);
  EXPECT_TRUE(rows.empty());  // the summary is not shown in the list
}

TEST_F(LogTest, ConfigurationSummaryInMinutesAndWithOneCustomer) {
  cfg.RepeatIntervalImport = 5;
  cfg.UseOneCustomer = true;
  LogConfiguration();
  const QStringList lines = readLines(gsLogFile);
  // An assertion, because the fixed indexes below would run past the end of a shorter list.
  ASSERT_EQ(lines.size(), 22);
  EXPECT_EQ(lines[7], QStringLiteral("03.02.26 09:05:07 - Konfiguration: Import-Intervall:       5 min."));
  EXPECT_EQ(lines[12], QStringLiteral("03.02.26 09:05:07 - Konfiguration: Third-Party-Client:     Falsch"));
  EXPECT_EQ(lines[13], QStringLiteral("03.02.26 09:05:07 - Konfiguration: Einmalkunde:            Ja"));
}

}  // namespace
}  // namespace zamo
