#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace zamo::service {

// The systemd unit of a service: its name and its text. Pure text work, no files.

// The exit status with which the program asks the service manager to start it again (a clean
// end first, then a fresh process). The unit names it in RestartForceExitStatus=.
inline constexpr int kRestartExitStatus = 75;

// The longest unit name systemd accepts, ".service" included.
inline constexpr int kUnitNameMax = 255;

// `text` escaped as systemd escapes a string for a unit name: ASCII letters, digits, ":", "_" and
// "." stay (a "." only after the first character), "/" becomes "-", every other byte of the UTF-8
// form becomes "\x" and two lower-case hex digits ("Süd 1" -> "S\xc3\xbcd\x201").
QString escapeUnitNamePart(const QString& text);

// "ZAMO-" + the escaped service name + ".service"; "ZAMO-.service" for an empty name. Empty when
// the result would be longer than kUnitNameMax.
QString unitNameOf(const QString& serviceName);

// What the unit of one configuration holds.
struct UnitSpec {
  QString displayName;  // "ZAMO-" + ServiceName, the unit's description
  QString program;      // absolute path of the program
  QString configFile;   // absolute path of the configuration file
  QString user;         // the account the service runs as; empty: no User= line (root)
  // Environment the service gets, name and value (ZAMO_ROOT, for example).
  QList<std::pair<QString, QString>> environment;
  // Absolute folders the service writes to besides the configuration file's own (the program's
  // folder, for example); each stays writable where the unit makes the system read-only.
  QStringList writableFolders;
  int restartDelaySeconds = 60;  // between the end and the new start of a restart
};

// The unit file's text: ExecStart= runs the program with the configuration file and "/Service";
// a stop (SIGTERM to the program only, KillMode=mixed) may take TimeoutStopSec= so that a run
// finishes its file; kRestartExitStatus restarts the service after restartDelaySeconds, a crash
// (a signal) restarts it too, any other end leaves it stopped. Values are quoted for systemd
// (blanks, quotes, backslashes, "%" and "$" keep their meaning as text). Empty when a value holds
// a control character, which no unit line can carry, or when the program's path holds a quote or
// a backslash, which systemd refuses in an executable's path.
//
// The service is confined as far as the program allows without knowing which folders its
// configuration names (they change with the configuration, the unit does not): files it creates
// are its owner's only (UMask=0077), it gains no privileges, has a private /tmp and no devices,
// cannot touch kernel settings, mounts, the clock or the host name, sees no other processes,
// cannot map memory writable and executable at once, speaks only IP, local and netlink sockets
// and makes only the system calls of ordinary services (others fail with EPERM). /usr, /boot and
// /etc are read-only (ProtectSystem=full) except the configuration file's folder (the program
// rewrites the file and keeps its lock files beside it) and writableFolders, each named with "-"
// so that a missing one does not stop the start; every other folder stays writable as before.
// A service with User= also gets no capabilities.
QString unitText(const UnitSpec& spec);

// The words of a command as a person types them into a shell: each word that holds more than
// letters, digits and "_./=:@+-" in single quotes. For log lines that tell an administrator what to
// run; the program itself never runs a command through a shell.
QString shellCommandText(const QStringList& words);

}  // namespace zamo::service
