/*
 * Runs the FTP peer's script and talks to it through two files: the test writes the kill plan, and
 * the record it reads back holds both the commands and the kills made. Both files lie in a folder
 * apart from the served one, so they do not show up among the shop's files. start() has to come
 * before server(), which needs the peer's port.
 */
#include "kill_ftp.h"

#include <QDir>
#include <QJsonObject>

#include "kill_support.h"

namespace zamo::killtest {

void KillFtp::start() {
  // Creating a temporary folder can fail without an exception, so both are checked before their
  // paths go to the script.
  if (!m_root.isValid() || !m_dir.isValid()) throw PeerStartError(1, QStringLiteral("no temporary folder for the FTP peer"));
  const QStringList arguments = {QStringLiteral("--record"),    m_dir.filePath(QStringLiteral("commands.jsonl")),
                                 QStringLiteral("--root"),      m_root.path(),
                                 QStringLiteral("--kill-plan"), m_dir.filePath(QStringLiteral("kill-plan.json")),
                                 QStringLiteral("--user"),      QString::fromLatin1(kUser),
                                 QString::fromLatin1(kPassword), QStringLiteral("elradfmwMT")};
  if (!m_peer.start(QStringLiteral("ftp_server.py"), arguments)) {
    throw PeerStartError(1, QStringLiteral("the FTP peer did not start: ") + m_peer.error());
  }
}

QString KillFtp::server() const { return QStringLiteral("127.0.0.1:%1").arg(m_peer.port()); }

// Drops one leading slash before joining, so "/shop" and "shop" name the same folder. mkpath also
// makes missing parents and accepts a folder that already exists.
void KillFtp::makeFolder(const QString& remotePath) const {
  QDir().mkpath(m_root.path() + u'/' + remotePath.mid(remotePath.startsWith(u'/') ? 1 : 0));
}

QList<test::FtpCommand> KillFtp::commands() const {
  QList<test::FtpCommand> result;
  for (const QJsonObject& line : test::readJsonLines(m_dir.filePath(QStringLiteral("commands.jsonl")))) {
    // Kill entries share the record with the commands; leaving them out keeps positions in the
    // result a count of commands alone.
    if (line.contains(QStringLiteral("kill"))) continue;
    result << test::FtpCommand{line.value(QStringLiteral("user")).toString(), line.value(QStringLiteral("command")).toString(),
                               line.value(QStringLiteral("argument")).toString()};
  }
  return result;
}

bool KillFtp::armKill(qint64 pid, const QString& token, const QString& command, const QString& name, int count,
                      const QString& moment) {
  return test::writeKillPlan(m_dir.filePath(QStringLiteral("kill-plan.json")), token, pid,
                             QJsonObject{{QStringLiteral("command"), command}, {QStringLiteral("name"), name}}, count,
                             moment);
}

bool KillFtp::disarmKill() { return test::clearKillPlan(m_dir.filePath(QStringLiteral("kill-plan.json"))); }

// Reads the whole record anew on each call. The token tells which armed plan a kill belongs to.
QList<FtpKillMade> KillFtp::kills() const {
  QList<FtpKillMade> made;
  for (const QJsonObject& line : test::readJsonLines(m_dir.filePath(QStringLiteral("commands.jsonl")))) {
    if (!line.contains(QStringLiteral("kill"))) continue;
    const QJsonObject kill = line.value(QStringLiteral("kill")).toObject();
    // The pid is read as a double, which holds whole numbers exactly up to 2^53.
    made << FtpKillMade{kill.value(QStringLiteral("token")).toString(),
                        static_cast<qint64>(kill.value(QStringLiteral("pid")).toDouble()),
                        kill.value(QStringLiteral("command")).toString(),
                        kill.value(QStringLiteral("name")).toString(),
                        kill.value(QStringLiteral("count")).toInt(),
                        kill.value(QStringLiteral("moment")).toString()};
  }
  return made;
}

}  // namespace zamo::killtest
