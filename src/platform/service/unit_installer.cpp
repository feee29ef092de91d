/*
 * Installs, removes, queries and stops systemd units by writing unit files and running systemctl.
 * Everything that depends on the machine goes through the one shared ServiceManager: the unit
 * folder, the privilege flag and the function that runs commands. Its flag picks the path: with
 * privilege the steps are carried out here, without it they are returned as shell text for root.
 * Failures travel as Error from runChecked, writeUnitFile and removeFile.
 */
#include "platform/service/unit_installer.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include "platform/service/systemd_unit.h"
#include "platform/values/error.h"

namespace zamo::service {
namespace {

constexpr int kStartMs = 10000;
constexpr int kFinishMs = 60000;

// Needs at least one word, the program. Exit code -1 stands for no start, no end in time or death
// by a signal; a command that ends normally gives its own code. Both output channels are merged,
// so error messages land in the output.
CommandResult runProcess(const QStringList& command) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(command.first(), command.mid(1));
  if (!process.waitForStarted(kStartMs)) return {-1, process.errorString()};
  if (!process.waitForFinished(kFinishMs)) {
    process.kill();
    // Lets the killed child be collected before the QProcess object goes away.
    process.waitForFinished();
    return {-1, QStringLiteral("keine Antwort nach %1 Sekunden").arg(kFinishMs / 1000)};
  }
  const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
  if (process.exitStatus() != QProcess::NormalExit) return {-1, output.isEmpty() ? process.errorString() : output};
  return {process.exitCode(), output};
}

ServiceManager defaults() {
  return ServiceManager{QStringLiteral("/etc/systemd/system"), ::geteuid() == 0, runProcess};
}

void runChecked(const QStringList& command) {
  const CommandResult result = serviceManager().run(command);
  if (result.exitCode == 0) return;
  const QString reason = result.output.isEmpty() ? QStringLiteral("Exit-Status %1").arg(result.exitCode) : result.output;
  // The exit status is negated for the error code: 5 becomes -5, while the -1 of a command that
  // did not run to its end stays -1.
  throw Error(result.exitCode > 0 ? -result.exitCode : -1, shellCommandText(command) + QStringLiteral(": ") + reason);
}

QStringList systemctl(const QStringList& arguments) { return QStringList{QStringLiteral("systemctl")} + arguments; }

void writeUnitFile(const QString& path, const QString& text) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and commit renames it over the target, so a failed write
  // leaves an older file intact. The permissions are set afterwards on the final name, which makes
  // them 0644 whatever the umask is.
  const bool written = file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
  if (!written ||
      !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)) {
    throw Error(errors::kPathFileAccess, QStringLiteral("Datei '") + path +
                                             QStringLiteral("' kann nicht geschrieben werden: ") + file.errorString());
  }
}

void removeFile(const QString& path) {
  QFile file(path);
  if (!file.remove()) {
    throw Error(errors::kPathFileAccess, QStringLiteral("Datei '") + path +
                                             QStringLiteral("' kann nicht gelöscht werden: ") + file.errorString());
  }
}

QString installedPath(const QString& unitName) { return QDir(serviceManager().unitFolder).filePath(unitName); }

}  // namespace

// Returns a reference to the one instance, made on first use, so a change made through it holds
// for all later calls until resetServiceManager.
ServiceManager& serviceManager() {
  static ServiceManager manager = defaults();
  return manager;
}

void resetServiceManager() { serviceManager() = defaults(); }

InstallResult installUnit(const QString& unitName, const QString& text, const QString& ownFolder) {
  const QString target = installedPath(unitName);
  // An existing unit is left alone even when its text differs; replacing it takes an uninstall
  // first.
  if (QFileInfo::exists(target)) return {InstallOutcome::AlreadyInstalled, target, {}};

  if (!serviceManager().privileged) {
    const QString own = QDir(ownFolder).filePath(unitName);
    writeUnitFile(own, text);
    return {InstallOutcome::WrittenForRoot,
            own,
            {shellCommandText({QStringLiteral("install"), QStringLiteral("-m"), QStringLiteral("0644"), own, target}),
             shellCommandText(systemctl({QStringLiteral("daemon-reload")})),
             shellCommandText(systemctl({QStringLiteral("enable"), unitName}))}};
  }

  writeUnitFile(target, text);
  try {
    runChecked(systemctl({QStringLiteral("daemon-reload")}));
    runChecked(systemctl({QStringLiteral("enable"), unitName}));
  } catch (const Error&) {
    // Nothing half-installed stays behind: without its file the unit is gone at the next reload.
    QFile::remove(target);
    // Run without a check, so a second failure does not take the place of the error that is
    // rethrown.
    serviceManager().run(systemctl({QStringLiteral("daemon-reload")}));
    throw;
  }
  return {InstallOutcome::Installed, target, {}};
}

UninstallResult uninstallUnit(const QString& unitName, const QString& ownFolder) {
  const QString target = installedPath(unitName);
  UninstallResult result;
  if (!serviceManager().privileged) {
    const QString own = QDir(ownFolder).filePath(unitName);
    // The own file is removed whether or not the unit is installed, so removedOwnFile can be set
    // together with either outcome of this branch.
    if (QFileInfo::exists(own)) {
      removeFile(own);
      result.removedOwnFile = own;
    }
    if (!QFileInfo::exists(target)) return result;
    result.outcome = UninstallOutcome::RootNeeded;
    // With --now these commands also stop the service, unlike the privileged path below, which
    // only disables it.
    result.rootCommands = {shellCommandText(systemctl({QStringLiteral("disable"), QStringLiteral("--now"), unitName})),
                           shellCommandText({QStringLiteral("rm"), target}),
                           shellCommandText(systemctl({QStringLiteral("daemon-reload")}))};
    return result;
  }

  if (!QFileInfo::exists(target)) return result;
  // When disabling fails, the exception leaves before the file is touched and the unit stays
  // installed.
  runChecked(systemctl({QStringLiteral("disable"), unitName}));
  removeFile(target);
  runChecked(systemctl({QStringLiteral("daemon-reload")}));
  result.outcome = UninstallOutcome::Removed;
  return result;
}

bool isUnitActive(const QString& unitName) {
  return serviceManager().run(systemctl({QStringLiteral("is-active"), QStringLiteral("--quiet"), unitName})).exitCode == 0;
}

// With --no-block systemctl only queues the stop, so the one-minute limit of runProcess does not
// have to cover a long shutdown.
void stopUnit(const QString& unitName) { runChecked(systemctl({QStringLiteral("stop"), QStringLiteral("--no-block"), unitName})); }

}  // namespace zamo::service
