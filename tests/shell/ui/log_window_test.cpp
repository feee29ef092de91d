#include "shell/ui/log_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "foundation/process_utils.h"
#include "foundation/settings.h"
#include "shell/ui/log_list_model.h"
#include "support/outside_modules.h"
#include "transfer/plenty_connector.h"
#include "window_fixture.h"

namespace zamo {
namespace {

using test::salesOrder;

const QString kStopLine = QStringLiteral("STOP Abbruch Beleg-Import --------------------------------");
// The last lines of the two export runs.
const QString kExportEnd = QStringLiteral("Ende Export / Upload ---------------------------------------------");
const QString kStockExportEnd =
    QStringLiteral("Ende Lager-Update Export / Upload ---------------------------------------------");

class LogWindowTest : public test::WindowTest {
 protected:
  // A shop confirmation through the connector calls onConfirmation.
  void SetUp() override {
    test::WindowTest::SetUp();
    connector = std::make_unique<test::FakeConnector>();
    cfg.XMLHTTPStatusChange = QStringLiteral("{PLENTY}");
    test::whenLogged(QStringLiteral("PLENTY-Connector: Status aktualisiert"), [this] {
      if (onConfirmation) onConfirmation();
    });
  }
  void TearDown() override {
    resetPlentyConnector();
    test::WindowTest::TearDown();
  }

  // Clicks a button later, from the event loop, as a person's click arrives during a run.
  static void clickFromEventLoop(QPushButton* target) {
    QMetaObject::invokeMethod(target, [target] { target->click(); }, Qt::QueuedConnection);
  }

  int loginCount() const {
    return static_cast<int>(logLines().count(QStringLiteral("Office Line Anmeldung: OK")));
  }

  std::function<void()> onConfirmation;
  std::unique_ptr<test::FakeConnector> connector;
};

// The import button runs login, import and logout through the import sequence, shows the counts
// of that run and then mails the log; the counts it shows are the run's own, cleared before it.
TEST_F(LogWindowTest, ImportButtonRunsTheImportSequenceThenShowsCountsAndMails) {
  configure({QStringLiteral("Interface|LOGEMailOption=2")});
  writeOrderFile(QStringLiteral("a.xml"), {salesOrder("5001"), salesOrder("5002", QStringLiteral("KEIN-ARTIKEL"))});
  gnErrorCount = 7;
  gnWarningCount = 3;
  const qsizetype before = logLines().size();

  button("cmdImport")->click();

  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP15001")});
  const QStringList written = logLines().mid(before);
  const qsizetype login = written.indexOf(QStringLiteral("Office Line Anmeldung: OK"));
  const qsizetype logout = written.indexOf(QStringLiteral("Office Line Logout: OK"));
  const qsizetype mailed = written.indexOf(QStringLiteral("FEHLER: E-Mail senden, Konfigurationsfehler"));
  EXPECT_GE(login, 0) << written.join(u'\n').toStdString();
  EXPECT_GT(logout, login) << written.join(u'\n').toStdString();
  EXPECT_GT(mailed, logout) << written.join(u'\n').toStdString();
  // The failed order's errors, without the old count and without the mail's error after them.
  const int shownErrors = field("txtErrors").toInt();
  EXPECT_GE(shownErrors, 1);
  EXPECT_EQ(shownErrors + 1, gnErrorCount);
  EXPECT_EQ(field("txtWarnings"), QString::number(gnWarningCount));
  EXPECT_EQ(field("txtImport"), QStringLiteral("manuell"));
  EXPECT_TRUE(button("cmdImport")->isEnabled());
  EXPECT_FALSE(logWindow().testAttribute(Qt::WA_SetCursor));
  EXPECT_FALSE(gbJobRunning);
}

TEST_F(LogWindowTest, ExportButtonsStartTheExportRuns) {
  const struct {
    const char* button;
    QString end;
  } cases[] = {{"cmdExport", kExportEnd}, {"cmdExportStock", kStockExportEnd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    gnErrorCount = 4;
    const qsizetype before = logLines().size();
    button(c.button)->click();
    EXPECT_TRUE(logLines().mid(before).contains(c.end));
    EXPECT_EQ(field("txtErrors"), QStringLiteral("0"));
    EXPECT_TRUE(button(c.button)->isEnabled());
  }
}

// Clicks that arrive while the import runs: the run buttons do nothing, so no second run starts
// inside the first; after the run every button is enabled again.
TEST_F(LogWindowTest, RunButtonsDoNothingDuringARun) {
  writeOrderFile(QStringLiteral("a.xml"), {salesOrder("5101"), salesOrder("5102")});
  bool clicked = false;
  onConfirmation = [&] {
    if (clicked) return;
    clicked = true;
    EXPECT_FALSE(button("cmdImport")->isEnabled());
    for (const char* name : {"cmdImport", "cmdExport", "cmdExportStock"}) clickFromEventLoop(button(name));
  };
  button("cmdImport")->click();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(storedSalesOrders(), (QStringList{"SHOP15101", "SHOP15102"}));
  EXPECT_EQ(loginCount(), 2);  // the fixture's own and the button's
  EXPECT_TRUE(logLines().filter(QStringLiteral("Export / Upload ---")).isEmpty());
  for (const char* name : {"cmdImport", "cmdExport", "cmdExportStock", "cmdStop"}) {
    EXPECT_TRUE(button(name)->isEnabled()) << name;
  }
}

// STOP clicked during the first of two orders reaches the run at its next check: the run ends
// there, the file stays in the order folder for the next run, the sequence still logs out.
TEST_F(LogWindowTest, StopDuringTheImportEndsTheRunAtItsNextCheck) {
  writeOrderFile(QStringLiteral("stop.xml"), {salesOrder("5201"), salesOrder("5202")});
  onConfirmation = [&] {
    onConfirmation = nullptr;
    clickFromEventLoop(button("cmdStop"));
  };
  button("cmdImport")->click();
  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP15201")});
  EXPECT_TRUE(filesIn(QStringLiteral("orders")).contains(QStringLiteral("stop.xml")));
  const QStringList lines = logLines();
  const qsizetype stop = lines.indexOf(kStopLine);
  EXPECT_GT(stop, 0);
  EXPECT_GT(lines.lastIndexOf(QStringLiteral("Office Line Logout: OK")), stop);
  EXPECT_FALSE(gbJobRunning);

  // The next click imports the rest.
  button("cmdImport")->click();
  EXPECT_EQ(storedSalesOrders(), (QStringList{"SHOP15201", "SHOP15202"}));
}

TEST_F(LogWindowTest, AccountingClientLoginDisablesOnlyTheImportButton) {
  configure({QStringLiteral("Interface|UseReweClient=1")});
  logWindow().load();
  EXPECT_FALSE(button("cmdImport")->isEnabled());
  EXPECT_TRUE(button("cmdExport")->isEnabled());
  button("cmdExport")->click();
  EXPECT_EQ(logLines().filter(QStringLiteral("Export / Upload ---")).last(), kExportEnd);
}

TEST_F(LogWindowTest, NextRunFieldsShowManualTimesAndRunStates) {
  configure({QStringLiteral("Interface|ExportDaysStock=1111100")});
  const struct {
    const char* text;
    const char* import;  // import and export show the same
    const char* stock;
  } cases[] = {
      {"", "manuell", "manuell"},
      {"03.02.2026 10:15:00", "03.02.26 10:15", "03.02.26 10:15 (Tage:1111100)"},
      {"Daten-Upload läuft ...", "Daten-Upload läuft ...", "Daten-Upload läuft ..."},
  };
  ShellHooks& hooks = shellHooks();
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    hooks.ShowNextImportTime(text);
    hooks.ShowNextExportTime(text);
    hooks.ShowNextStockExportTime(text);
    EXPECT_EQ(field("txtImport"), QString::fromUtf8(c.import));
    EXPECT_EQ(field("txtExport"), QString::fromUtf8(c.import));
    EXPECT_EQ(field("txtExportStock"), QString::fromUtf8(c.stock));
  }
}

TEST_F(LogWindowTest, ConfigurationFieldsShowTheSettingsInEffect) {
  configure({QStringLiteral("Interface|UseThirdPartyClient=1"), QStringLiteral("SellOrderImport|UseOneCustomer=1"),
             QStringLiteral("SellOrderImport|XMLFiles=*.xml"), QStringLiteral("Interface|ImportDays=1111100")});
  shellHooks().ShowConfiguration();
  const struct {
    const char* field;
    QString value;
  } expected[] = {
      {"txtINI", iniFile},
      {"txtShopname", QStringLiteral("Webshop")},
      {"txtShopID", QStringLiteral("SHOP1")},
      {"txtLogin", QStringLiteral("Third-Party-Client")},
      {"txtMandant", QStringLiteral("001 - Beispiel Handels GmbH")},
      {"txtEinmalkunde", QStringLiteral("Ja")},
      {"txtBelegart", QStringLiteral("VPW")},
      {"txtXML", path(QStringLiteral("orders")) + QStringLiteral("/*.xml")},
      {"txtLog", gsLogFile},
      {"txtImportDays", QStringLiteral("Tage: 1111100")},
      {"txtExportDays", QStringLiteral("Tage: 1111111")},
  };
  for (const auto& e : expected) EXPECT_EQ(field(e.field), e.value) << e.field;
}

// The log writer adds its row without letting an event run, so that no click or request slips
// in between a log line and the step that wrote it.
TEST_F(LogWindowTest, LogRowsAreAddedWithoutLettingEventsRun) {
  bool eventRan = false;
  QMetaObject::invokeMethod(qApp, [&] { eventRan = true; }, Qt::QueuedConnection);
  WriteLog(gsLogFile, QStringLiteral("Zeile eins"));
  WriteLog(gsLogFile, QStringLiteral("nur in der Datei"), false);
  EXPECT_FALSE(eventRan);
  ui::LogListModel& list = logWindow().logList();
  ASSERT_GE(list.rowCount(), 1);
  EXPECT_EQ(list.text(list.rowCount() - 1), QStringLiteral("Zeile eins"));
  EXPECT_EQ(list.data(list.index(list.rowCount() - 1, 0)).toString(), QStringLiteral("03.02.26 09:05:07"));
  DoEvents();
  EXPECT_TRUE(eventRan);

  ClearLogList();
  EXPECT_EQ(list.rowCount(), 0);
}

// A long day (or a flood of refused requests) does not grow the list without end: it keeps the
// latest rows, the views follow, and the file keeps every line.
TEST_F(LogWindowTest, TheLogListKeepsTheLatestRowsAndTheFileEveryLine) {
  constexpr int kCap = ui::LogListModel::kMaxRows;
  ClearLogList();
  const int lines = kCap + 1500;
  for (int i = 1; i <= lines; ++i) WriteLog(gsLogFile, QStringLiteral("Zeile %1").arg(i));
  ui::LogListModel& list = logWindow().logList();
  const int rows = list.rowCount();
  EXPECT_LE(rows, kCap);
  EXPECT_GE(rows, kCap * 9 / 10) << "more than the oldest rows went";
  EXPECT_EQ(list.text(rows - 1), QStringLiteral("Zeile %1").arg(lines));
  EXPECT_EQ(list.text(0), QStringLiteral("Zeile %1").arg(lines - rows + 1));
  // The view was told of every row that went.
  EXPECT_EQ(control<QTableView>("lstLOG")->verticalHeader()->count(), rows);
  const QString file = QString::fromLatin1(test::readBytes(gsLogFile));
  EXPECT_EQ(file.count(QStringLiteral(" - Zeile ")), lines);
}

// A double click shows the text of every selected row, one box each, in list order.
TEST_F(LogWindowTest, DoubleClickShowsTheSelectedRowsInListOrder) {
  ClearLogList();
  for (const char* text : {"erste", "zweite", "dritte"}) WriteLog(gsLogFile, QString::fromLatin1(text));
  auto* list = control<QTableView>("lstLOG");
  ui::LogListModel& model = logWindow().logList();
  list->selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  list->selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  logWindow().lstLOG_DblClick();
  EXPECT_EQ(messages(), (QStringList{"erste", "dritte"}));
}

}  // namespace
}  // namespace zamo
