#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

#include "support/http_client.h"

namespace zamo::test {

// Many clients at once against a server of the test, in a process of their own (crowd_client.py
// run by the system's python3): their connections cost the test process no descriptors. The
// server lives on the test's thread, so every wait here lets events run.
class Crowd {
 public:
  // Starts crowd_client.py with the arguments (its usage is at the top of the script); its clients
  // wait for their replies as long as patienceMs allows, when that is longer than on a quiet
  // machine.
  explicit Crowd(const QStringList& arguments, int patienceMs = 0) {
    if (patienceMs > 0) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("CROWD_PATIENCE_SECONDS"), QString::number(patienceMs / 1000.0));
      m_process.setProcessEnvironment(environment);
    }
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

  // Whether the script has started (waiting at most milliseconds).
  bool started(int milliseconds = 10000) {
    bool cut = false;
    QElapsedTimer since;
    since.start();
    const bool running = m_process.waitForStarted(withinTestTime(milliseconds, cut));
    if (!running && cut) failCutWait(milliseconds, since.elapsed());
    return running;
  }

  void writeLine(const QByteArray& line) { m_process.write(line + '\n'); }
  // Writes the line to the script before it returns (waiting at most milliseconds), without
  // letting events run: the server under test takes no connection meanwhile.
  void writeLineNow(const QByteArray& line, int milliseconds = 10000) {
    m_process.write(line + '\n');
    bool cut = false;
    QElapsedTimer since;
    since.start();
    if (!m_process.waitForBytesWritten(withinTestTime(milliseconds, cut)) && cut && m_process.bytesToWrite() > 0) {
      failCutWait(milliseconds, since.elapsed());
    }
  }

  // Lets events run until the script has printed a line beginning with the prefix (at most
  // milliseconds); the words behind the prefix, empty when no such line came. Without
  // letEvents the wait lets no event run: the server under test takes no connection meanwhile,
  // and the system holds the script's connects.
  QStringList waitForLine(const QByteArray& prefix, int milliseconds, bool letEvents = true) {
    QByteArray line;
    const auto arrived = [&] {
      m_output += m_process.readAllStandardOutput();
      // Only whole lines: a line may arrive in pieces.
      QList<QByteArray> lines = m_output.split('\n');
      lines.removeLast();
      for (const QByteArray& candidate : lines) {
        if (candidate.startsWith(prefix + ' ')) {
          line = candidate;
          return true;
        }
      }
      return false;
    };
    if (letEvents) {
      pumpUntil(arrived, milliseconds);
    } else {
      bool cut = false;
      QElapsedTimer since;
      since.start();
      QDeadlineTimer deadline(withinTestTime(milliseconds, cut));
      while (!arrived() && !deadline.hasExpired()) m_process.waitForReadyRead(100);
      if (line.isEmpty() && cut) failCutWait(milliseconds, since.elapsed());
    }
    return QString::fromLatin1(line.mid(prefix.size())).split(u' ', Qt::SkipEmptyParts);
  }

  // Closes the script's standard input and lets events run until it has ended (at most
  // milliseconds); the JSON object it printed last, empty when none.
  QJsonObject finish(int milliseconds) {
    m_process.closeWriteChannel();
    pumpUntil([&] { return m_process.state() == QProcess::NotRunning; }, milliseconds);
    return lastObject();
  }

  // Without waiting: the JSON object it printed last once it has ended by itself; empty while it
  // runs.
  QJsonObject poll() { return m_process.state() == QProcess::NotRunning ? lastObject() : QJsonObject(); }

  // Stops a script that runs for a time of its own (SIGTERM), then as finish.
  QJsonObject stop(int milliseconds) {
    m_process.terminate();
    return finish(milliseconds);
  }

  QByteArray errors() { return m_process.readAllStandardError(); }

 private:
  QJsonObject lastObject() {
    m_output += m_process.readAllStandardOutput();
    const QList<QByteArray> lines = m_output.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
  }

  QProcess m_process;
  QByteArray m_output;
};

// A request as crowd_client.py takes it on its command line: CR and LF written as escapes.
inline QString escapedRequest(const QByteArray& request) {
  QString text = QString::fromLatin1(request);
  return text.replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n"));
}

// How many exchanges of a crowd's result ended with the status ("401", "none", ...).
inline int statusCount(const QJsonObject& result, const char* status) {
  return result.value(QStringLiteral("statuses")).toObject().value(QLatin1String(status)).toInt();
}

// The statuses of a crowd's result as "401: 3, none: 120".
inline std::string statusSummary(const QJsonObject& result) {
  QStringList parts;
  const QJsonObject statuses = result.value(QStringLiteral("statuses")).toObject();
  for (auto it = statuses.begin(); it != statuses.end(); ++it) {
    parts.append(it.key() + QStringLiteral(": ") + QString::number(it->toInt()));
  }
  return parts.join(QStringLiteral(", ")).toStdString();
}

}  // namespace zamo::test
