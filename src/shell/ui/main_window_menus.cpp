// The menus of the main window and their handlers.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include "articleimport/product_configurator.h"
#include "erp/ol_login.h"
#include "foundation/configuration.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/configeditor/busy_pointer.h"
#include "shell/http/http_requester.h"
#include "shell/program_end.h"
#include "shell/service_control.h"
#include "shell/shell_hooks.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/guarded_step.h"
#include "shell/ui/log_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/support_mail.h"
#include "shell/ui/window_hooks.h"
#include "transfer/mail.h"
#include "transfer/upload_cache.h"

namespace zamo::ui {
namespace {

void logLine(const QString& line) { WriteLog(gsLogFile, line); }

// Reads cfg at each call, so a login after a reload uses the new values.
bool logIn(bool force) { return gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, force); }

}  // namespace

// The object name is the key by which load() finds a menu again, so renaming one here means
// renaming it there.
QMenu* frmMDIZAMO::addMenu(const char* name, const QString& caption) {
  QMenu* menu = menuBar()->addMenu(caption);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

// Connects the entry to a member function, run as a guarded step so that an exception does not
// escape into Qt's signal delivery. The lambda keeps only the pointer to name, which therefore has
// to outlive the window; the callers pass string literals.
QAction* frmMDIZAMO::addEntry(QMenu* menu, const char* name, const QString& caption,
                              void (frmMDIZAMO::*handler)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  connect(action, &QAction::triggered, this, [this, name, handler] { guardedStep(name, [&] { (this->*handler)(); }); });
  return action;
}

// Called once, by the constructor, before load() looks up the menus by name and before the tray
// icon gets its pop-up menu.
void frmMDIZAMO::buildMenus() {
  QMenu* file = addMenu("mnuDatei", QStringLiteral("&Datei"));
  addEntry(file, "mnuCOnfig", QStringLiteral("&Konfiguration bearbeiten"), &frmMDIZAMO::mnuCOnfig_Click);
  addEntry(file, "mnuConfigReload", QStringLiteral("Konfiguration &neu laden"), &frmMDIZAMO::mnuConfigReload_Click);
  file->addSeparator();
  addEntry(file, "mnuTestmail", QStringLiteral("&Test-Email senden"), &frmMDIZAMO::mnuTestmail_Click);
  addEntry(file, "mnuSendLog2Brightmoor", QStringLiteral("&Support: Files an Brightmoor senden"),
           &frmMDIZAMO::mnuSendLog2Brightmoor_Click);
  file->addSeparator();
  addEntry(file, "nmuDeleteZAMOFTPFiles", QStringLiteral("&Upload Cache-Tabelle aktueller Mandant leeren "),
           &frmMDIZAMO::nmuDeleteZAMOFTPFiles_Click);
  // The mnemonic is P, because the entry above already uses U; a letter shared within one menu
  // would no longer trigger an entry directly.
  addEntry(file, "nmuDeleteZAMOFTPFilesShopID", QStringLiteral("U&pload Cache-Tabelle aktuelle Shop-ID leeren"),
           &frmMDIZAMO::nmuDeleteZAMOFTPFilesShopID_Click);
  file->addSeparator();
  addEntry(file, "mnuBeenden", QStringLiteral("B&eenden"), &frmMDIZAMO::mnuBeenden_Click);

  QMenu* service = addMenu("mnuService", QStringLiteral("&ZAMO-Service"));
  addEntry(service, "mnuServiceInstall", QStringLiteral("&Installieren"), &frmMDIZAMO::mnuServiceInstall_Click);
  addEntry(service, "mnuServiceDeinstall", QStringLiteral("&Deinstallieren"), &frmMDIZAMO::mnuServiceDeinstall_Click);

  QMenu* requester = addMenu("mnuHTTPRequester", QStringLiteral("&HTTP-Requester"));
  // The requester may also have been started by the program's start: the entries show its state
  // whenever the menu opens.
  connect(requester, &QMenu::aboutToShow, this, [this] { ShowHTTPRequesterState(); });
  addEntry(requester, "mnuHTTPReqStart", QStringLiteral("&Starten"), &frmMDIZAMO::mnuHTTPReqStart_Click);
  addEntry(requester, "mnuHTTPReqStop", QStringLiteral("S&toppen"), &frmMDIZAMO::mnuHTTPReqStop_Click);

  QMenu* configurator = addMenu("mnuPK", QStringLiteral("&Produktkonfigurator"));
  addEntry(configurator, "mnuPKConfig", QStringLiteral("&Konfiguration (ZAMOPK.INI)"), &frmMDIZAMO::mnuPKConfig_Click);
  addEntry(configurator, "mnuPKexe", QStringLiteral("&Ausführen (Testlauf)"), &frmMDIZAMO::mnuPKexe_Click);
  configurator->addSeparator();
  addEntry(configurator, "mnuPKDevelope", QStringLiteral("&Entwicklung"), &frmMDIZAMO::mnuPKDevelope_Click);
  // Stays disabled until load() knows the result of PKInit.
  configurator->setEnabled(false);

  // The open child windows: the log window is the only one.
  QMenu* windows = addMenu("mnuWindow", QStringLiteral("&Fenster"));
  QAction* logEntry = addEntry(windows, "mnuWindowLog", QStringLiteral("&1 ") + programTitle(),
                               &frmMDIZAMO::mnuWindowLog_Click);
  logEntry->setCheckable(true);
  logEntry->setChecked(true);

  QMenu* info = addMenu("mnuPrgInfo", QStringLiteral("&?"));
  addEntry(info, "mnuUpdate", QStringLiteral("&Update-Prüfung"), &frmMDIZAMO::mnuUpdate_Click);
  addEntry(info, "mnuInfo", QStringLiteral("&Info"), &frmMDIZAMO::mnuInfo_Click);

  // The pop-up menu of the tray icon; not in the menu bar.
  m_trayMenu = new QMenu(this);
  m_trayMenu->setObjectName(QStringLiteral("mnuSystray"));
  // addEntry works for any menu, so this entry is guarded and named like those in the menu bar.
  addEntry(m_trayMenu, "mnuSystrayShowZAMO", QStringLiteral("Öffnen"), &frmMDIZAMO::mnuSystrayShowZAMO_Click);
}

void frmMDIZAMO::mnuCOnfig_Click() {
  if (refuseDuringRun(QStringLiteral(
          "Die Konfiguration kann nicht gestartet werden, während der Import oder Export läuft!"))) {
    return;
  }
  // Logged only after the refusal check, so a refused click does not leave a line claiming that
  // the editor was started.
  logLine(QStringLiteral("Konfiguration gestartet ..."));
  shellHooks().frmConfigList();
}

// Reloads the configuration and tests it with a login: log out, read the file, log in, and repeat
// until the login succeeds or the person gives up. A refused reload changes nothing, since the
// check comes first.
void frmMDIZAMO::mnuConfigReload_Click() {
  if (refuseDuringRun(QStringLiteral(
          "Die Konfiguration kann nicht neu geladen werden, während der Import oder Export läuft!"))) {
    return;
  }
  logLine(gsDashLine());
  logLine(QStringLiteral("Konfigurationsdatei wird neu geladen: ") + gsINIFile);
  // The old login ends before the settings it was made with are overwritten; the second argument
  // forces the logout.
  gbOLLogout(true, true);
  // Each turn reads the file again, so a correction made to it while the question is open counts
  // at the next attempt.
  for (;;) {
    bool loggedIn = false;
    {
      // The inner block ends the busy pointer before the question appears, so the person does not
      // answer it under a wait cursor.
      const BusyPointer busy;
      gbReadConfiguration();
      DoEvents();
      loggedIn = logIn(true);
    }
    if (loggedIn) break;
    if (!uiHooks().askYesNo(QStringLiteral("Login fehlgeschlagen, erneut versuchen?"), false)) {
      // This handler is still on the stack: the scheduler loop closes the window, which ends the
      // program.
      requestMainWindowClose();
      return;
    }
  }
  // The login only served to test the new settings. Unlike the logout at the top, this one is not
  // forced.
  gbOLLogout(true, false);
}

// Uses the same sender, receiver and server settings as the log mail, with an empty body. This
// handler reports the outcome in the log line at its end and opens no message box.
void frmMDIZAMO::mnuTestmail_Click() {
  const BusyPointer busy;
  clsEMail mail;
  QString status;
  QString error;
  mail.gbSendEMail(cfg.LOGEMailAddressSender, cfg.LOGEMailAddressReceiver, QStringLiteral("ZAMO Test-EMail"),
                   QString(), cfg.LOGEMailSMTPServer, cfg.LOGEMailSMTPUser, cfg.LOGEMailSMTPPassword, status, error,
                   gsLogFile);
  logLine(QStringLiteral("Test-EMail senden, Status:") + status + QStringLiteral(", ") + error);
}

void frmMDIZAMO::mnuSendLog2Brightmoor_Click() {
  // Asked before the busy pointer is set, so the pointer stays normal while the person types. The
  // text is passed on as it comes back, without a check for an empty one.
  const QString information = windowHooks().askText(QStringLiteral("Zusätzliche Informationen zum Support:"));
  const BusyPointer busy;
  SendSupportFiles(information);
}

// Passes no shop ID and asks about the whole current Mandant; the next handler narrows the same
// course to cfg.ShopID.
void frmMDIZAMO::nmuDeleteZAMOFTPFiles_Click() {
  emptyUploadCache(QStringLiteral("Upload Cache-Tabelle 'BrmZAMOFTPFiles' für aktuellen Mandant leeren?"), QString(),
                   QStringLiteral("Upload Cache-Tabelle 'BrmZAMOFTPFiles' wurde geleert"));
}

void frmMDIZAMO::nmuDeleteZAMOFTPFilesShopID_Click() {
  emptyUploadCache(QStringLiteral("Upload Cache-Tabelle 'BrmZAMOFTPFiles' für aktuelle ShopID leeren?"), cfg.ShopID,
                   QStringLiteral("Upload Cache-Tabelle 'BrmZAMOFTPFiles' wurde für ShopID & '") + cfg.ShopID +
                       QStringLiteral("' geleert"));
}

// A run holds the ERP login that this entry would log out, and its uploads read the cache: the
// entry refuses while one is in progress.
void frmMDIZAMO::emptyUploadCache(const QString& question, const QString& shopId, const QString& doneLine) {
  if (refuseDuringRun(QStringLiteral(
          "Die Upload Cache-Tabelle kann nicht geleert werden, während der Import oder Export läuft!"))) {
    return;
  }
  // The question comes before the login, so a No costs no connection to the ERP.
  if (!uiHooks().askYesNo(question, false)) return;
  // Without a login nothing is deleted, and the line reporting the emptied table is not written.
  if (!logIn(false)) return;
  DeleteUploadCache(shopId);
  logLine(doneLine);
  // Ends the login made above for the deletion, with log lines but not forced.
  gbOLLogout(true, false);
}

// Goes through closeEvent, so the entry follows the same rules as the close box: it may only hide
// the window, ask about a run or leave the close to the scheduler loop.
void frmMDIZAMO::mnuBeenden_Click() { close(); }

// Both end the program through requestMainWindowClose when they succeed, never by closing this
// window under the handler; the uninstallation refuses while a run is in progress.
void frmMDIZAMO::mnuServiceInstall_Click() { ServiceInstall(); }

void frmMDIZAMO::mnuServiceDeinstall_Click() { ServiceUninstall(); }

void frmMDIZAMO::mnuHTTPReqStart_Click() {
  // Checked again although the entry is disabled while the requester runs: the state may have
  // changed since the menu opened.
  if (!http::oHTTPRequester().bRunning()) http::oHTTPRequester().bStart();
  // The state is read back instead of assumed, so a start that did not work leaves "Starten"
  // enabled.
  ShowHTTPRequesterState();
}

// A request of the requester may have started the run in progress; the requester is not stopped
// under it.
void frmMDIZAMO::mnuHTTPReqStop_Click() {
  if (refuseDuringRun(QStringLiteral(
          "Der HTTP-Requester kann nicht gestoppt werden, während der Import oder Export läuft!"))) {
    return;
  }
  if (http::oHTTPRequester().bRunning()) http::oHTTPRequester().bStop();
  ShowHTTPRequesterState();
}

void frmMDIZAMO::ShowHTTPRequesterState() {
  const bool running = http::oHTTPRequester().bRunning();
  // Finds the entries by the names given in buildMenus, at any depth below the window. The results
  // are not checked for null, so this may only run once the menus are built, and the names must
  // match.
  findChild<QAction*>(QStringLiteral("mnuHTTPReqStart"))->setEnabled(!running);
  findChild<QAction*>(QStringLiteral("mnuHTTPReqStop"))->setEnabled(running);
}

void frmMDIZAMO::mnuPKConfig_Click() {
  // fromLocalFile makes a proper file URL of the path, so a blank or a # in the folder name is not
  // read as URL syntax.
  windowHooks().openUrl(QUrl::fromLocalFile(programFolder() + QStringLiteral("/ZAMOPK.INI")));
}

// The test run passes null for both arguments.
void frmMDIZAMO::mnuPKexe_Click() { PKConfigureArticle(nullptr, nullptr); }

void frmMDIZAMO::mnuPKDevelope_Click() { PKDevelop(); }

void frmMDIZAMO::mnuWindowLog_Click() {
  // A checkable entry toggles itself when clicked, which would remove the mark; as the log window
  // is the only one listed, the mark is put back.
  findChild<QAction*>(QStringLiteral("mnuWindowLog"))->setChecked(true);
  m_logWindow->setFocus();
}

// The update location is handed to the desktop only as a web address: any other scheme (a local
// program, a file) could run something.
void frmMDIZAMO::mnuUpdate_Click() {
  // Strict mode rejects a malformed address where the default mode would try to repair it; blanks
  // around the setting are trimmed first.
  const QUrl location(cfg.UpdateURL.trimmed(), QUrl::StrictMode);
  const QString scheme = location.scheme().toLower();
  // Both scheme and host are needed. "server/update" parses as a valid relative address without
  // either and is refused, and so is a web scheme with no host behind it.
  if (!location.isValid() || location.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
    uiHooks().showMessage(QStringLiteral("Update-Prüfung nicht möglich: UpdateURL ist keine http- oder "
                                         "https-Adresse: '") +
                              cfg.UpdateURL + u'\'',
                          MessageKind::Information);
    return;
  }
  windowHooks().openUrl(location);
}

void frmMDIZAMO::mnuInfo_Click() {
  // Created at the first use and kept as a child of this window; later clicks reuse it. Until then
  // m_about is null, which closeForGood allows for.
  if (!m_about) m_about = new frmAbout(this);
  m_about->load();
  // With the main window hidden, the About window is loaded but not shown.
  if (isVisible()) {
    m_about->show();
    // For an About window that is already open but covered by others, show() alone would change
    // nothing.
    m_about->raise();
  }
}

void frmMDIZAMO::mnuSystrayShowZAMO_Click() {
  // Brings back a window that is hidden as well as one that is minimised. Showing it leads through
  // Form_Resize, which loads the web interface if that has not happened yet.
  showNormal();
  raise();
  // raise() only changes the stacking order; this call asks for the keyboard focus too.
  activateWindow();
}

}  // namespace zamo::ui
