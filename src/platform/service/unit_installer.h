#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zamo::service {

// Installing and removing a service unit of systemd.
//
// The unit folder of the machine (/etc/systemd/system) holds the installed units. Only root may
// write there and run systemctl for them; another user gets the unit written into a folder of
// the program's own and the commands that root runs to install or remove it. Commands run with an
// argument list, never through a shell, so no name or path becomes command text.
//
// Errors raise zamo::Error: 75 with the file for a unit file that cannot be written or removed,
// the negative exit status (-1 when it did not start or end) and the command's own message for a
// failing systemctl.

// The result of one command.
struct CommandResult {
  int exitCode = 0;  // -1 when the command did not start or did not end
  QString output;    // standard output and error, trimmed
};

// What the installation touches of the machine; tests put a folder of theirs and a recorder in.
struct ServiceManager {
  QString unitFolder;       // default /etc/systemd/system
  bool privileged = false;  // default: whether the process runs as root
  // Runs a command (program, then its arguments) and waits up to a minute for its end. Default: the
  // program through QProcess.
  std::function<CommandResult(const QStringList& command)> run;
};

// The installed manager; every member is set.
ServiceManager& serviceManager();

// Puts the defaults back.
void resetServiceManager();

enum class InstallOutcome {
  Installed,         // written into the unit folder and enabled (not started)
  WrittenForRoot,    // not privileged: written into the own folder; rootCommands install it
  AlreadyInstalled,  // the unit folder has a unit of that name: nothing written
};

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::AlreadyInstalled;
  QString unitFile;          // the file written, or the one already installed
  QStringList rootCommands;  // WrittenForRoot: one command per entry, as shell text
};

// Installs the unit `unitName` with `text`. Privileged: writes it into the unit folder (mode
// 0644), reloads systemd and enables the unit; when a command fails, the file is removed again and
// the error raised. Not privileged: writes it into `ownFolder`, replacing an older one there.
InstallResult installUnit(const QString& unitName, const QString& text, const QString& ownFolder);

enum class UninstallOutcome {
  Removed,       // disabled and removed from the unit folder
  RootNeeded,    // not privileged and installed: rootCommands remove it
  NotInstalled,  // the unit folder has no unit of that name
};

struct UninstallResult {
  UninstallOutcome outcome = UninstallOutcome::NotInstalled;
  QStringList rootCommands;
  QString removedOwnFile;  // a unit file left in ownFolder by an unprivileged installation, now gone
};

// Removes the unit `unitName`. Privileged: disables it, removes its file and reloads systemd; a
// running service keeps running until stopUnit. Not privileged: removes a unit file of that name
// from `ownFolder` and, when the unit is installed, gives the commands that remove it.
UninstallResult uninstallUnit(const QString& unitName, const QString& ownFolder);

// Whether systemd reports the unit as active; false where it cannot be asked.
bool isUnitActive(const QString& unitName);

// Asks systemd to stop the unit and returns at once; the stop itself may take the unit's stop
// timeout.
void stopUnit(const QString& unitName);

}  // namespace zamo::service
