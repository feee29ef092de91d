/*
 * Runs the FTP server script for a test and lets the test act on both sides of it. start() turns
 * the wanted faults into command line options, so they are fixed for the run, while kills can be
 * armed and disarmed later through a plan file. The file helpers work directly on the served
 * folder and send no FTP command. commands() and kills() read the same record file and divide its
 * lines by whether they hold a "kill" entry.
 */
#include "support/ftp_peer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zamo::test {

bool FtpPeer::start(const FtpFaults& faults) {
  if (!m_root.isValid() || !m_dir.isValid()) {
    m_error = QStringLiteral("no temporary folder for the FTP peer");
    return false;
  }
  const QString password = QString::fromLatin1(kPassword);
  QStringList arguments = {QStringLiteral("--record"), m_dir.filePath(QStringLiteral("commands.jsonl")),
                           QStringLiteral("--root"), m_root.path(), QStringLiteral("--kill-plan"),
                           m_dir.filePath(QStringLiteral("kill-plan.json"))};
  // Each restricted user has the letters of kFull less those it must lack: kNoDelete misses "d",
  // kNoRename misses "f".
  const QList<QPair<const char*, const char*>> users = {
      {kFull, "elradfmwMT"}, {kReadOnly, "elr"}, {kNoDelete, "elrafmwMT"}, {kNoRename, "elradmwMT"}};
  for (const auto& [name, rights] : users) {
    arguments << QStringLiteral("--user") << QString::fromLatin1(name) << password << QString::fromLatin1(rights);
  }
  for (const auto& [name, count] : faults.failUploads) {
    arguments << QStringLiteral("--fail-upload") << name << QString::number(count);
  }
  for (const QString& name : faults.failDeletes) arguments << QStringLiteral("--fail-delete") << name;
  for (const QString& name : faults.breakDownloads) arguments << QStringLiteral("--break-download") << name;
  for (const auto& [name, bytes] : faults.cutUploads) {
    arguments << QStringLiteral("--cut-upload") << name << QString::number(bytes);
  }
  if (faults.noMlsd) arguments << QStringLiteral("--no-mlsd");
  if (faults.noMdtmSize) arguments << QStringLiteral("--no-mdtm-size");
  for (const QString& name : faults.growAfterDownload) {
    arguments << QStringLiteral("--grow-after-download") << name << QString::fromLatin1(kGrowth);
  }
  if (faults.timeOffsetSeconds != 0) arguments << QStringLiteral("--time-offset") << QString::number(faults.timeOffsetSeconds);
  if (!m_peer.start(QStringLiteral("ftp_server.py"), arguments)) {
    m_error = m_peer.error();
    return false;
  }
  return true;
}

QString FtpPeer::server() const { return QStringLiteral("127.0.0.1:%1").arg(m_peer.port()); }

// Drops one leading slash, so "/orders/a.xml" and "orders/a.xml" both give root() +
// "/orders/a.xml".
QString FtpPeer::local(const QString& remotePath) const { return m_root.path() + u'/' + remotePath.mid(remotePath.startsWith(u'/') ? 1 : 0); }

void FtpPeer::makeFolder(const QString& remotePath) const { QDir().mkpath(local(remotePath)); }

// An existing file is replaced as a whole. Nothing is returned when the file cannot be opened, so
// exists() or bytes() has to show the result.
void FtpPeer::putFile(const QString& remotePath, const QByteArray& bytes) const {
  const QString path = local(remotePath);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

bool FtpPeer::exists(const QString& remotePath) const { return QFileInfo::exists(local(remotePath)); }

// Empty for a missing file as well as for an empty one; exists() tells them apart.
QByteArray FtpPeer::bytes(const QString& remotePath) const {
  QFile file(local(remotePath));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FtpPeer::files(const QString& remoteFolder) const {
  // QDir leaves out dot files unless Hidden is given, and a leftover temporary file may be one.
  // Subfolders are not listed.
  return QDir(local(remoteFolder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The plan must be written to the path that start() passed as --kill-plan, or the peer would not
// see it.
bool FtpPeer::armKill(qint64 pid, const QString& token, const FtpKill& kill) {
  const QJsonObject match{{QStringLiteral("command"), kill.command}, {QStringLiteral("name"), kill.name}};
  const QString plan = m_dir.filePath(QStringLiteral("kill-plan.json"));
  // cut is tested first, so answered has no effect when both are set.
  if (kill.cut) return writeKillPlan(plan, token, pid, match, kill.count, QStringLiteral("cut"));
  return writeKillPlan(plan, token, pid, match, kill.count, kill.answered);
}

bool FtpPeer::disarmKill() { return clearKillPlan(m_dir.filePath(QStringLiteral("kill-plan.json"))); }

QList<FtpKillMade> FtpPeer::kills() const {
  QList<FtpKillMade> made;
  for (const QJsonObject& line : readJsonLines(m_dir.filePath(QStringLiteral("commands.jsonl")))) {
    if (!line.contains(QStringLiteral("kill"))) continue;
    const QJsonObject kill = line.value(QStringLiteral("kill")).toObject();
    // JSON numbers are doubles, which hold a process id exactly. The one "moment" text becomes two
    // flags: "answered" sets the first, "cut" the second, and any other value leaves both false,
    // meaning a kill at the command's arrival.
    made << FtpKillMade{kill.value(QStringLiteral("token")).toString(),
                        static_cast<qint64>(kill.value(QStringLiteral("pid")).toDouble()),
                        kill.value(QStringLiteral("command")).toString(),
                        kill.value(QStringLiteral("name")).toString(),
                        kill.value(QStringLiteral("count")).toInt(),
                        kill.value(QStringLiteral("moment")).toString() == QLatin1String("answered"),
                        kill.value(QStringLiteral("moment")).toString() == QLatin1String("cut")};
  }
  return made;
}

QList<FtpCommand> FtpPeer::commands(const QString& name) const {
  QList<FtpCommand> result;
  for (const QJsonObject& line : readJsonLines(m_dir.filePath(QStringLiteral("commands.jsonl")))) {
    // Kill entries share the record file but are not commands, so they must not be counted here.
    if (line.contains(QStringLiteral("kill"))) continue;
    FtpCommand command{line.value(QStringLiteral("user")).toString(), line.value(QStringLiteral("command")).toString(),
                       line.value(QStringLiteral("argument")).toString()};
    // The comparison is exact, so the name has to be given in upper case, as "STOR".
    if (name.isEmpty() || command.command == name) result << command;
  }
  return result;
}

// Binds to port 0, which lets the system pick a free port, reads the number back with
// getsockname() and closes the socket without ever listening. Nothing reserves the port
// afterwards, so use it soon. Returns 0 when a step fails.
quint16 closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  quint16 port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace zamo::test
