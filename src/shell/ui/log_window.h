#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace zamo::ui {

class LogListModel;

// frmZAMO, the working window inside the main window: the effective configuration, the next run
// times with their day flags, the warning and error counts of the last run, the log list, the
// buttons that start an import, an export or a stock export by hand, and STOP. Every control
// carries its name as object name (txtImport, cmdStop, lstLOG, ...).
//
// The run buttons do nothing while a run is in progress (gbJobRunning). A click runs its run
// inside the handler, which holds the run's course to its end (shell/job_running_guard.h), counts
// and log mail included; the run lets events run between its stages, so STOP, the close box and
// the menus reach the program meanwhile, and no other starter starts a run. Every step of a
// handler is independent: a failing one is logged and the next one runs.
class frmZAMO final : public QWidget {
 public:
  explicit frmZAMO(QWidget* parent = nullptr);
  ~frmZAMO() override;
  frmZAMO(const frmZAMO&) = delete;
  frmZAMO& operator=(const frmZAMO&) = delete;

  // Loading: traces "Subform laden", sets the grey backgrounds and disables the import button
  // when the ERP login goes through the accounting client (UseReweClient), which cannot import.
  void load();

  // Fills the configuration fields from the current settings and the current log file.
  void ShowConfiguration();
  // The next-run fields: "manuell" for an empty text, "dd.mm.yy hh:nn" for a date-time text (the
  // stock export with " (Tage:" + ExportDaysStock + ")" behind it), any other text (a run's
  // state) as it is. Each then repaints the window and lets pending events run.
  void ShowNextImportTime(const QString& text);
  void ShowNextExportTime(const QString& text);
  void ShowNextStockExportTime(const QString& text);
  // The counts of the last run.
  void showCounts(std::int16_t warnings, std::int16_t errors);

  // The log list: a row at the end, scrolled into view; letting no event run. And all rows gone.
  void addLogRow(const QString& time, const QString& text);
  void clearLogList();
  LogListModel& logList() { return *m_model; }

  // The buttons' handlers.
  void cmdImport_Click();
  void cmdExport_Click();
  void cmdExportStock_Click();
  void cmdStop_Click();
  // Shows the "LOG-Text" of every selected row in a message box of its own, in list order.
  void lstLOG_DblClick();

 private:
  QLabel* addCaption(const char* name, const QString& caption);
  QLabel* addValue(const char* name);
  void buildLayout();
  void runButton(const char* handler, QPushButton* button, const std::function<void()>& run);
  void showNextRun(QLabel* field, const QString& text, const QString& dateSuffix);

  LogListModel* m_model = nullptr;
  QTableView* lstLOG = nullptr;
  QLabel* txtINI = nullptr;
  QLabel* txtShopname = nullptr;
  QLabel* txtShopID = nullptr;
  QLabel* txtShopRoot = nullptr;
  QLabel* txtDB = nullptr;
  QLabel* txtLogin = nullptr;
  QLabel* txtBelegart = nullptr;
  QLabel* txtMandant = nullptr;
  QLabel* txtUser = nullptr;
  QLabel* txtEinmalkunde = nullptr;
  QLabel* txtHTTPXML = nullptr;
  QLabel* txtFTP = nullptr;
  QLabel* txtXML = nullptr;
  QLabel* txtXSL = nullptr;
  QLabel* txtLog = nullptr;
  QLabel* txtImport = nullptr;
  QLabel* txtImportDays = nullptr;
  QLabel* txtExport = nullptr;
  QLabel* txtExportDays = nullptr;
  QLabel* txtExportStock = nullptr;
  QLabel* txtExportDaysStock = nullptr;
  QLabel* txtWarnings = nullptr;
  QLabel* txtErrors = nullptr;
  QPushButton* cmdImport = nullptr;
  QPushButton* cmdExport = nullptr;
  QPushButton* cmdExportStock = nullptr;
  QPushButton* cmdStop = nullptr;
};

}  // namespace zamo::ui
