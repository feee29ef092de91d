#include "shell/start_procedure.h"

#include <cstdio>
#include <exception>

#include "erp/erp_hooks.h"
#include "erp/ol_login.h"
#include "foundation/configuration.h"
#include "foundation/convert_helper.h"
#include "foundation/error_file.h"
#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/log_configuration.h"
#include "foundation/process_utils.h"
#include "foundation/run_guard.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/settings_registry.h"
#include "foundation/ui_hooks.h"
#include "platform/values/error.h"
#include "shell/export_run.h"
#include "shell/import_sequence.h"
#include "shell/program_end.h"
#include "shell/scheduler_loop.h"
#include "shell/service_control.h"
#include "shell/service_restart.h"
#include "shell/shell_hooks.h"
#include "transfer/database_update_scripts.h"
#include "transfer/mail.h"

namespace zamo {
namespace {

constexpr double kServiceLoginRetrySeconds = 60;
constexpr int kConfigWaitPauseMs = 1;

void trace(const QString& line) { WriteLogExtended(gsLogFile, line); }
void logStartLine(const QString& line) { WriteLog(gsLogFile, line); }

bool logIn() { return gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, true); }

// Whether a stop arrived; lets pending events run first, so that a signal already waiting counts.
bool stopRequested() {
  DoEvents();
  return mainWindowCloseRequested();
}

// Why a start ended without a run, for the error file: the stop, or the failed login with the
// last error line it logged (its reason: a missing database file, a refused password, ...) and,
// for a database the ERP does not know, the catalogue file that lacks it or is missing.
QString stopReason() {
  return QStringLiteral("Start abgebrochen: Programmende angefordert, bevor ein Lauf begann");
}

QString loginReason(std::uint64_t errorLinesBefore) {
  QString reason = QStringLiteral("Start abgebrochen: ERP-Anmeldung fehlgeschlagen (Datenbank '") + cfg.OLDB +
                   QStringLiteral("', Mandant ") + QString::number(cfg.OLMandant) + u')';
  if (errorLinesLogged() > errorLinesBefore) {
    QString line = lastErrorLine();
    for (const QLatin1String marker : {QLatin1String("FEHLER: "), QLatin1String("ERROR: ")}) {
      if (line.startsWith(marker)) line.remove(0, marker.size());
    }
    reason += QStringLiteral(": ") + line;
  }
  const QString where = databaseNotFoundWhere(cfg.OLDB);
  if (!where.isEmpty()) reason += QStringLiteral(" (") + where + u')';
  return reason;
}

// The reason of a start that ends without a run. Interactively the person chose that end (No to
// a question) or asked for it: no box tells of the error file.
void writeStartError(const QString& reason) { WriteErrorFile(gsErrorFile, reason, -1, false); }

// A section the program does not know is most often a misspelt one, whose keys then silently
// take their defaults (an export that never runs).
void warnOfUnknownSections() {
  for (const QString& section : unknownSections(gsINIFile, cfg)) logStartLine(unknownSectionWarning(section));
}

// The ERP login restarts the service after its last failed attempt in service mode.
void connectErpHooks() { erpHooks().serviceRestart = [] { ServiceRestart(); }; }

class StartProcedure {
 public:
  ExitStatus run(const QStringList& arguments);

 private:
  ExitStatus start(const QStringList& arguments);
  bool logInAtStart();
  bool logInInteractively(bool loggedIn);
  ExitStatus runOnce();
  ExitStatus schedulerLoop();
  ExitStatus unexpectedError(int number, const QString& description);
  // Ends a start that did not run after its windows were shown: writes the reason to the error
  // file (and so to standard error), then closes and unregisters.
  ExitStatus didNotRun(const QString& reason);
  // Closes the main window and, once the run guard accepted this instance, unregisters it.
  void closeAndUnregister();

  bool m_registered = false;
  // Log lines lost before this start are not this run's.
  std::uint64_t m_logLinesLostBefore = logLinesLost();
};

ExitStatus StartProcedure::run(const QStringList& arguments) {
  ExitStatus status = ExitStatus::DidNotRun;
  try {
    status = start(arguments);
  } catch (const Error& e) {
    status = unexpectedError(e.number(), e.description());
  } catch (const std::exception& e) {
    status =
        unexpectedError(errors::kInternalError, QStringLiteral("Interner Fehler: ") + QString::fromLocal8Bit(e.what()));
  }
  if (!gbServiceMode) return status;
  // Whatever ended the program after a restart was asked for, the service is to run again.
  if (serviceRestartRequested()) status = ExitStatus::RestartService;
  journalServiceEnd(status);
  return status;
}

ExitStatus StartProcedure::start(const QStringList& arguments) {
  gbProgramRunning = false;
  gbJobRunning = false;
  gbStopRequested = false;
  gbAbortOnClose = false;
  gbServiceMode = false;
  gbConfigOpen = false;
  resetServiceRestart();
  connectErpHooks();

  // The loader has written why to the error file.
  if (!gbInitConfiguration(arguments)) return ExitStatus::DidNotRun;
  gsLogFile = gsLogFileName();
  if (!gbRegisterRunning()) {
    writeStartError(QStringLiteral("Start abgebrochen: ZAMO-Konfiguration läuft bereits (doppelter Start): ") + gsINIFile);
    return ExitStatus::DidNotRun;
  }
  m_registered = true;

  ShellHooks& hooks = shellHooks();
  hooks.showMainWindow();
  hooks.showLogWindow();
  ClearLogList();
  if (cfg.ExtendedLogging) {
    logStartLine(QStringLiteral("Extended-Logging Enabled to File: ") + extendedLogFileName(gsLogFile));
  }
  if (gbIsFormLoaded(QStringLiteral("frmHTTPService"))) {
    logStartLine(QStringLiteral("ZAMO HTTP-Service gestartet, warte auf HTTP-Anfragen an Port:") +
                 QString::number(cfg.HTTPWebservicePort));
  }
  LogConfiguration();
  warnOfUnknownSections();
  if (gbServiceMode) journalServiceStart();
  if (cfg.PermanentLogin)
    logStartLine(QStringLiteral("Permananter-Login - Office Line Lizenz wird permanent verwendet"));

  const std::uint64_t errorLinesBeforeLogin = errorLinesLogged();
  if (!logInAtStart()) {
    if (mainWindowCloseRequested()) return didNotRun(stopReason());
    return didNotRun(loginReason(errorLinesBeforeLogin));
  }

  const DatabaseUpdateResult scripts = runDatabaseUpdateScripts();
  if (!scripts.ok()) {
    WriteErrorFile(gsErrorFile, scripts.message, kDatabaseUpdateErrorCode);
    gbOLLogout(true, true);
    closeAndUnregister();
    return ExitStatus::DidNotRun;
  }

  trace(QStringLiteral("Screeninfo"));
  hooks.ShowConfiguration();
  if (stopRequested()) {
    gbOLLogout(true, true);
    return didNotRun(stopReason());
  }
  trace(QStringLiteral("RunOnce prüfen"));
  return gbRunOnce && !gbServiceMode ? runOnce() : schedulerLoop();
}

// The forced login of the start. False when the program must end: a stop arrived, or no login
// came about and nobody chose to try again. Without a login the session is logged out already.
bool StartProcedure::logInAtStart() {
  bool loggedIn = logIn();
  if (!gbServiceMode) return logInInteractively(loggedIn);
  while (!loggedIn) {
    if (stopRequested()) return false;
    gbOLLogout(true, true);
    logStartLine(QStringLiteral("Warnung: ZAMO-Dienst 'ZAMO-") + cfg.ServiceName +
                 QStringLiteral("' Login gescheitert, nächster Versuch in 1 min. "));
    WaitSeconds(kServiceLoginRetrySeconds, true);
    if (stopRequested()) return false;
    gbReadConfiguration();
    loggedIn = logIn();
  }
  if (!stopRequested()) return true;
  gbOLLogout(true, true);
  return false;
}

bool StartProcedure::logInInteractively(bool loggedIn) {
  trace(QStringLiteral("Sage-Login prüfen"));
  while (!loggedIn) {
    gbOLLogout(true, true);
    if (stopRequested()) return false;
    // No starts nothing; it is the answer where no person can answer (run-once, no display).
    if (!uiHooks().askYesNo(QStringLiteral("Konfiguration starten?\r\n(Nein beendet das Programm)"), false)) {
      return false;
    }
    shellHooks().frmConfigList();
    while (gbConfigOpen) {
      uiHooks().showClock();
      oConvertHelper.pause(kConfigWaitPauseMs);
      DoEvents();
      closeConfigEditorWhenStopping();
    }
    if (stopRequested()) return false;
    loggedIn = logIn() && logIn();
  }
  if (!stopRequested()) return true;
  gbOLLogout(true, true);
  return false;
}

ExitStatus StartProcedure::runOnce() {
  logStartLine(QStringLiteral(
      "Option RunOnce wurde gesetzt - konfigurierte Optionen werden einmal ausgeführt und das Programm dann beendet"));
  // The login of the start stays open: the runs' own logins and logouts only log a dash line.
  cfg.PermanentLogin = true;
  // A stop ends the sequence between two runs; the run in hand has finished its file.
  if (!stopRequested()) runImportSequence();
  if (!stopRequested()) gbExport(false);
  if (!stopRequested()) gbExport(true);
  SendLogEMail(gsLogFile);
  gbOLLogout(true, true);
  closeAndUnregister();
  // Without its log nothing records what the run did: a scheduler must not count it a success.
  const std::uint64_t lost = logLinesLost() - m_logLinesLostBefore;
  if (lost > 0) {
    reportOnStandardError(QStringLiteral("/runonce ohne Log: %1 Log-Zeilen konnten nicht in '%2' geschrieben werden, "
                                         "Exit-Status 1")
                              .arg(lost)
                              .arg(gsLogFile));
    return ExitStatus::RanWithErrors;
  }
  return gnErrorCount > 0 ? ExitStatus::RanWithErrors : ExitStatus::Ran;
}

ExitStatus StartProcedure::schedulerLoop() {
  SchedulerLoopState state = prepareSchedulerLoop();
  runSchedulerLoop(state);
  gbOLLogout(true, true);
  trace(QStringLiteral("Programm beenden"));
  closeAndUnregister();
  return ExitStatus::Ran;
}

ExitStatus StartProcedure::unexpectedError(int number, const QString& description) {
  const QString reason = QString::number(number) + u'-' + description;
  // Each step on its own: the instance must be unregistered whatever else fails here.
  try {
    if (!gbServiceMode) uiHooks().showMessage(QStringLiteral("Programm-Fehler:") + reason, MessageKind::Critical);
  } catch (...) {
  }
  try {
    WriteErrorFile(gsErrorFile, QStringLiteral("Programmfehler:") + reason, -1);
    trace(QStringLiteral("Programm beenden"));
  } catch (...) {
  }
  closeAndUnregister();
  return ExitStatus::DidNotRun;
}

ExitStatus StartProcedure::didNotRun(const QString& reason) {
  // A service that asked for its restart (after the login's last failure) ends with the restart
  // status, not as a start that did not run; the login wrote its own lines.
  if (!serviceRestartRequested()) writeStartError(reason);
  closeAndUnregister();
  return ExitStatus::DidNotRun;
}

void StartProcedure::closeAndUnregister() {
  try {
    shellHooks().closeMainWindow();
  } catch (...) {
    // The window is gone with the process; the run guard must still hear of the end.
  }
  if (!m_registered) return;
  m_registered = false;
  try {
    gbUnregisterRunning();
  } catch (...) {
  }
}

}  // namespace

ExitStatus Main(const QStringList& arguments) {
  // Taken for a path, "--help" would only lead to the error "INI-Datei '--help' nicht gefunden!".
  if (arguments.size() == 1 && (arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h"))) {
    const QByteArray usage = usageText().toLocal8Bit();
    std::fwrite(usage.constData(), 1, static_cast<std::size_t>(usage.size()), stdout);
    std::fflush(stdout);
    return ExitStatus::Ran;
  }
  return StartProcedure().run(arguments);
}

QString usageText() {
  return QStringLiteral(
      "Aufruf: zamo [INI-Datei] [/runonce | /Service]\n"
      "\n"
      "  INI-Datei  die Konfigurationsdatei; ohne Angabe ZAMO.INI im Programmverzeichnis (dem\n"
      "             Ordner des Programms oder dem Ordner der Umgebungsvariablen ZAMO_ROOT)\n"
      "  /runonce   einmal importieren und exportieren, dann beenden\n"
      "  /Service   als Dienst laufen (ohne Rückfragen)\n"
      "  --help     diese Hilfe\n"
      "\n"
      "Exit-Status: 0 gelaufen, ohne Fehlerzeilen; 1 gelaufen, mit Fehlerzeilen oder ohne Log\n"
      "(nur /runonce); 2 nicht gelaufen: der Grund steht in ZAMO.ERR im Programmverzeichnis und\n"
      "auf der Standardfehlerausgabe; 75 (nur /Service) beendet für den Neustart, den die\n"
      "systemd-Unit des Dienstes ausführt.\n");
}

}  // namespace zamo
