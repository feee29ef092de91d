/*
 * Runs the three configurable commands of the import against a scripted shop and checks what the
 * shop receives, what is logged and how long the program waits. A test writes a command and its
 * wait into cfg, calls RunImportCommand, and reads back the new log lines, the requests the shop
 * recorded, the trace and the time slept on the test clock. Log, trace and requests keep growing
 * within a test, so checks on a single command work with counts taken before its call.
 */
#include "shell/import_commands.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "shell/fetch_fixture.h"
#include "support/qt_printers.h"

namespace zamo {
namespace {

using test::ScriptedShop;
using test::ShopRequest;
using test::ShopStep;
using test::shopAnswer;

class ImportCommandTest : public test::FetchTest {
 protected:
  // Sets the command and its wait of `which`.
  static void configure(ImportCommand which, const QString& command, int waitSeconds) {
    // The Pre and Post commands are kept under cfg.SellOrderImport, the PreImport command directly
    // in cfg. The settings of the other two commands stay as they were.
    switch (which) {
      case ImportCommand::Pre:
        cfg.SellOrderImport.PreCommand = command;
        cfg.SellOrderImport.PreCommandWait = waitSeconds;
        break;
      case ImportCommand::PreImport:
        cfg.PreImportCommand = command;
        cfg.PreImportCommandWait = waitSeconds;
        break;
      case ImportCommand::Post:
        cfg.SellOrderImport.PostCommand = command;
        cfg.SellOrderImport.PostCommandWait = waitSeconds;
        break;
    }
  }
  // The log lines written since `seen` lines, moving `seen` on.
  QStringList newLines(qsizetype& seen) const {
    // The whole log is read each time and the lines already seen are cut off. The counter starts
    // at 0 and has to be handed on from call to call, or old lines are reported again.
    const QStringList lines = logMessages();
    const QStringList fresh = lines.mid(seen);
    seen = lines.size();
    return fresh;
  }
};

TEST_F(ImportCommandTest, EachCommandLogsItsOutcomeByMethodAndResult) {
  const ShopStep ok = shopAnswer("<Done/>");
  const ShopStep failed = shopAnswer("kaputt", 500, QStringLiteral("Internal Server Error"));
  // The shop's answer is quoted on one line: its line ends become "?".
  const QString answer = QStringLiteral("'<?xml version=\"1.0\"?>?<Done/>?'");
  // The wording depends on command and method, so each row gives its full line. A failed GET
  // quotes the shop's error text, while a failed POST shows empty quotes, or for PreImport no
  // quotes at all.
  const struct {
    ImportCommand which;
    bool post;
    bool succeeds;
    QString line;
  } cases[] = {
      {ImportCommand::Pre, false, true, QStringLiteral("Belegimport-HTTP-Pre-Command OK, ") + answer},
      {ImportCommand::Pre, false, false, QStringLiteral("FEHLER: Belegimport-HTTP-Pre-Command fehlgeschlagen, 'kaputt'")},
      {ImportCommand::Pre, true, true, QStringLiteral("Belegimport-HTTP-POST-Pre-Command OK")},
      {ImportCommand::Pre, true, false, QStringLiteral("FEHLER: Belegimport-HTTP-POST-Pre-Command fehlgeschlagen, ''")},
      {ImportCommand::PreImport, false, true, QStringLiteral("Belegimport-HTTP-Pre-Import-Command OK, ") + answer},
      {ImportCommand::PreImport, false, false,
       QStringLiteral("FEHLER: Belegimport-HTTP-Pre-Import-Command fehlgeschlagen, 'kaputt'")},
      {ImportCommand::PreImport, true, true, QStringLiteral("Belegimport-HTTP-POST-Pre-Import-Command OK")},
      {ImportCommand::PreImport, true, false, QStringLiteral("FEHLER: Belegimport-HTTP-POST-Pre-Import-Command fehlgeschlagen")},
      {ImportCommand::Post, false, true, QStringLiteral("Belegimport-HTTP-Post-Command OK, ") + answer},
      {ImportCommand::Post, false, false, QStringLiteral("FEHLER: Belegimport-HTTP-Post-Command fehlgeschlagen, 'kaputt'")},
      {ImportCommand::Post, true, true, QStringLiteral("Belegimport-HTTP-POST-Post-Command OK, ''")},
      {ImportCommand::Post, true, false, QStringLiteral("FEHLER: Belegimport-HTTP-POST-Post-Command fehlgeschlagen, ''")},
  };
  QList<ShopStep> steps;
  // One answer for each row, in row order, so a row that succeeds meets the good answer and a row
  // that fails the status 500.
  for (const auto& c : cases) steps << (c.succeeds ? ok : failed);
  ScriptedShop shop;
  startShop(shop, steps);

  qsizetype seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    // The prefix "POST:" selects the method; the bare URL is fetched with GET. A wait of 0 leaves
    // only the outcome to check.
    configure(c.which, (c.post ? QStringLiteral("POST:") : QString()) + shop.url(QStringLiteral("/cmd?a=1")), 0);
    RunImportCommand(c.which);
    EXPECT_EQ(newLines(seen), QStringList{c.line});
  }
  const QList<ShopRequest> requests = shop.requests();
  // The loop below uses the request number as index into the rows, so the counts have to agree
  // first.
  ASSERT_EQ(requests.size(), std::size(cases));
  for (qsizetype i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].method, cases[i].post ? QStringLiteral("POST") : QStringLiteral("GET")) << i;
  }
  // Counts the start traces of all three commands together: one for each row, whether the command
  // succeeds or fails.
  EXPECT_EQ(traceMessages().filter(QRegularExpression(QStringLiteral("^(Pre-Command Import|Pre-Import-Command|Post-Command "
                                                                     "Import)\\.\\.\\.$")))
                .size(),
            std::size(cases));
}

TEST_F(ImportCommandTest, TheCommandTextChoosesWhatRunsAndTheWaitFollows) {
  // The name contains spaces, so the program row creates this file only if the quoted part of its
  // command stays one argument.
  const QString marker = path(QStringLiteral("started by the command"));
  ScriptedShop shop;
  // The answer repeats the password, so the GET row can show that it is masked in the log.
  ShopStep echo = shopAnswer(QByteArray("<Done pw=\"") + kShopPassword + "\"/>");
  echo.authUser = QStringLiteral("shop");
  echo.authPassword = QString::fromLatin1(kShopPassword);
  startShop(shop, {echo});
  const QString base = shop.url(QString());
  // A GET keeps the filled-in query in its request path. A POST splits it off: the path ends at
  // /order-state, and the text after the question mark, starting with u=shop, becomes the body.
  const QString placeholders = QStringLiteral("?u=$XMLHTTPUser$&pw=$XMLHTTPPassword$&last=$LastOrderID$");
  const QString filled = QStringLiteral("?u=shop&pw=") + QString::fromLatin1(kShopPassword) + QStringLiteral("&last=4711");

  // The wait is given in seconds and sleptMs in milliseconds, so a wait of 2 expects 2000. The
  // wait also follows a command that failed; the empty command skips it, so 5 expects 0.
  const struct {
    QString label;
    QString command;
    int wait;
    QStringList lines;       // exact, or a prefix where the entry ends with "..."
    QString method;          // of the request the shop read; empty: the shop was not asked
    QString requestPath;
    QByteArray body;
    qint64 sleptMs;
  } cases[] = {
      {QStringLiteral("empty: nothing, not even the wait"), QString(), 5, {}, {}, {}, {}, 0},
      {QStringLiteral("post: in lower case is a POST with the query as body"),
       QStringLiteral("post:") + base + QStringLiteral("/order-state") + placeholders, 2,
       {QStringLiteral("Belegimport-HTTP-POST-Pre-Command OK")}, QStringLiteral("POST"), QStringLiteral("/order-state"),
       filled.mid(1).toUtf8(), 2000},
      {QStringLiteral("POST without a colon is fetched as a GET URL, which fails"),
       QStringLiteral("POST") + base + QStringLiteral("/order-state"), 1,
       {QStringLiteral("FEHLER: XML-HTTP-Übertragung Daten abholen ..."),
        QStringLiteral("FEHLER: Belegimport-HTTP-Pre-Command fehlgeschlagen, ''")},
       {}, {}, {}, 1000},
      {QStringLiteral("HTTP in upper case is a GET; the answer is shown with the password masked"),
       QStringLiteral("HTTP") + base.mid(4) + QStringLiteral("/sync") + placeholders, 0,
       {QStringLiteral("Belegimport-HTTP-Pre-Command OK, '<?xml version=\"1.0\"?>?<Done pw=\"********\"/>?'")},
       QStringLiteral("GET"), QStringLiteral("/sync") + filled, {}, 0},
      {QStringLiteral("a program is started, not waited for, and the wait follows"),
       QStringLiteral("touch \"%1\"").arg(marker), 3, {}, {}, {}, {}, 3000},
      {QStringLiteral("a program that cannot start is passed over; the wait follows"),
       path(QStringLiteral("no-such-program")) + QStringLiteral(" --now"), 2, {}, {}, {}, {}, 2000},
  };

  qsizetype seen = 0;
  qsizetype requestsSeen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    configure(ImportCommand::Pre, c.command, c.wait);
    // The test clock adds up the sleeps, so the difference to this value is the wait of this
    // command alone.
    const qint64 sleptBefore = clock.slept();
    const qsizetype tracesBefore = traceMessages().size();
    RunImportCommand(ImportCommand::Pre);

    const QStringList lines = newLines(seen);
    test::expectLines(lines, c.lines);
    EXPECT_EQ(clock.slept() - sleptBefore, c.sleptMs);
    const QStringList traces = traceMessages().mid(tracesBefore);
    // For an empty list value(0) gives an empty string, which is what the empty command, leaving
    // no trace, expects.
    EXPECT_EQ(traces.value(0), c.command.isEmpty() ? QString() : QStringLiteral("Pre-Command Import..."));

    const QList<ShopRequest> requests = shop.requests();
    // A challenged request and its repetition with credentials count as one.
    QList<ShopRequest> answered;
    for (qsizetype i = requestsSeen; i < requests.size(); ++i) {
      if (!requests[i].challenged) answered << requests[i];
    }
    requestsSeen = requests.size();
    if (c.method.isEmpty()) {
      EXPECT_TRUE(answered.isEmpty());
    } else {
      // Has to stop the test on a mismatch, since the checks below read the first element.
      ASSERT_EQ(answered.size(), 1);
      EXPECT_EQ(answered[0].method, c.method);
      EXPECT_EQ(answered[0].path, c.requestPath);
      EXPECT_EQ(answered[0].body, c.body);
    }
  }
  // The program runs on its own; give it a moment of real time.
  QDeadlineTimer deadline(10000);
  while (!QFile::exists(marker) && !deadline.hasExpired()) QThread::msleep(10);
  // RunImportCommand does not wait for the program, so the file may appear only after the rows are
  // through.
  EXPECT_TRUE(QFile::exists(marker));
  // Stands at the end so that it covers the output of all rows, including the one whose answer
  // contains the password.
  EXPECT_FALSE(passwordShown());
}

}  // namespace
}  // namespace zamo
