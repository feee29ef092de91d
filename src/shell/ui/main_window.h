#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class QMenu;

namespace zamo::ui {

class cSysTray;
class frmAbout;
class frmZAMO;

// frmMDIZAMO, the program's main window: the log window frmZAMO fills it; a status bar shows the
// version and the clock; its menus edit or reload the configuration, send test and support mails,
// empty the upload cache, install the service, start or stop the HTTP requester, work with the
// product configurator, open the update location and the About window. Every menu and entry
// carries its control name as object name (mnuConfigReload, mnuPK, ...).
//
// The window lives from the start until the program ends; closing it only hides it, so no handler
// ever runs on a deleted window. Closing ends the scheduler loop (gbProgramRunning cleared), with
// these rules:
// - in service mode, until the service stops, closing only hides the window;
// - during a run outside service mode it asks "Import läuft!" + CR LF + CR LF + "Import abbrechen
//   und Programm beenden?": No keeps everything running; Yes sets gbAbortOnClose. Then, and in
//   service mode during a run, the close is only recorded (program_end.h): the run stops at its
//   next check, and the scheduler loop closes the window once the run has ended. The close never
//   waits inside the run's own event pump.
// Menu entries that would disturb a run refuse while one is in progress, with an information box:
// the configuration editor, the reload, the upload cache entries and stopping the HTTP requester;
// the service removal then does nothing.
class frmMDIZAMO final : public QMainWindow {
 public:
  frmMDIZAMO();
  ~frmMDIZAMO() override;
  frmMDIZAMO(const frmMDIZAMO&) = delete;
  frmMDIZAMO& operator=(const frmMDIZAMO&) = delete;

  frmZAMO& logWindow() { return *m_logWindow; }
  // Between load() and the close.
  bool isLoaded() const { return m_loaded && !m_closed; }
  // The About window once "&Info" opened it, else nullptr.
  frmAbout* aboutWindow() { return m_about; }
  cSysTray& trayIcon() { return *m_tray; }

  // Loading, when the start shows the window: sets gbProgramRunning and clears gbServiceStopping,
  // traces "Mainform laden", sets the caption and the status bar, disables the service menu for an
  // empty ServiceName, enables the product configurator menu when its module initialises, puts
  // the tray icon up where the desktop has a tray. In service mode the window is minimised and
  // hidden; where no person can see it (run-once mode, no display) it stays hidden. Outside
  // run-once mode the web interface is loaded (see Form_Resize); in service mode at once, since a
  // service's window is never restored under systemd. Each step is independent.
  void load();

  // Closes the window without asking (the scheduler loop's close once no run is in progress, the
  // program's end): logs out forced and without lines when PermanentLogin is set, unloads the web
  // interface, stops the HTTP requester when it runs, clears gbProgramRunning and hides the window
  // and the tray icon. Does nothing when already closed.
  void closeForGood();

  // The HTTP requester's entries show its state: "Starten" enabled while it is stopped,
  // "Stoppen" while it runs (shell/http/http_requester.h, bRunning).
  void ShowHTTPRequesterState();

  // Status bar: panel 1 the version text, panel 2 the clock (only while gbProgramRunning).
  void ShowVersionInStatusBar();
  void ShowClockInStatusBar();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildMenus();
  QMenu* addMenu(const char* name, const QString& caption);
  QAction* addEntry(QMenu* menu, const char* name, const QString& caption, void (frmMDIZAMO::*handler)());
  // The resize rule: a minimised window in service mode is hidden; a window at normal size loads
  // the web interface once.
  void Form_Resize();
  // Loads the web interface (shell/http) unless the window did so before or has closed.
  void loadWebInterfaceOnce();
  // While a run is in progress: shows the information box and returns true; the entry then does
  // nothing else. Otherwise false.
  bool refuseDuringRun(const QString& message);

  // Menu handlers (main_window_menus.cpp).
  void mnuCOnfig_Click();
  void mnuConfigReload_Click();
  void mnuTestmail_Click();
  void mnuSendLog2Brightmoor_Click();
  void nmuDeleteZAMOFTPFiles_Click();
  void nmuDeleteZAMOFTPFilesShopID_Click();
  void emptyUploadCache(const QString& question, const QString& shopId, const QString& doneLine);
  void mnuBeenden_Click();
  void mnuServiceInstall_Click();
  void mnuServiceDeinstall_Click();
  void mnuHTTPReqStart_Click();
  void mnuHTTPReqStop_Click();
  void mnuPKConfig_Click();
  void mnuPKexe_Click();
  void mnuPKDevelope_Click();
  void mnuWindowLog_Click();
  void mnuUpdate_Click();
  void mnuInfo_Click();
  void mnuSystrayShowZAMO_Click();

  frmZAMO* m_logWindow = nullptr;
  frmAbout* m_about = nullptr;
  cSysTray* m_tray = nullptr;
  QMenu* m_trayMenu = nullptr;
  QLabel* m_versionPanel = nullptr;
  QLabel* m_clockPanel = nullptr;
  bool m_loaded = false;
  bool m_closed = false;
  bool m_webInterfaceLoaded = false;
};

}  // namespace zamo::ui
