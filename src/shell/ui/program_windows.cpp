/*
 * Routes calls from the layers below to the main window and its log window by filling two shared
 * hook tables with lambdas. The platform choice comes first, before the QApplication; the object
 * is then created and destroyed within the application's lifetime. A call travels from a hook
 * through its lambda to the window method. The lambdas hold references to the windows, so they may
 * stay installed only while this object lives.
 */
#include "shell/ui/program_windows.h"

#include <QApplication>

#include "foundation/configuration.h"
#include "shell/configeditor/config_window.h"
#include "shell/http/http_requester.h"
#include "shell/http/web_interface.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/log_window.h"
#include "shell/ui/main_window.h"

namespace zamo::ui {

void selectWindowPlatform(const QStringList& arguments) {
  const bool unattended = startModeOf(arguments) != StartMode::Interactive;
  // A variable that is set but empty counts as missing.
  const bool noDisplay = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
                         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  // Qt reads the variable while the application object is constructed, so a later change has no
  // effect. An unattended start overwrites even a platform chosen by the user.
  if (unattended || noDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The initializer list copies both tables before the body overwrites them; the destructor restores
// from these copies.
ProgramWindows::ProgramWindows()
    : m_main(std::make_unique<frmMDIZAMO>()), m_previousShellHooks(shellHooks()), m_previousUiHooks(uiHooks()) {
  // The program ends when the scheduler loop sees the main window closed, never by Qt's own rule.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    application->setQuitOnLastWindowClosed(false);
    application->setWindowIcon(programIcon());
  }
  setDialogParent(m_main.get());

  frmMDIZAMO& main = *m_main;
  frmZAMO& log = main.logWindow();
  ShellHooks& shell = shellHooks();
  shell.showMainWindow = [&main] { main.load(); };
  shell.closeMainWindow = [&main] { main.closeForGood(); };
  shell.showLogWindow = [&log] { log.show(); };
  shell.ShowConfiguration = [&log] { log.ShowConfiguration(); };
  shell.ShowNextImportTime = [&log](const QString& text) { log.ShowNextImportTime(text); };
  shell.ShowNextExportTime = [&log](const QString& text) { log.ShowNextExportTime(text); };
  shell.ShowNextStockExportTime = [&log](const QString& text) { log.ShowNextStockExportTime(text); };
  shell.showCounts = [&log](std::int16_t warnings, std::int16_t errors) { log.showCounts(warnings, errors); };
  shell.frmConfigList = [&main] { configeditor::openConfigEditor(&main); };
  shell.closeConfigEditor = [] { configeditor::closeConfigEditorWithoutSaving(); };
  shell.closeModalDialogs = [] { closeModalDialogs(); };

  UiHooks& ui = uiHooks();
  ui.addLogRow = [&log](const QString& time, const QString& message) { log.addLogRow(time, message); };
  ui.clearLogList = [&log] { log.clearLogList(); };
  ui.showClock = [&main] { main.ShowClockInStatusBar(); };
  ui.showMessage = [](const QString& text, MessageKind kind) { showMessageBox(text, kind); };
  ui.askYesNo = [](const QString& question, bool headlessAnswer) { return askQuestion(question, headlessAnswer); };
  ui.isWindowLoaded = [this](const QString& name) { return isWindowLoaded(name); };
}

// The body runs before the members are destroyed, so the hooks are detached while the windows they
// refer to still exist.
ProgramWindows::~ProgramWindows() {
  // The web interface goes with the main window.
  http::unloadWebInterface();
  ShellHooks& shell = shellHooks();
  // The members set by the constructor go back one by one, so any other member keeps its present
  // value; the UI table below is replaced whole.
  shell.showMainWindow = m_previousShellHooks.showMainWindow;
  shell.closeMainWindow = m_previousShellHooks.closeMainWindow;
  shell.showLogWindow = m_previousShellHooks.showLogWindow;
  shell.ShowConfiguration = m_previousShellHooks.ShowConfiguration;
  shell.ShowNextImportTime = m_previousShellHooks.ShowNextImportTime;
  shell.ShowNextExportTime = m_previousShellHooks.ShowNextExportTime;
  shell.ShowNextStockExportTime = m_previousShellHooks.ShowNextStockExportTime;
  shell.showCounts = m_previousShellHooks.showCounts;
  shell.frmConfigList = m_previousShellHooks.frmConfigList;
  shell.closeConfigEditor = m_previousShellHooks.closeConfigEditor;
  shell.closeModalDialogs = m_previousShellHooks.closeModalDialogs;
  uiHooks() = m_previousUiHooks;
  setDialogParent(nullptr);
}

bool ProgramWindows::isWindowLoaded(const QString& name) const {
  const auto is = [&name](const char* window) { return name.compare(QLatin1String(window), Qt::CaseInsensitive) == 0; };
  if (is("frmMDIZAMO") || is("frmZAMO")) return m_main->isLoaded();
  // The about window may not exist, and a hidden one counts as not loaded.
  if (is("frmAbout")) return m_main->aboutWindow() && m_main->aboutWindow()->isVisible();
  // The web interface's hidden window counts as loaded while it listens: a port it could not take
  // leaves it unloaded.
  if (is(http::kWebWindowName)) return http::webInterfaceListening();
  if (is(http::kRequesterWindowName)) return http::oHTTPRequester().bRunning();
  // Calling an empty std::function throws, hence the test first; without an earlier hook an
  // unknown name is not loaded.
  return m_previousUiHooks.isWindowLoaded && m_previousUiHooks.isWindowLoaded(name);
}

}  // namespace zamo::ui
