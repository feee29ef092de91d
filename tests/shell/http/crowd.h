#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include "support/http_client.h"

namespace zamo::test {

// Many clients at once against a server of the test, in a process of their own (crowd_client.py
// run by the system's python3): their connections cost the test process no descriptors. The
// server lives on the test's thread, so every wait here lets events run.
class Crowd {
 public:
  // Starts crowd_client.py with the arguments (its usage is at the top of the script).
  explicit Crowd(const QStringList& arguments) {
    m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(ZAMO_CROWD_CLIENT)} + arguments);
  }
  ~Crowd() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  bool started() { return m_process.waitForStarted(10000); }

  void writeLine(const QByteArray& line) { m_process.write(line + '\n'); }

  // Lets events run until the script has printed a line beginning with the prefix (at most
  // milliseconds); the words behind the prefix, empty when no such line came.
  QStringList waitForLine(const QByteArray& prefix, int milliseconds) {
    QByteArray line;
    pumpUntil(
        [&] {
          m_output += m_process.readAllStandardOutput();
          for (const QByteArray& candidate : m_output.split('\n')) {
            if (candidate.startsWith(prefix + ' ')) {
              line = candidate;
              return true;
            }
          }
          return false;
        },
        milliseconds);
    return QString::fromLatin1(line.mid(prefix.size())).split(u' ', Qt::SkipEmptyParts);
  }

  // Closes the script's standard input and lets events run until it has ended (at most
  // milliseconds); the JSON object it printed last, empty when none.
  QJsonObject finish(int milliseconds) {
    m_process.closeWriteChannel();
    pumpUntil([&] { return m_process.state() == QProcess::NotRunning; }, milliseconds);
    m_output += m_process.readAllStandardOutput();
    const QList<QByteArray> lines = m_output.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
  }

  QByteArray errors() { return m_process.readAllStandardError(); }

 private:
  QProcess m_process;
  QByteArray m_output;
};

}  // namespace zamo::test
