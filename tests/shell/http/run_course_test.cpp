// One run at a time: while a run is in its course (login, run, status pass, logout and the window
// updates at its end), the commands that arrive from the web interface, the requester or the
// own-port queue start nothing inside it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/win1252.h"
#include "requester_fixture.h"
#include "shell/export_run.h"
#include "shell/http/own_port_sender.h"
#include "shell/http/web_interface.h"
#include "shell/own_ports.h"
#include "shell/schedule.h"
#include "shell/scheduler_loop.h"
#include "shell/shell_hooks.h"
#include "support/http_client.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

// Generous: a whole run on the demo company may happen while a client waits.
constexpr int kReplyMs = 60000;
// How long a display lets the own-port queue try to send (it looks every 100 ms).
constexpr int kQueueChanceMs = 400;

// Where commands come from (a sum of them).
enum Arrival { kByWeb = 1, kByRequester = 2, kByOwnPort = 4 };

// The lines that open and close a run in the log.
const QStringList kRunStarts{
    QStringLiteral("Start Beleg-Import"),
    QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung wird geprüft"),
    QStringLiteral("Start Export / Upload"),
    QStringLiteral("Start Lager-Update Export / Upload"),
};
const QStringList kRunEnds{
    QStringLiteral("Ende Beleg-Import"),
    QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung abgeschlossen"),
    QStringLiteral("FEHLER: gbSetBelegeStatusChange"),
    QStringLiteral("Ende Export / Upload"),
    QStringLiteral("Ende Lager-Update Export / Upload"),
    QStringLiteral("STOP Abbruch Daten-Export"),
    QStringLiteral("ABBRUCH Daten-Export"),
};

bool startsWithAny(const QString& line, const QStringList& starts) {
  for (const QString& start : starts) {
    if (line.startsWith(start)) return true;
  }
  return false;
}

// Every run start that lies inside another run, as "<start> inside <open run>".
QStringList nestedStarts(const QStringList& lines) {
  QStringList open;
  QStringList nested;
  for (const QString& line : lines) {
    if (startsWithAny(line, kRunStarts)) {
      if (!open.isEmpty()) nested.append(line + QStringLiteral("  inside  ") + open.last());
      open.append(line);
    } else if (startsWithAny(line, kRunEnds) && !open.isEmpty()) {
      open.removeLast();
    }
  }
  return nested;
}

// The requester and the web interface listen, the own-port queue is installed, and every display
// of the log window (the next-run fields, which let pending events run) becomes a moment at which
// commands arrive: a web EXPORT, a requester EXPORT, and a POST of the stock export to the
// requester that the own-port queue takes, as a run's post-command hands it over. Each display
// waits until the arrivals have their answers.
class RunCourseTest : public test::RequesterTest {
 protected:
  void SetUp() override {
    RequesterTest::SetUp();
    cfg.HTTPWebservicePort = 0;
    ASSERT_TRUE(loadWebInterface()) << journal().join(u'\n').toStdString();
    installOwnPortSender();
    cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("http://shop.invalid/status");
    cfg.ImportDays = cfg.ExportDays = cfg.ExportDaysStock = QStringLiteral("1111111");
    gbProgramRunning = true;
    ShellHooks& hooks = shellHooks();
    hooks.ShowNextImportTime = [this](const QString& text) { display(text); };
    hooks.ShowNextExportTime = [this](const QString& text) { display(text); };
    hooks.ShowNextStockExportTime = [this](const QString& text) { display(text); };
  }
  void TearDown() override {
    setOwnPortPostSender({});
    unloadWebInterface();
    RequesterTest::TearDown();
  }

  // Each case begins with nobody logged in, nothing scheduled, no command queued and commands
  // arriving from `from` (a sum of Arrival) once its starter has begun.
  void beginCase(int from) {
    restart();
    m_from = from;
    arriving = false;
    m_queued = false;
    answers.clear();
    onDisplay = {};
    gbStopRequested = false;
    gbRepeatIntervalImportSeconds = false;
    cfg.RepeatIntervalImport = cfg.RepeatIntervalExport = cfg.RepeatIntervalExportStock = 0;
  }

  // A window update: commands arrive, and events run until each has its answer.
  void display(const QString& text) {
    if (onDisplay) onDisplay(text);
    if (!arriving || m_inArrival) return;
    m_inArrival = true;
    if ((m_from & kByOwnPort) != 0 && !m_queued) {
      m_queued = postToOwnRequester(
          QStringLiteral("http://127.0.0.1:%1/function=STARTEXPORTSTOCK").arg(port) + kCredentials);
      EXPECT_TRUE(m_queued);
    }
    if ((m_from & kByWeb) != 0) {
      answers.append(QStringLiteral("web: ") + pageMessage(ask(webInterfacePort(), QStringLiteral("function=EXPORT"))));
    }
    if ((m_from & kByRequester) != 0) {
      answers.append(QStringLiteral("requester: ") + ask(port, QStringLiteral("function=EXPORT") + kCredentials));
    }
    // The queue looks every 100 ms whether it may send.
    if ((m_from & kByOwnPort) != 0) test::pumpUntil([] { return false; }, kQueueChanceMs);
    m_inArrival = false;
  }

  // GET of "/?" + query on a port, from a thread of its own while events run here: the status code,
  // a blank and the body.
  static QString ask(quint16 to, const QString& query) {
    test::RawHttpClient client(
        to, {QStringLiteral("GET /?%1 HTTP/1.1\r\nHost: 127.0.0.1:%2\r\n\r\n").arg(query).arg(to).toLatin1()}, 0,
        kReplyMs);
    const test::RawExchange& exchange = client.wait();
    EXPECT_TRUE(exchange.error.isEmpty()) << exchange.error.toStdString();
    // The servers end their head lines with LF alone.
    const QString reply = text::fromWin1252(exchange.received);
    const qsizetype head = reply.indexOf(QStringLiteral("\n\n"));
    return reply.section(u' ', 1, 1) + u' ' + (head < 0 ? QString() : reply.mid(head + 2));
  }
  // The message of a web page as ask gave it.
  static QString pageMessage(const QString& answer) {
    QString part = answer.split(QStringLiteral("<HR NOSHADE SIZE=5>")).value(4);
    part.remove(QStringLiteral("<font face='Arial' size='2'>"));
    part.remove(QStringLiteral("</font>"));
    return part;
  }

  // Lets events run until the queued stock export has reached the requester and ended.
  bool queuedCommandRan() {
    return test::pumpUntil(
        [this] {
          return !gbJobRunning && !newLogLines().filter(QStringLiteral("POST /function=STARTEXPORTSTOCK")).isEmpty() &&
                 !newLogLines().filter(QStringLiteral("Ende Lager-Update Export / Upload")).isEmpty();
        },
        kReplyMs);
  }

  bool arriving = false;  // commands arrive at the displays
  QStringList answers;
  std::function<void(const QString&)> onDisplay;

 private:
  int m_from = 0;
  bool m_inArrival = false;
  bool m_queued = false;
};

const QString kWebRefusal =
    QStringLiteral("web: ERROR: ZAMO HTTP-Service - Es läuft bereits ein Import oder Export, Funktion nicht gestartet");
const QString kRequesterRefusal =
    QStringLiteral("requester: 405 ERROR: ZAMO HTTP-Requester - an import or export is running, request refused");

// Runs back to back in one course (an import and its status pass; an export to its stop end), each
// started as its starter starts it, with commands arriving at every window update of the course,
// also at those of its end. Every command is refused while the course lasts, no run starts inside
// another, every status pass completes, and the queued command runs once the course has ended.
TEST_F(RunCourseTest, CommandsArrivingDuringARunsCourseStartNothingInsideIt) {
  const auto schedulerPass = [this] {
    InitSchedule();
    SchedulerLoopState state;
    state.nextCleanup = clock.now().addSecs(3600);
    arriving = true;
    runSchedulerPass(state);
  };
  const auto importEverySecond = [] {
    gbRepeatIntervalImportSeconds = true;
    cfg.RepeatIntervalImport = 1;
  };
  // STOP while the export shows its upload: the run makes its stop end.
  const auto stopAtUpload = [this] {
    onDisplay = [](const QString& text) {
      if (text == kUploadRunning) gbStopRequested = true;
    };
  };
  struct Case {
    const char* name;
    int from;
    std::function<void()> prepare;
    std::function<void()> start;
    int statusPasses;
  };
  const Case cases[] = {
      {"scheduled import of an empty order folder, then its status pass", kByWeb | kByRequester | kByOwnPort,
       importEverySecond, schedulerPass, 1},
      {"scheduled import of one order, then its status pass", kByWeb | kByRequester | kByOwnPort,
       [&] {
         importEverySecond();
         writeOrderFile(QStringLiteral("order-1.xml"), {test::salesOrder(QStringLiteral("W-1"))});
       },
       schedulerPass, 1},
      {"scheduled export stopped at its upload", kByWeb | kByRequester | kByOwnPort,
       [&] {
         cfg.RepeatIntervalExport = 1;
         stopAtUpload();
       },
       schedulerPass, 0},
      {"export run started by itself, as run-once mode and the export button start it, stopped at its upload",
       kByWeb | kByRequester | kByOwnPort, stopAtUpload,
       [this] {
         arriving = true;
         EXPECT_FALSE(gbExport(false));
       },
       0},
      {"import requested from the requester, web commands arriving", kByWeb, [] {},
       [this] {
         arriving = true;
         EXPECT_TRUE(ask(port, QStringLiteral("function=IMPORT") + kCredentials).startsWith(QStringLiteral("200 ")));
       },
       1},
      {"import requested from the web interface, requester commands arriving", kByRequester, [] {},
       [this] {
         arriving = true;
         EXPECT_EQ(pageMessage(ask(webInterfacePort(), QStringLiteral("function=IMPORT"))),
                   QStringLiteral("Funktion: Import"));
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    beginCase(c.from);
    c.prepare();
    c.start();
    arriving = false;
    onDisplay = {};
    EXPECT_FALSE(gbJobRunning);
    if ((c.from & kByOwnPort) != 0) {
      EXPECT_TRUE(queuedCommandRan()) << newLogLines().join(u'\n').toStdString();
    }

    ASSERT_FALSE(answers.isEmpty());
    for (const QString& answer : answers) {
      EXPECT_EQ(answer, answer.startsWith(QLatin1String("web: ")) ? kWebRefusal : kRequesterRefusal);
    }
    const QStringList lines = newLogLines();
    EXPECT_EQ(nestedStarts(lines), QStringList()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^HTTP-XML/PLENTY-Connector Status "
                                                             "Belegstatus-Aktualisierung abgeschlossen$")))
                  .size(),
              c.statusPasses)
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^FEHLER:"))), QStringList())
        << lines.join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace zamo::http
