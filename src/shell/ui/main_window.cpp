/*
 * Sets up the main window, brings it up at the start and shuts it down at the end. The constructor
 * makes the log window, status bar, tray icon and menus; load() then goes through the start in
 * guarded steps. A close request reaches closeEvent, which hides the window, records the request
 * for the scheduler loop or calls closeForGood, depending on the global mode and run flags. Show
 * and state change events meet in Form_Resize, which leads to the one loading of the web
 * interface.
 */
#include "shell/ui/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include "articleimport/product_configurator.h"
#include "erp/ol_login.h"
#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/http/http_requester.h"
#include "shell/http/web_interface.h"
#include "shell/program_end.h"
#include "shell/shell_hooks.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/guarded_step.h"
#include "shell/ui/log_window.h"
#include "shell/ui/tray_icon.h"

namespace zamo::ui {
namespace {

const QColor kBackgroundBlue(176, 224, 240);
const QSize kFirstSize(1040, 760);

void trace(const QString& line) { WriteLogExtended(gsLogFile, line); }

}  // namespace

frmMDIZAMO::frmMDIZAMO() {
  setObjectName(QStringLiteral("frmMDIZAMO"));
  setWindowTitle(programTitle());
  m_logWindow = new frmZAMO(this);
  setCentralWidget(m_logWindow);

  m_versionPanel = new QLabel(this);
  m_versionPanel->setObjectName(QStringLiteral("ocxStatusBarPanel1"));
  m_clockPanel = new QLabel(this);
  m_clockPanel->setObjectName(QStringLiteral("ocxStatusBarPanel2"));
  statusBar()->setObjectName(QStringLiteral("ocxStatusBar"));
  // The stretch factor gives the version all spare width; the clock, a permanent widget, stays at
  // the right edge.
  statusBar()->addWidget(m_versionPanel, 1);
  statusBar()->addPermanentWidget(m_clockPanel);

  m_tray = new cSysTray(this);
  // Before setContextMenu: m_trayMenu is null until buildMenus has created it.
  buildMenus();
  m_tray->setContextMenu(m_trayMenu);
  resize(kFirstSize);
}

frmMDIZAMO::~frmMDIZAMO() = default;

void frmMDIZAMO::load() {
  const char* handler = "MDIForm_Load";
  // Set before the steps, so the window counts as loaded even if one of them fails.
  m_loaded = true;
  guardedStep(handler, [] {
    // Has to precede the status bar step: ShowClockInStatusBar writes nothing while this flag is
    // false.
    gbProgramRunning = true;
    gbServiceStopping = false;
  });
  guardedStep(handler, [] { trace(QStringLiteral("Mainform laden")); });
  guardedStep(handler, [this] {
    QString caption = programTitle() + QStringLiteral(" - Shop: ") + cfg.Shopname;
    if (gbServiceMode) caption += QStringLiteral(" (Service: ZAMO-") + cfg.ServiceName + u')';
    setWindowTitle(caption);
  });
  guardedStep(handler, [this] {
    ShowVersionInStatusBar();
    ShowClockInStatusBar();
  });
  guardedStep(handler, [this] { m_logWindow->load(); });
  // The menu is found by the object name that buildMenus gave it. findChild returns null for an
  // unknown name and the result is not checked, so both places must change together.
  guardedStep(handler, [this] { findChild<QMenu*>(QStringLiteral("mnuService"))->setEnabled(!cfg.ServiceName.isEmpty()); });
  guardedStep(handler, [this] {
    if (gbServiceMode) {
      setWindowState(Qt::WindowMinimized);
      hide();
      // Form_Resize returns early for a minimised window, so the loading is called directly.
      loadWebInterfaceOnce();
    } else if (personCanAnswer()) {
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window: at 1040 x 760 on a free area of 1920 x 1080 from the origin, (959,
        // 539) minus (519, 379) puts the corner at (440, 160).
        move(screen->availableGeometry().center() - rect().center());
      }
      show();
    } else if (!gbRunOnce) {
      // Nobody sees the window, but it counts as shown at normal size.
      Form_Resize();
    }
  });
  guardedStep(handler, [this] {
    trace(QStringLiteral("Menüs initialisieren"));
    // buildMenus left this menu disabled; only a successful PKInit enables it.
    findChild<QMenu*>(QStringLiteral("mnuPK"))->setEnabled(PKInit(false));
    findChild<QMenu*>(QStringLiteral("mnuHTTPRequester"))->setEnabled(true);
    ShowHTTPRequesterState();
  });
  guardedStep(handler, [this] {
    QPalette background = palette();
    background.setColor(QPalette::Window, kBackgroundBlue);
    setPalette(background);
  });
  guardedStep(handler, [this] { m_tray->setInTray(QSystemTrayIcon::isSystemTrayAvailable()); });
}

void frmMDIZAMO::closeForGood() {
  if (m_closed) return;
  // Set before the steps, so that a second call arriving meanwhile returns at once and
  // loadWebInterfaceOnce loads nothing any more.
  m_closed = true;
  guardedStep("MDIForm_Unload", [] {
    if (cfg.PermanentLogin) gbOLLogout(false, true);
  });
  guardedStep("MDIForm_Unload", [] { http::unloadWebInterface(); });
  guardedStep("MDIForm_Unload", [] {
    if (http::oHTTPRequester().bRunning()) http::oHTTPRequester().bStop();
  });
  // Outside the guarded steps, so no failure above can keep the scheduler loop from ending.
  gbProgramRunning = false;
  guardedStep("MDIForm_Unload", [this] {
    m_tray->setInTray(false);
    if (m_about) m_about->hide();
    hide();
  });
}

void frmMDIZAMO::closeEvent(QCloseEvent* event) {
  // Refused by default: each early return below leaves the window open or hidden, and only the two
  // accept() calls let the close through.
  event->ignore();
  if (m_closed) {
    event->accept();
    return;
  }
  if (gbServiceMode && !gbServiceStopping) {
    hide();
    return;
  }
  if (gbJobRunning) {
    // A stopping service asks nobody and leaves gbAbortOnClose as it is; it only records the
    // close.
    if (!gbServiceMode) {
      const bool abort = uiHooks().askYesNo(
          QStringLiteral("Import läuft!\r\n\r\nImport abbrechen und Programm beenden?"), false);
      if (!abort) return;
      gbAbortOnClose = true;
    }
    // The run is on the stack below this handler: the scheduler loop closes the window once it
    // has ended.
    requestMainWindowClose();
    return;
  }
  closeForGood();
  event->accept();
}

void frmMDIZAMO::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimising and restoring both arrive here as a state change.
  if (event->type() == QEvent::WindowStateChange) Form_Resize();
}

void frmMDIZAMO::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  Form_Resize();
}

void frmMDIZAMO::Form_Resize() {
  if (isMinimized()) {
    if (gbServiceMode) hide();
    return;
  }
  loadWebInterfaceOnce();
}

void frmMDIZAMO::loadWebInterfaceOnce() {
  if (m_webInterfaceLoaded || m_closed) return;
  // Set before the loading, so a failed attempt is not repeated each time the window is shown or
  // restored.
  m_webInterfaceLoaded = true;
  guardedStep("MDIForm_Resize", [] { http::loadWebInterface(); });
}

void frmMDIZAMO::ShowVersionInStatusBar() {
  const ProgramVersion version = programVersion();
  // Version 2, minor 1, build 345 gives "Version V2.1 Build: 345".
  m_versionPanel->setText(QStringLiteral("ZAMO - Shop-Schnittstelle für ERP und Web-Shop - Version V%1.%2 Build: %3")
                              .arg(version.major)
                              .arg(version.minor)
                              .arg(version.build));
}

void frmMDIZAMO::ShowClockInStatusBar() {
  // Once the program is ending, the last time stays on display.
  if (!gbProgramRunning) return;
  m_clockPanel->setText(clock().now().toString(QStringLiteral("dd.MM.yy HH:mm:ss")));
}

bool frmMDIZAMO::refuseDuringRun(const QString& message) {
  if (!gbJobRunning) return false;
  uiHooks().showMessage(message, MessageKind::Information);
  return true;
}

}  // namespace zamo::ui
