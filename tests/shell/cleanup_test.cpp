/*
 * Runs gbCleanup() on a small folder tree under a settable clock and checks which files are gone
 * and what was logged. The fixture fills cfg, the global file names and the clock so that a
 * clean-up is due at once. A test then changes settings, places files of a chosen age, calls
 * gbCleanup() and reads the logs back. Clock, cfg and file names are shared state, so they must be
 * set before the call, and the clock before any file is made, because ages count back from it.
 */
#include "shell/cleanup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/values/date_text.h"
#include "shell/shell_state.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

using test::readLines;

// Days fall in February 2026, which begins on a Sunday: day 2 is a Monday, day 3 a Tuesday, day 8
// a Sunday.
QDateTime dayAt(int day, int hour, int minute, int second = 0) {
  return makeDateTime(QDate(2026, 2, day), QTime(hour, minute, second));
}

// Resets the shell state both before and after a test, so that state left by one test does not
// carry over into the next.
class CleanupTest : public test::FoundationTest {
 protected:
  CleanupTest() {
    resetShellState();
    for (const char* folder : {"logs", "archive", "archive/ERRORS", "orders", "config"}) QDir(dir.path()).mkpath(folder);
    cfg.XMLLogDir = path(QStringLiteral("logs"));
    cfg.XMLArchiveDir = path(QStringLiteral("archive"));
    cfg.XMLDir = path(QStringLiteral("orders"));
    cfg.CleanupTime = QStringLiteral("02:30");
    cfg.CleanupLogDays = 30;
    cfg.CleanupArchiveDays = 10;
    // linesWith() counts in the extended log, so the tests need it switched on.
    cfg.ExtendedLogging = true;
    gsINIFile = path(QStringLiteral("ZAMO.INI"));
    gsLogFile = path(QStringLiteral("TEST.LOG"));
    // Lies within the minute 02:30 of CleanupTime, so a plain gbCleanup() runs. The 30-day limit
    // then falls on 4 January, 02:30:40.
    clock.set(dayAt(3, 2, 30, 40));  // a Tuesday
  }
  ~CleanupTest() override { resetShellState(); }

  // A file whose last change lies `age` seconds before the clock's time.
  void makeFile(const QString& relative, qint64 age) {
    // The time is set after the write, since writing would stamp the file with the real present. A
    // failed ASSERT leaves only this helper; the test itself goes on.
    const QString file = path(relative);
    test::writeBytes(file, "x");
    const QDateTime changed = clock.now().addSecs(-age);
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    // Rebuilding the value from date and time gives a local time with the same clock reading,
    // whatever time zone the clock's value carries.
    ASSERT_TRUE(handle.setFileTime(QDateTime(changed.date(), changed.time()), QFileDevice::FileModificationTime));
  }

  bool exists(const QString& relative) const { return QFile::exists(path(relative)); }

  // Returns the bare messages of the normal log: first the three-character mark some lines carry
  // is cut, then the 20 columns before the text. The mark must go first, or the columns would be
  // off by three.
  QStringList logLines() const {
    QStringList lines;
    for (QString line : readLines(gsLogFile)) {
      if (line.startsWith(QLatin1String("!! ")) || line.startsWith(QLatin1String("!  "))) line.remove(0, 3);
      lines.append(line.mid(20));
    }
    return lines;
  }
  // Counts lines, not occurrences, and searches them whole, including whatever stands before the
  // message.
  int linesWith(const QString& fragment) const {
    int count = 0;
    for (const QString& line : readLines(extendedLogFileName(gsLogFile))) count += line.contains(fragment) ? 1 : 0;
    return count;
  }

  static constexpr qint64 kDay = 24 * 60 * 60;
};

// The seven flags run from Monday to Sunday: 0111111 leaves out only Monday, so it runs on Sunday
// the 8th. Seconds do not matter, 02:30:40 is still due, and the start line shows the hour as it
// was configured, "2:30" without a zero.
TEST_F(CleanupTest, RunsOnlyInItsMinuteOnItsDays) {
  struct Case {
    const char* cleanupTime;
    QDateTime now;
    const char* shown;  // time and day flags of the start line; nullptr: it does not run
  } cases[] = {
      {"02:30", dayAt(3, 2, 30, 40), "02:30 , Tage:1111111"},
      {"02:30", dayAt(3, 2, 31, 0), nullptr},
      {"02:30", dayAt(3, 14, 30, 0), nullptr},
      {"02:30;1000000", dayAt(2, 2, 30, 0), "02:30 , Tage:1000000"},  // Monday
      {"02:30;1000000", dayAt(3, 2, 30, 0), nullptr},
      {"02:30;10", dayAt(3, 2, 30, 0), "02:30 , Tage:1111111"},  // not seven flags: every day
      {"02:30;", dayAt(8, 2, 30, 0), "02:30 , Tage:1111111"},
      {"2:30;0111111", dayAt(8, 2, 30, 0), "2:30 , Tage:0111111"},  // Sunday
      {"", dayAt(3, 2, 30, 0), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(c.cleanupTime), formatDateText(c.now)).toStdString());
    // Each case needs an empty log; otherwise the first line would still be the start message of
    // an earlier case.
    QFile::remove(gsLogFile);
    cfg.CleanupTime = QString::fromLatin1(c.cleanupTime);
    clock.set(c.now);
    gbCleanup();
    const QStringList lines = logLines();
    // A run that is not due must leave no line at all, not even a note that it was skipped.
    if (!c.shown) {
      EXPECT_EQ(lines, QStringList());
      continue;
    }
    // value() gives an empty text when the list is too short, so a missing run fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(lines.value(0),
              QStringLiteral("Cleanup LOG + Archiv wird gestartet (Konfigurierte Uhrzeit: %1)").arg(QLatin1String(c.shown)));
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("Cleanup LOG + Archiv beendet"));
  }
}

// In the log folder only the program's own files go, each once it is older than the limit; the
// archive and its error folder lose every old file.
TEST_F(CleanupTest, DeletesOldFilesOfTheProgram) {
  // One second past the limit is enough: 2592001 seconds against 2592000.
  makeFile("logs/ZAMO_2601010230.LOG", 30 * kDay + 1);
  makeFile("logs/ZAMO_2601010230_Extended.LOG", 31 * kDay);
  // The limit counts to the time of day, not in whole dates: this file is 2591100 seconds old, 15
  // minutes short of 30 days.
  makeFile("logs/ZAMO_2601020245.LOG", 30 * kDay - 15 * 60);  // changed 30 days ago at 02:45: stays
  makeFile("logs/order1_Transformed.xml", 40 * kDay);
  makeFile("logs/order1_Error.xml", 40 * kDay);
  // These three are far past the limit and stay because of their names. ZAMO_1.LOG has one digit
  // where the deleted logs have ten.
  makeFile("logs/notes.txt", 400 * kDay);
  makeFile("logs/ZAMO.INI", 400 * kDay);
  makeFile("logs/ZAMO_1.LOG", 400 * kDay);
  // One minute on either side of the ten-day limit: a.xml goes, b.xml stays.
  makeFile("archive/a.xml", 10 * kDay + 60);
  makeFile("archive/b.xml", 10 * kDay - 60);
  makeFile("archive/ERRORS/c.xml", 11 * kDay);
  gbCleanup();
  for (const char* gone : {"logs/ZAMO_2601010230.LOG", "logs/ZAMO_2601010230_Extended.LOG", "logs/order1_Transformed.xml",
                           "logs/order1_Error.xml", "archive/a.xml", "archive/ERRORS/c.xml"}) {
    EXPECT_FALSE(exists(QString::fromLatin1(gone))) << gone;
  }
  for (const char* kept : {"logs/ZAMO_2601020245.LOG", "logs/notes.txt", "logs/ZAMO.INI", "logs/ZAMO_1.LOG", "archive/b.xml"}) {
    EXPECT_TRUE(exists(QString::fromLatin1(kept))) << kept;
  }
  EXPECT_TRUE(logLines().contains(QStringLiteral("Cleanup Verzeichnis: ") + cfg.XMLLogDir +
                                  QStringLiteral(" , Älter als 30 Tage")));
  // Equals the number of names in the first list above, so no other file was deleted unnoticed.
  EXPECT_EQ(linesWith(QStringLiteral("Cleanup - lösche Datei:")), 6);
}

TEST_F(CleanupTest, ArchiveDaysZeroLeavesTheArchiveAlone) {
  cfg.CleanupArchiveDays = 0;
  makeFile("logs/ZAMO_2601010230.LOG", 31 * kDay);
  makeFile("archive/a.xml", 400 * kDay);
  makeFile("archive/ERRORS/c.xml", 400 * kDay);
  gbCleanup();
  EXPECT_FALSE(exists("logs/ZAMO_2601010230.LOG"));
  EXPECT_TRUE(exists("archive/a.xml"));
  EXPECT_TRUE(exists("archive/ERRORS/c.xml"));
  // Even a message that merely names the archive folder would be counted here.
  EXPECT_EQ(linesWith(QStringLiteral("archive")), 0);
}

// An archive folder that is also the order folder, the program's folder or the folder of the
// configuration file is skipped with a warning: its files are not old orders.
TEST_F(CleanupTest, ArchiveThatIsAnotherFolderOfTheProgramIsLeftAlone) {
  makeFile("orders/waiting.xml", 400 * kDay);
  makeFile("ZAMO.INI", 400 * kDay);
  makeFile("config/ZAMO.INI", 400 * kDay);
  struct Case {
    QString archive;
    const char* reason;
  } cases[] = {
      {path(QStringLiteral("orders")), "das Import-Verzeichnis (XMLDir)"},
      {path(QStringLiteral("orders/")), "das Import-Verzeichnis (XMLDir)"},
      {dir.path(), "das Programmverzeichnis"},
  };
  // The log is not cleared between the cases. "orders" and "orders/" still need a warning each,
  // because the text repeats the setting as written.
  for (const Case& c : cases) {
    cfg.XMLArchiveDir = c.archive;
    gbCleanup();
    EXPECT_TRUE(logLines().contains(QStringLiteral("WARNUNG: Cleanup Verzeichnis: ") + c.archive +
                                    QStringLiteral(" übersprungen, es ist ") + QString::fromUtf8(c.reason)))
        << c.archive.toStdString();
  }
  // In the last case above the folder held both the program and the configuration file, and the
  // program was given as the reason. Moving the file to its own folder brings out the other
  // reason.
  gsINIFile = path(QStringLiteral("config/ZAMO.INI"));
  cfg.XMLArchiveDir = path(QStringLiteral("config"));
  gbCleanup();
  EXPECT_TRUE(logLines().contains(QStringLiteral("WARNUNG: Cleanup Verzeichnis: ") + cfg.XMLArchiveDir +
                                  QStringLiteral(" übersprungen, es ist das Verzeichnis der Konfigurationsdatei")));
  EXPECT_TRUE(exists("orders/waiting.xml"));
  EXPECT_TRUE(exists("ZAMO.INI"));
  EXPECT_TRUE(exists("config/ZAMO.INI"));
}

// A file that cannot be deleted ends the clean-up of its folder: later files wait for the next day,
// the other folders are still cleaned.
TEST_F(CleanupTest, UndeletableFileEndsOnlyItsFolder) {
  makeFile("archive/a.xml", 400 * kDay);
  makeFile("archive/b.xml", 400 * kDay);
  makeFile("archive/c.xml", 400 * kDay);
  makeFile("archive/ERRORS/d.xml", 400 * kDay);
  // Refuses b.xml without touching it and really deletes the rest. The expectations rely on a.xml
  // being handled before it and c.xml after it.
  setCleanupFileRemover([](const QString& file) { return !file.endsWith(QLatin1String("b.xml")) && QFile::remove(file); });
  gbCleanup();
  EXPECT_FALSE(exists("archive/a.xml"));
  EXPECT_TRUE(exists("archive/b.xml"));
  EXPECT_TRUE(exists("archive/c.xml"));
  EXPECT_FALSE(exists("archive/ERRORS/d.xml"));
  const QString expected = QStringLiteral("FEHLER: gbCleanupFiles:75-Fehler beim Zugriff auf Pfad/Datei: b.xml (Verzeichnis: ") +
                           cfg.XMLArchiveDir + QStringLiteral(" , Älter als 10 Tage)");
  EXPECT_EQ(linesWith(expected), 1);
  // The untried c.xml adds no error of its own.
  EXPECT_EQ(gnErrorCount, 1);
}

TEST_F(CleanupTest, MissingFolderAndBadSettings) {
  cfg.XMLArchiveDir = path(QStringLiteral("no-such-archive"));
  gbCleanup();
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: gbCleanupFiles:76-Pfad nicht gefunden (Verzeichnis: ") + cfg.XMLArchiveDir +
                      QStringLiteral(" , Älter als 10 Tage)")),
            1);

  // A time that is no clock time is reported once, not in every minute of the day.
  cfg.CleanupTime = QStringLiteral("2x:30");
  gbCleanup();
  // Moves from 02:30:40 to 02:31:40, a new minute in which the bad time could be reported again.
  clock.set(clock.now().addSecs(60));
  gbCleanup();
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: gbCleanup LOG+Archiv:13-")), 1);

  // Negative days have no meaning: nothing is deleted.
  cfg.CleanupTime = QStringLiteral("02:31");
  cfg.XMLArchiveDir = path(QStringLiteral("archive"));
  cfg.CleanupArchiveDays = -1;
  // With -1 taken literally the limit would lie a day ahead, and even a file changed just now
  // would be too old.
  makeFile("archive/new.xml", 0);
  gbCleanup();
  EXPECT_TRUE(exists("archive/new.xml"));
  EXPECT_EQ(linesWith(QStringLiteral("keine gültige Anzahl Tage")), 2);

  // An empty log folder setting never stands for the current folder.
  cfg.XMLLogDir.clear();
  cfg.CleanupArchiveDays = 0;
  // Name and age would condemn this file in the log folder. The clock still stands in the
  // configured minute 02:31, so the run is due.
  makeFile("ZAMO_2601010230.LOG", 400 * kDay);
  gbCleanup();
  EXPECT_TRUE(exists("ZAMO_2601010230.LOG"));
}

}  // namespace
}  // namespace zamo
