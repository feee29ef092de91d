#include "shell/scheduler_loop.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/process_utils.h"
#include "foundation/ui_hooks.h"
#include "platform/values/date_text.h"
#include "shell/program_end.h"
#include "shell/schedule.h"
#include "shell/service_restart.h"
#include "shell_fixture.h"

namespace zamo {
namespace {

// 03.02.2026 is a Tuesday.
QDateTime at(int day, int hour, int minute, int second = 0, int ms = 0) {
  return makeDateTime(QDate(2026, 2, day), QTime(hour, minute, second, ms));
}

class SchedulerLoopTest : public test::ShellTest {
 protected:
  SchedulerLoopTest() {
    cfg.PermanentLogin = true;
    cfg.ImportDays = cfg.ExportDays = cfg.ExportDaysStock = QStringLiteral("1111111");
    cfg.XMLLogDir = path(QStringLiteral("logs"));
    cfg.XMLDir = path(QStringLiteral("orders"));
    gbProgramRunning = true;
    clock.set(at(3, 9, 10));
    gdLogFileDate = clock.now();
    ShellHooks& hooks = shellHooks();
    hooks.ShowNextImportTime = [this](const QString& text) {
      if (text != kImportRunning) {
        nextImport = text;
        return;
      }
      imports.append(clock.now());
      record(QStringLiteral("gbImport"));
      if (duringImport) duringImport();
    };
    // The export runs are real; each shows its upload stage, which marks it here.
    hooks.ShowNextExportTime = [this](const QString& text) {
      if (text != kUploadRunning) {
        nextExport = text;
        return;
      }
      exports.append(clock.now());
      record(QStringLiteral("gbExport"));
    };
    hooks.ShowNextStockExportTime = [this](const QString& text) {
      if (text != kUploadRunning) {
        nextStockExport = text;
        return;
      }
      stockExports.append(clock.now());
      record(QStringLiteral("gbExport(stock)"));
    };
    hooks.closeMainWindow = [this] {
      ++closes;
      gbProgramRunning = false;
    };
  }

  // The import runs need the ERP; under PermanentLogin the loop keeps this login.
  void SetUp() override { login(); }

  void start() { state = prepareSchedulerLoop(); }

  // Passes until the clock has reached `end`.
  void runUntil(const QDateTime& end) {
    while (clock.now() < end) runSchedulerPass(state);
  }

  // Time passes without a pass (the loop is busy or nothing happens): the clock jumps to just
  // before `end`, then passes run up to it.
  void idleUntil(const QDateTime& end) {
    if (clock.now() < end.addMSecs(-300)) clock.set(end.addMSecs(-300));
    runUntil(end);
  }

  int linesWith(const QString& fragment) const {
    int count = 0;
    for (const QString& line : journal()) count += line.contains(fragment) ? 1 : 0;
    return count;
  }

  SchedulerLoopState state;
  QList<QDateTime> imports;
  QList<QDateTime> exports;
  QList<QDateTime> stockExports;
  QString nextImport;
  QString nextExport;
  QString nextStockExport;
  int closes = 0;
  // Called when an import run starts (it shows that it runs).
  std::function<void()> duringImport;
};

TEST_F(SchedulerLoopTest, ImportIntervalsInSecondsAndMinutes) {
  struct Checkpoint {
    int seconds;  // after the start
    int imports;  // so far
  };
  struct Case {
    std::int32_t interval;
    bool inSeconds;
    QString display;  // of the next-run field after the set-up
    std::vector<Checkpoint> checkpoints;
  } cases[] = {
      {30, true, "03.02.2026 09:10:00", {{1, 1}, {29, 1}, {31, 2}, {59, 2}, {61, 3}}},
      {30, false, "03.02.2026 09:10:00", {{1, 1}, {1799, 1}, {1801, 2}, {3599, 2}, {3601, 3}}},
      {0, false, "", {{1, 0}, {3601, 0}}},
      {-5, false, "", {{1, 0}, {3601, 0}}},
  };
  for (const Case& c : cases) {
    const QDateTime begin = at(3, 9, 10);
    clock.set(begin);
    imports.clear();
    cfg.RepeatIntervalImport = c.interval;
    gbRepeatIntervalImportSeconds = c.inSeconds;
    start();
    EXPECT_EQ(nextImport, c.display) << c.interval;
    for (const Checkpoint& point : c.checkpoints) {
      idleUntil(begin.addSecs(point.seconds));
      EXPECT_EQ(imports.size(), point.imports) << c.interval << (c.inSeconds ? "s" : "") << " at +" << point.seconds;
    }
    // Each import is due one interval after the start of the one before.
    for (qsizetype i = 1; i < imports.size(); ++i) {
      const qint64 gap = imports[i - 1].msecsTo(imports[i]);
      const qint64 interval = std::int64_t{c.interval} * (c.inSeconds ? 1000 : 60000);
      EXPECT_GE(gap, interval) << c.interval;
      EXPECT_LT(gap, interval + 1000) << c.interval;
    }
  }
}

TEST_F(SchedulerLoopTest, InitScheduleLaysTheExportGridFromTheStartTime) {
  struct Case {
    QDateTime now;
    const char* starttime;
    std::int32_t interval;
    // The last start on the grid; invalid without a grid: then it lies so far back that the export
    // is due on the first pass.
    QDateTime lastExport;
    QString display;
  } cases[] = {
      {at(3, 9, 10), "06:00", 120, at(3, 8, 0), "03.02.2026 10:00:00"},
      {at(3, 5, 0), "06:00", 120, at(3, 4, 0), "03.02.2026 06:00:00"},
      {at(3, 6, 0), "06:00", 120, at(3, 4, 0), "03.02.2026 06:00:00"},  // due in this very minute
      {at(3, 23, 50), "06:00", 45, at(3, 23, 15), "04.02.2026"},  // midnight shows as a date
      {at(3, 9, 10), "", 120, QDateTime(), "03.02.2026 09:10:00"},
      {at(3, 9, 10), "kein Wert", 120, QDateTime(), "03.02.2026 09:10:00"},
      {at(3, 9, 10), "06:00", 0, QDateTime(), ""},
      {at(3, 9, 10), "06:00", -30, QDateTime(), ""},  // a negative interval once made the set-up loop for ever
  };
  for (const Case& c : cases) {
    clock.set(c.now);
    cfg.StarttimeExport = cfg.StarttimeExportStock = QString::fromLatin1(c.starttime);
    cfg.RepeatIntervalExport = cfg.RepeatIntervalExportStock = c.interval;
    nextExport = nextStockExport = QStringLiteral("unchanged");
    InitSchedule();
    for (const QDateTime& last : {gdLastExport, gdLastExportStock}) {
      if (c.lastExport.isValid()) {
        EXPECT_EQ(last, c.lastExport) << c.starttime << "/" << c.interval;
      } else {
        // Further back than any interval a person configures.
        EXPECT_TRUE(last.isValid()) << c.starttime << "/" << c.interval;
        EXPECT_LT(last, c.now.addYears(-100)) << c.starttime << "/" << c.interval;
        EXPECT_EQ(last.time().second(), 0) << c.starttime << "/" << c.interval;
      }
    }
    EXPECT_EQ(nextExport, c.display) << c.starttime << "/" << c.interval;
    EXPECT_EQ(nextStockExport, c.display) << c.starttime << "/" << c.interval;
    EXPECT_EQ(gdLastImport.time().second(), 0);
  }
}

// Started at 09:10 with 06:00 and 120 minutes, the first export runs at 10:00, the next at 12:00.
TEST_F(SchedulerLoopTest, TheFirstExportFallsOnTheGrid) {
  cfg.StarttimeExport = QStringLiteral("06:00");
  cfg.RepeatIntervalExport = 120;
  start();
  idleUntil(at(3, 9, 59, 59));
  EXPECT_TRUE(exports.isEmpty());
  idleUntil(at(3, 10, 0, 1));
  ASSERT_EQ(exports.size(), 1);
  EXPECT_EQ(exports[0].time().minute(), 0);
  EXPECT_EQ(nextExport, QStringLiteral("03.02.2026 12:00:00"));
  idleUntil(at(3, 12, 0, 1));
  EXPECT_EQ(exports.size(), 2);
}

TEST_F(SchedulerLoopTest, DayFlagsDecideOnASaturday) {
  clock.set(at(7, 10, 0));  // Saturday
  cfg.RepeatIntervalImport = cfg.RepeatIntervalExport = cfg.RepeatIntervalExportStock = 1;
  cfg.ImportDays = QStringLiteral("1111100");
  cfg.ExportDays = QStringLiteral("1111110");
  cfg.ExportDaysStock = QStringLiteral("11111");  // too short: one error line, no stock export
  start();
  runUntil(at(7, 10, 2, 30));
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(exports.size(), 3);
  EXPECT_TRUE(stockExports.isEmpty());
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: ExportDaysStock '11111' ungültig")), 1);
  EXPECT_TRUE(gbProgramRunning);

  // A corrected value counts from the next pass on.
  cfg.ExportDaysStock = QStringLiteral("0000010");
  runUntil(at(7, 10, 3, 0));
  EXPECT_EQ(stockExports.size(), 1);
  // The same for flags that are no truth values.
  cfg.ImportDays = QStringLiteral("11111x1");
  runUntil(at(7, 10, 4, 0));
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: ImportDays '11111x1' ungültig")), 1);
}

// The log file changes between 00:00 and 00:59 of a new day, never while a run is in progress,
// and not at all when runs keep that hour busy.
TEST_F(SchedulerLoopTest, NewLogFileOnlyAfterMidnightAndNeverDuringARun) {
  const QString firstLog = gsLogFile;
  gdLogFileDate = at(3, 1, 0);
  clock.set(at(3, 23, 59, 58));
  start();
  runUntil(at(3, 23, 59, 59, 500));
  EXPECT_EQ(gsLogFile, firstLog);
  gbJobRunning = true;  // a run started from a button is in progress
  runUntil(at(4, 0, 0, 2));
  EXPECT_EQ(gsLogFile, firstLog);
  gbJobRunning = false;
  runUntil(at(4, 0, 0, 3));
  const QString secondLog = path(QStringLiteral("logs/ZAMO_2602040000.LOG"));
  EXPECT_EQ(gsLogFile, secondLog);
  EXPECT_TRUE(journal().contains(QStringLiteral("log: LOG-File-Wechsel: Neues LOG-File wurde initialisiert")));
  idleUntil(at(4, 0, 59, 59));
  EXPECT_EQ(gsLogFile, secondLog);

  // An import that starts just before midnight and lasts past 01:00 leaves the old log file in use
  // for one more day.
  cfg.RepeatIntervalImport = 24 * 60;
  duringImport = [this] { clock.set(at(5, 1, 5)); };
  gdLastImport = at(3, 23, 59, 59);
  idleUntil(at(4, 23, 59, 59, 500));
  EXPECT_EQ(clock.now().date(), QDate(2026, 2, 5));
  idleUntil(at(5, 2, 0));
  EXPECT_EQ(gsLogFile, secondLog);
}

// At the end of daylight saving the clock goes back an hour: a last start that lies ahead makes
// the run due at once instead of an hour late, and waits do not grow by that hour.
TEST_F(SchedulerLoopTest, ClockSetBack) {
  cfg.RepeatIntervalImport = 60;
  cfg.CleanupTime = QStringLiteral("09:00");
  clock.set(at(3, 10, 0));
  start();
  idleUntil(at(3, 10, 0, 1));
  ASSERT_EQ(imports.size(), 1);

  clock.set(at(3, 8, 59, 50));
  runUntil(at(3, 9, 1, 0));
  EXPECT_EQ(imports.size(), 2);
  // The clean-up's next check was due at 10:01; it still acted at 09:00.
  EXPECT_EQ(linesWith(QStringLiteral("Cleanup LOG + Archiv wird gestartet (Konfigurierte Uhrzeit: 09:00")), 1);
  // The next import is due an hour after the one the set-back clock started at 08:59:50.
  idleUntil(at(3, 9, 59, 49));
  EXPECT_EQ(imports.size(), 2);
  idleUntil(at(3, 9, 59, 52));
  EXPECT_EQ(imports.size(), 3);

  const qint64 sleptBefore = clock.slept();
  bool setBack = false;
  uiHooks().showClock = [&] {
    if (!setBack) clock.set(clock.now().addSecs(-3600));
    setBack = true;
  };
  clock.set(at(3, 11, 0));
  WaitSeconds(60, true);
  EXPECT_EQ(clock.slept() - sleptBefore, 60000);
}

// At its time the service ends cleanly for its restart: the main window closes, and no scheduled
// run starts in that pass. The instance the restart started does not restart again in that minute.
TEST_F(SchedulerLoopTest, ServiceRestartsOnceAtItsTime) {
  gbServiceMode = true;
  cfg.ServiceRestartTime = QStringLiteral("03:00");
  cfg.RepeatIntervalImport = 60;
  struct Case {
    QDateTime logStarted;
    bool restarts;
  } cases[] = {
      {at(3, 1, 17), true},
      {at(3, 3, 0), false},  // the restarted instance: its log began in the restart minute
      {at(3, 0, 0), true},   // the log that changed at midnight, in the restart's minute but not its hour
      {at(2, 3, 0), true},   // yesterday's log
  };
  for (const Case& c : cases) {
    const std::string label = formatDateText(c.logStarted).toStdString();
    resetServiceRestart();
    resetProgramEnd();
    gbProgramRunning = true;
    closes = 0;
    const qsizetype from = journal().size();
    gdLogFileDate = c.logStarted;
    clock.set(at(3, 2, 59, 58));
    start();
    runUntil(at(3, 2, 59, 59));
    imports.clear();
    gdLastImport = at(3, 2, 0);  // the next import falls due at 03:00 too
    runUntil(at(3, 3, 0, 1));
    EXPECT_EQ(serviceRestartRequested(), c.restarts) << label;
    EXPECT_EQ(closes, c.restarts ? 1 : 0) << label;
    EXPECT_EQ(imports.size(), c.restarts ? 0 : 1) << label;
    EXPECT_EQ(journal().mid(from).count(QStringLiteral("trace: Service-Restart ...")), c.restarts ? 1 : 0) << label;
  }
}

// A service with a restart time still starts a new log file after midnight.
TEST_F(SchedulerLoopTest, ServiceWithARestartTimeChangesItsLogAfterMidnight) {
  gbServiceMode = true;
  cfg.ServiceRestartTime = QStringLiteral("03:00");
  gdLogFileDate = at(3, 3, 0);
  clock.set(at(3, 23, 59, 58));
  start();
  runUntil(at(4, 0, 0, 1));
  EXPECT_EQ(gsLogFile, path(QStringLiteral("logs/ZAMO_2602040000.LOG")));
  EXPECT_TRUE(journal().contains(QStringLiteral("log: LOG-File-Wechsel: Neues LOG-File wurde initialisiert")));
  EXPECT_FALSE(serviceRestartRequested());
  idleUntil(at(4, 3, 0, 1));
  EXPECT_TRUE(serviceRestartRequested());
}

// A restart time that is no clock time is reported once and disables the restart; the log file
// then changes after midnight as without a restart time.
TEST_F(SchedulerLoopTest, MalformedServiceRestartTimeDisablesOnlyTheRestart) {
  gbServiceMode = true;
  cfg.ServiceRestartTime = QStringLiteral("3x:00");
  gdLogFileDate = at(3, 1, 0);
  clock.set(at(3, 23, 59, 50));
  start();
  runUntil(at(3, 23, 59, 55));
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: ServiceRestartTime '3x:00' ist keine Uhrzeit")), 1);
  runUntil(at(4, 0, 0, 3));
  EXPECT_EQ(gsLogFile, path(QStringLiteral("logs/ZAMO_2602040000.LOG")));
  // Reported once: the new log file does not get the line again.
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: ServiceRestartTime")), 0);
  EXPECT_FALSE(serviceRestartRequested());
  EXPECT_TRUE(gbProgramRunning);
}

// A program without the HTTP servers has no requester to start: the autostart gets an error line
// (and a run-once start its exit status 1), never a silent start.
TEST_F(SchedulerLoopTest, AutostartWithoutARequesterIsAnError) {
  resetShellHooks();
  cfg.HTTPRequesterAutostart = true;
  start();
  EXPECT_EQ(linesWith(QStringLiteral("log: FEHLER: ZAMO HTTP-Requester nicht gestartet, kein HTTP-Requester eingebunden")),
            1);
  EXPECT_EQ(gnErrorCount, 1);
}

TEST_F(SchedulerLoopTest, ImportAndExportOfOnePassShareOneLogMail) {
  cfg.RepeatIntervalImport = cfg.RepeatIntervalExport = 60;
  cfg.LOGEMailOption = 2;  // no server: each mail leaves an error line
  start();
  runSchedulerPass(state);
  EXPECT_EQ(calls(), (QStringList{"gbImport", "gbExport"}));
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: E-Mail senden, Konfigurationsfehler")), 1);
  runSchedulerPass(state);
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: E-Mail senden, Konfigurationsfehler")), 1);
  // The next pass sees the error and resets the counters for the next run.
  EXPECT_EQ(gnErrorCount, 0);
  EXPECT_FALSE(gbErrorSinceMail);
}

// The scheduled import logs in and out around the run and its status pass; a refused login
// skips the import until its next due time.
TEST_F(SchedulerLoopTest, ScheduledImportLogsInAroundTheRunAndItsStatusPass) {
  cfg.PermanentLogin = false;
  cfg.RepeatIntervalImport = 10;
  cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("http://shop.invalid/status");
  cfg.ShopID = QStringLiteral("SHOP1");
  start();
  runSchedulerPass(state);
  EXPECT_EQ(journalWith({QStringLiteral("Anmeldung"), QStringLiteral("Logout"), QStringLiteral("TEST: "),
                         QStringLiteral("Belegstatus-Aktualisierung")}),
            (QStringList{"log: Office Line Anmeldung: OK", "trace: Logout", "log: Office Line Logout: OK",
                         "log: Office Line Anmeldung: OK", "log: TEST: gbImport",
                         "log: HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung wird geprüft...",
                         "log: HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung abgeschlossen",
                         "log: Office Line Logout: OK"}));

  cfg.OLPassword = QStringLiteral("falsch");
  idleUntil(clock.now().addSecs(10 * 60 + 1));
  EXPECT_EQ(imports.size(), 1);
  const int refusals = linesWith(QStringLiteral("FEHLER: Office Line Anmeldung"));
  EXPECT_GT(refusals, 0);
  runUntil(clock.now().addSecs(30));
  EXPECT_EQ(imports.size(), 1);
  EXPECT_EQ(linesWith(QStringLiteral("FEHLER: Office Line Anmeldung")), refusals);
}

// A stop during a scheduled import lets it finish, skips its status pass and every later run, and
// ends the loop.
TEST_F(SchedulerLoopTest, StopDuringAScheduledImportEndsTheLoopAfterIt) {
  cfg.RepeatIntervalImport = cfg.RepeatIntervalExport = cfg.RepeatIntervalExportStock = 60;
  cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("http://shop.invalid/status");
  duringImport = [this] {
    requestProgramEnd();
    DoEvents();
    EXPECT_EQ(closes, 0);
  };
  start();
  runSchedulerLoop(state);
  EXPECT_EQ(calls(), QStringList{QStringLiteral("gbImport")});
  EXPECT_TRUE(gbAbortOnClose);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(gbProgramRunning);
}

}  // namespace
}  // namespace zamo
