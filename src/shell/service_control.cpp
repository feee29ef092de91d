/*
 * Installs and removes the systemd unit that runs this program with the configuration file in use,
 * and writes the journal lines for the service's start and end. ServiceInstall and
 * ServiceUninstall call the inner install and uninstall, which pass a unit name and, for an
 * installation, its text to the unit installer and turn the returned outcome into log lines and a
 * box. An Error thrown on the way ends in the outer function as a failure box, so the program goes
 * on. Once the unit is really installed or removed, the main window is asked to close.
 */
#include "shell/service_control.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/log.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/service/journal.h"
#include "platform/service/systemd_unit.h"
#include "platform/service/unit_installer.h"
#include "platform/values/error.h"
#include "shell/program_end.h"

namespace zamo {
namespace {

constexpr int kDefaultRestartDelaySeconds = 60;
const QString kBreak = QStringLiteral("\r\n");

void logServiceLine(const QString& line) { WriteLog(gsLogFile, line); }
void inform(const QString& text) { uiHooks().showMessage(text, MessageKind::Information); }
void fail(const QString& text) { uiHooks().showMessage(text, MessageKind::Critical); }

// An empty result of unitNameOf is taken as a name that is too long and thrown as an Error, so the
// installer is never called with an empty unit name.
QString unitName() {
  const QString name = service::unitNameOf(cfg.ServiceName);
  if (name.isEmpty()) {
    throw Error(errors::kInvalidProcedureCall,
                QStringLiteral("ServiceName ergibt einen Unit-Namen über %1 Zeichen").arg(service::kUnitNameMax));
  }
  return name;
}

// The account that owns the configuration file; empty for root, whose service needs no User=.
QString configurationOwner(const QFileInfo& config) {
  if (config.ownerId() == 0) return QString();
  const QString owner = config.owner();
  // An owner id without an account name still gives a usable user: id 1042 becomes the text
  // "1042".
  return owner.isEmpty() ? QString::number(config.ownerId()) : owner;
}

// Collects what the unit has to say about this process and has unitText write it. An empty text
// means that a value could not be written into a unit, and it is thrown here, before any file is
// touched.
QString unitTextOfThisConfiguration() {
  const QFileInfo config(gsINIFile);
  service::UnitSpec spec;
  spec.displayName = serviceDisplayName();
  spec.program = QCoreApplication::applicationFilePath();
  spec.configFile = config.absoluteFilePath();
  spec.user = configurationOwner(config);
  // systemd does not pass on the environment of the installing process, so these values have to
  // stand in the unit. An unset or empty variable is left out.
  for (const char* name : {"ZAMO_ROOT", "ZAMO_OLSERVER_INI"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) spec.environment.append({QString::fromLatin1(name), value});
  }
  // ZAMO.ERR and the default log folder; the unit keeps it writable.
  spec.writableFolders = {programFolder()};
  // Zero or a negative setting gives the default: 0 becomes 60 seconds, while 15 stays 15.
  spec.restartDelaySeconds = cfg.ServiceRestartWaittime > 0 ? cfg.ServiceRestartWaittime : kDefaultRestartDelaySeconds;
  const QString text = service::unitText(spec);
  if (text.isEmpty()) {
    throw Error(errors::kInvalidProcedureCall,
                QStringLiteral("Steuerzeichen in Programmpfad, Konfigurationsdatei oder ServiceName, oder "
                               "Anführungszeichen oder Backslash im Programmpfad"));
  }
  return text;
}

QString commandLines(const QStringList& commands) { return commands.join(kBreak); }

// The unit name and text are both built before installUnit is entered, so an Error from either
// leaves nothing written. Each outcome returns by itself, and only Installed ends the program.
void install() {
  const QString name = serviceDisplayName();
  const service::InstallResult result = service::installUnit(unitName(), unitTextOfThisConfiguration(), programFolder());
  switch (result.outcome) {
    case service::InstallOutcome::AlreadyInstalled:
      fail(QStringLiteral(
          "Service-Installation fehlgeschlagen, evtl. Service bereits vorhanden oder keine Administrator-Berechtigung"));
      return;
    case service::InstallOutcome::WrittenForRoot:
      logServiceLine(QStringLiteral("Service-Unit geschrieben: ") + result.unitFile);
      // Each command gets a log line of its own, while the box below shows them all in one text.
      for (const QString& command : result.rootCommands)
        logServiceLine(QStringLiteral("Service-Installation als root: ") + command);
      inform(QStringLiteral("Service-Unit wurde geschrieben: ") + result.unitFile + kBreak + QStringLiteral("(Service: ") +
             name + u')' + kBreak + kBreak + QStringLiteral("Zur Installation als root ausführen:") + kBreak +
             commandLines(result.rootCommands));
      return;
    case service::InstallOutcome::Installed:
      logServiceLine(QStringLiteral("Service installiert: ") + result.unitFile);
      inform(QStringLiteral("Service-Installation erfolgreich!") + kBreak + QStringLiteral("(Service: ") + name + u')' +
             kBreak + kBreak + QStringLiteral("Das Programm wird beendet, der Service kann jetzt gestartet werden!"));
      // Asked for only after the box, because a requested end closes the boxes that are still
      // open.
      requestMainWindowClose();
      return;
  }
}

// The unit name is worked out first, so a name that is too long throws before anything is removed.
// Only Removed stops the service and ends the program; the other outcomes leave it running.
void uninstall() {
  const QString name = serviceDisplayName();
  const QString unit = unitName();
  const service::UninstallResult result = service::uninstallUnit(unit, programFolder());
  // Logged ahead of the switch, since this file is reported separately from the outcome and may be
  // gone even when no unit was installed.
  if (!result.removedOwnFile.isEmpty())
    logServiceLine(QStringLiteral("Service-Unit gelöscht: ") + result.removedOwnFile);
  switch (result.outcome) {
    case service::UninstallOutcome::NotInstalled:
      fail(QStringLiteral("Service-Deinstallation fehlgeschlagen, evtl. Service nicht vorhanden"));
      return;
    case service::UninstallOutcome::RootNeeded:
      for (const QString& command : result.rootCommands)
        logServiceLine(QStringLiteral("Service-Deinstallation als root: ") + command);
      inform(QStringLiteral("Service-Deinstallation nur als root möglich") + kBreak + QStringLiteral("(Service: ") + name +
             u')' + kBreak + kBreak + QStringLiteral("Zur Deinstallation als root ausführen:") + kBreak +
             commandLines(result.rootCommands));
      return;
    case service::UninstallOutcome::Removed:
      logServiceLine(QStringLiteral("Service deinstalliert: ") + name);
      inform(QStringLiteral("Service wurde erfolgreich deinstalliert!") + kBreak + QStringLiteral("(Service: ") + name +
             u')' + kBreak + kBreak + QStringLiteral("Das Programm wird beendet!"));
      // Removing a unit does not end a process already started from it, so a running service is
      // stopped separately. Log line and box come before this step.
      if (service::isUnitActive(unit)) service::stopUnit(unit);
      requestMainWindowClose();
      return;
  }
}

// For ServiceName "Shop" and error number 5, the text begins "FEHLER: Service-Installation
// (ZAMO-Shop), Status:5, " and ends with the description.
QString failureBox(const char* what, const Error& e) {
  return QStringLiteral("FEHLER: ") + QString::fromUtf8(what) + QStringLiteral(" (") + serviceDisplayName() +
         QStringLiteral("), Status:") + QString::number(e.number()) + QStringLiteral(", ") + e.description();
}

}  // namespace

QString serviceDisplayName() { return QStringLiteral("ZAMO-") + cfg.ServiceName; }

void ServiceInstall() {
  try {
    install();
  } catch (const Error& e) {
    fail(failureBox("Service-Installation", e));
  }
}

void ServiceUninstall() {
  // Checked before the unit is touched, because a removal goes on to stop the service and end the
  // program.
  if (gbJobRunning) return;
  try {
    uninstall();
  } catch (const Error& e) {
    fail(failureBox("Service-Deinstallation", e));
  }
}

void journalServiceStart() {
  service::writeJournal(service::JournalPriority::Info,
                        serviceDisplayName() + QStringLiteral(": Dienst gestartet, Konfiguration: ") + gsINIFile);
}

// Writes one line per call: a case with its own text returns, and the others break to the plain
// information line at the end. RanWithErrors is among these, so errors within the runs do not make
// the service's end an error.
void journalServiceEnd(ExitStatus status) {
  const QString name = serviceDisplayName();
  switch (status) {
    case ExitStatus::RestartService:
      // arg applies to the literal alone, so a "%1" inside ServiceName is left as it is.
      service::writeJournal(service::JournalPriority::Notice,
                            name + QStringLiteral(": Dienst beendet für den Neustart (Exit-Status %1)")
                                       .arg(static_cast<int>(status)));
      return;
    case ExitStatus::DidNotRun:
      // A stop that arrived before the runs began ends the start too; that is no failure.
      if (mainWindowCloseRequested()) break;
      service::writeJournal(service::JournalPriority::Error,
                            name + QStringLiteral(": Dienst beendet, Start fehlgeschlagen (siehe ") + gsErrorFile +
                                QStringLiteral(")"));
      return;
    case ExitStatus::Ran:
    case ExitStatus::RanWithErrors:
      break;
  }
  service::writeJournal(service::JournalPriority::Info, name + QStringLiteral(": Dienst beendet"));
}

}  // namespace zamo
