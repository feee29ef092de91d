/*
 * Builds the text of a systemd unit, its file name and shell-ready command lines from plain
 * strings. unitText first rejects values that no unit line can hold, then escapes each remaining
 * value by the rules of the setting it goes into, adds the confinement from hardeningLines and
 * joins the lines. An empty string is how unitText and unitNameOf report a refusal, so callers
 * must test for it. No state is kept between calls.
 */
#include "platform/service/systemd_unit.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <string_view>

namespace zamo::service {
namespace {

bool isAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A line feed inside a value would end its line and let the rest be read as a setting of its own.
// Tabs are refused too, since the test covers everything below 0x20.
bool hasControlCharacter(const QString& value) {
  for (const QChar c : value) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  }
  return false;
}

// systemd refuses an executable path with a quote or a backslash, however it is quoted.
bool isExecutablePathSystemdTakes(const QString& path) {
  return !path.contains(u'"') && !path.contains(u'\'') && !path.contains(u'\\');
}

// "%" starts a specifier in every unit value; "%%" is a plain "%".
QString withoutSpecifiers(QString value) { return value.replace(u'%', QStringLiteral("%%")); }

// A value in double quotes, where systemd reads C escapes: a backslash or quote needs a backslash.
QString quoted(const QString& value) {
  // Backslashes are doubled before quotes are escaped. The other way round, the backslash added
  // for a quote would itself be doubled and the quote would end the word: a"b must become a\"b,
  // not a\\"b.
  QString inner = withoutSpecifiers(value);
  inner.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
  return u'"' + inner + u'"';
}

// An argument of ExecStart=, where "$NAME" would also be replaced by a variable; "$$" is a plain
// "$". The executable's path is not expanded so and keeps its "$" as it is.
QString argumentWord(const QString& value) {
  QString word = quoted(value);
  // Quoting adds no "$", so doubling afterwards touches only those of the value: /srv/a$b 5%.ini
  // becomes "/srv/a$$b 5%%.ini".
  word.replace(u'$', QStringLiteral("$$"));
  return word;
}

// The confinement of the service (see unitText). The program needs the network (shop, FTP, mail,
// its HTTP servers), runs Qt offscreen and starts the configuration's commands; none of the
// settings below takes anything of that away.
QStringList hardeningLines(const UnitSpec& spec) {
  // The configuration file's folder comes first. Further folders are cleaned before the
  // comparison, so /opt/zamo/ and /opt/zamo give one entry.
  QStringList writable{QFileInfo(spec.configFile).absolutePath()};
  for (const QString& folder : spec.writableFolders) {
    const QString clean = QDir::cleanPath(folder);
    if (!writable.contains(clean)) writable << clean;
  }
  QStringList paths;
  // The "-" goes inside the quotes, because systemd removes the quotes before it looks for the
  // prefix.
  for (const QString& folder : writable) paths << quoted(u'-' + folder);
  QStringList lines{
      QStringLiteral("# Files the service creates (logs, exports, ZAMO.ERR) are readable by its account only."),
      QStringLiteral("UMask=0077"),
      QStringLiteral("NoNewPrivileges=yes"),
      QStringLiteral("PrivateTmp=yes"),
      QStringLiteral("PrivateDevices=yes"),
      QStringLiteral("PrivateMounts=yes"),
      QStringLiteral("# /usr, /boot and /etc are read-only, except the folders named here."),
      QStringLiteral("ProtectSystem=full"),
      QStringLiteral("ReadWritePaths=") + paths.join(u' '),
      QStringLiteral("ProtectKernelTunables=yes"),
      QStringLiteral("ProtectKernelModules=yes"),
      QStringLiteral("ProtectKernelLogs=yes"),
      QStringLiteral("ProtectControlGroups=yes"),
      QStringLiteral("ProtectClock=yes"),
      QStringLiteral("ProtectHostname=yes"),
      QStringLiteral("ProtectProc=invisible"),
      QStringLiteral("ProcSubset=pid"),
      QStringLiteral("RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK"),
      QStringLiteral("RestrictNamespaces=yes"),
      QStringLiteral("RestrictRealtime=yes"),
      QStringLiteral("RestrictSUIDSGID=yes"),
      QStringLiteral("LockPersonality=yes"),
      QStringLiteral("MemoryDenyWriteExecute=yes"),
      QStringLiteral("RemoveIPC=yes"),
      QStringLiteral("SystemCallArchitectures=native"),
      QStringLiteral("SystemCallFilter=@system-service"),
      QStringLiteral("SystemCallErrorNumber=EPERM"),
  };
  // An empty value clears the whole bounding set. Without User= the line is left out, and a root
  // service keeps what the other settings leave it.
  if (!spec.user.isEmpty()) lines << QStringLiteral("CapabilityBoundingSet=");
  return lines;
}

}  // namespace

// Works on UTF-8 bytes, not characters, so one letter can give several escapes. A "-" in the text
// is escaped as well, which keeps it apart from a "/": a/b becomes a-b, while a-b becomes a\x2db.
QString escapeUnitNamePart(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  QString escaped;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '/') {
      escaped += u'-';
    } else if (isAsciiAlphanumeric(c) || c == ':' || c == '_' || (c == '.' && i > 0)) {
      escaped += QLatin1Char(c);
    } else {
      // The cast keeps a byte such as 0xc3 from counting as negative where char is signed; the
      // width of 2 pads 0x09 to \x09.
      escaped += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
  }
  return escaped;
}

QString unitNameOf(const QString& serviceName) {
  const QString name = QStringLiteral("ZAMO-") + escapeUnitNamePart(serviceName) + QStringLiteral(".service");
  // The escaped text is pure ASCII, so size() equals the length in bytes. Prefix and suffix take
  // 13 of the 255, which leaves 242 for the escaped name, where a blank already costs four.
  return name.size() > kUnitNameMax ? QString() : name;
}

QString unitText(const UnitSpec& spec) {
  // Every string of the spec that reaches the text must be in this list, environment names
  // included; a new string field has to be added here too.
  QStringList values{spec.displayName, spec.program, spec.configFile, spec.user};
  for (const auto& [name, value] : spec.environment) values << name << value;
  values << spec.writableFolders;
  for (const QString& value : values) {
    if (hasControlCharacter(value)) return QString();
  }
  if (!isExecutablePathSystemdTakes(spec.program)) return QString();

  QStringList lines{
      QStringLiteral("# The service of the configuration file ") + spec.configFile,
      QStringLiteral("[Unit]"),
      QStringLiteral("Description=") + withoutSpecifiers(spec.displayName),
      QStringLiteral("Wants=network-online.target"),
      QStringLiteral("After=network-online.target"),
      QString(),
      QStringLiteral("[Service]"),
      QStringLiteral("Type=exec"),
      QStringLiteral("ExecStart=") + quoted(spec.program) + u' ' + argumentWord(spec.configFile) +
          QStringLiteral(" /Service"),
  };
  if (!spec.user.isEmpty()) lines << QStringLiteral("User=") + withoutSpecifiers(spec.user);
  // The quotes enclose name and value together, so a value with blanks stays one assignment
  // instead of being split into several.
  for (const auto& [name, value] : spec.environment) {
    lines << QStringLiteral("Environment=") + quoted(name + u'=' + value);
  }
  lines << hardeningLines(spec)
        << QStringLiteral("# A stop reaches the program only; a run in progress finishes its file first.")
        << QStringLiteral("KillMode=mixed") << QStringLiteral("TimeoutStopSec=15min")
        << QStringLiteral("# Exit status %1: the program asked for its restart.").arg(kRestartExitStatus)
        << QStringLiteral("Restart=on-abnormal")
        << QStringLiteral("RestartForceExitStatus=%1").arg(kRestartExitStatus)
        << QStringLiteral("RestartSec=%1").arg(spec.restartDelaySeconds) << QString() << QStringLiteral("[Install]")
        << QStringLiteral("WantedBy=multi-user.target");
  return lines.join(u'\n') + u'\n';
}

QString shellCommandText(const QStringList& words) {
  QStringList shown;
  for (const QString& word : words) {
    // An empty word has to be shown as '' or it would vanish from the command.
    bool plain = !word.isEmpty();
    for (const QChar c : word) {
      const char latin = c.toLatin1();
      // The range test comes first because toLatin1 has no faithful result for characters outside
      // Latin-1.
      if (c.unicode() > 0x7f || !(isAsciiAlphanumeric(latin) || std::string_view("_./=:@+-").find(latin) != std::string_view::npos)) {
        plain = false;
        break;
      }
    }
    // A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds
    // \' and opens it again: it's becomes 'it'\''s'.
    shown << (plain ? word : u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'');
  }
  return shown.join(u' ');
}

}  // namespace zamo::service
