/*
 * Runs the Python peers as child processes and prepares the files that tests and peers share.
 * Peer::start() launches a script and polls its standard output for the port line, giving up at a
 * deadline shared by all Peer objects or when the peer has used too much processor time;
 * Peer::stop() ends the process and is also start()'s way of clearing up. Kill plans are replaced
 * through a temporary file, and the TLS certificates are made once per test process.
 */
#include "support/peers.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

#include "support/fixtures.h"

namespace zamo::test {
namespace {

// A peer's start takes well under a second of the processor's time, however long the machine
// makes it wait for that second: one that had a minute of it without printing its port is stuck in
// work of its own, not waiting for the machine.
constexpr qint64 kStartProcessorMs = 60000;
// How often the wait looks at the peer when it has printed nothing.
constexpr int kLookMs = 200;

// One deadline for the whole process, without limit until setPeerStartDeadline() replaces it.
// start() works on a copy, so a later change affects only later starts.
QDeadlineTimer& startDeadline() {
  static QDeadlineTimer deadline(QDeadlineTimer::Forever);
  return deadline;
}

// The processor time a process has had so far, in ms (user and system, from /proc); -1 when it
// cannot be read, as for a process that is gone.
qint64 processorMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // The fields after the command's name in parentheses, which may hold blanks: the state is the
  // first of them, utime and stime the 12th and 13th.
  const qsizetype close = text.lastIndexOf(')');
  // The last parenthesis is the one sought because the command's name may contain ")" itself.
  if (close < 0) return -1;
  // Skips ") ", so that "42 (my prog) S 1 ..." gives "S" as fields[0], which puts utime at index
  // 11 and stime at 12.
  const QList<QByteArray> fields = text.mid(close + 2).split(' ');
  if (fields.size() < 13) return -1;
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks <= 0) return -1;
  // Multiplying first keeps the fractions of a second: at 100 ticks per second, 25 + 5 ticks give
  // 30 * 1000 / 100 = 300 ms.
  return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ticks;
}

// The machine's load over the last minute, as /proc gives it ("?" when it cannot be read).
QString machineLoad() {
  QFile load(QStringLiteral("/proc/loadavg"));
  if (!load.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(load.readAll().split(' ').value(0));
}

// Runs the openssl tool; the empty text on success, else what it said.
QString runOpenssl(const QString& folder, const QStringList& arguments) {
  QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
  if (program.isEmpty()) return QStringLiteral("the openssl tool is not installed");
  QProcess process;
  process.setWorkingDirectory(folder);
  // Complaints on standard error must be merged in, since readAll() below is the source of the
  // error text.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // The exit code means something only after a normal exit, so that is tested first. A tool that
  // fails to start or runs longer than 30 seconds counts as failed too.
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return QStringLiteral("openssl %1: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()));
  }
  return QString();
}

TestCertificates makeCertificates() {
  // Static, so the files outlive this call; the folder is removed when the process ends normally.
  static QTemporaryDir folder;
  TestCertificates result;
  if (!folder.isValid()) {
    result.error = QStringLiteral("no temporary folder for the test CA");
    return result;
  }
  const QString dir = folder.path();
  QFile extensions(QDir(dir).filePath(QStringLiteral("server.ext")));
  if (!extensions.open(QIODevice::WriteOnly)) {
    result.error = QStringLiteral("cannot write server.ext");
    return result;
  }
  extensions.write(
      "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
      "basicConstraints=CA:FALSE\n"
      "keyUsage=critical,digitalSignature,keyEncipherment\n"
      "extendedKeyUsage=serverAuth\n");
  // Closing writes out the buffered text, which the openssl process reads in the last step.
  extensions.close();
  // "-nodes" leaves the keys unencrypted, so openssl does not ask for a passphrase that nobody
  // could type.
  const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  // The order matters: the CA's key and certificate, then the server's key and signing request,
  // then the signing, which reads the files of both earlier steps. The bare file names resolve
  // against the working directory that runOpenssl() sets.
  const QList<QStringList> steps = {
      QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
          QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Test CA"),
                      QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                      QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
      QStringList{QStringLiteral("req")} + ecKey +
          QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                      QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
      QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                  QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                  QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                  QStringLiteral("server.ext"), QStringLiteral("-out"), QStringLiteral("server.pem")},
  };
  for (const QStringList& step : steps) {
    result.error = runOpenssl(dir, step);
    // The first failure ends the work with the three paths still empty, so a caller has to look at
    // `error` before using them.
    if (!result.error.isEmpty()) return result;
  }
  result.caFile = QDir(dir).filePath(QStringLiteral("ca.pem"));
  result.serverCertFile = QDir(dir).filePath(QStringLiteral("server.pem"));
  result.serverKeyFile = QDir(dir).filePath(QStringLiteral("server.key"));
  return result;
}

}  // namespace

QString peersDir() { return sourceDir() + QStringLiteral("/tests/support/peers"); }

void setPeerStartDeadline(QDeadlineTimer deadline) { startDeadline() = deadline; }

Peer::~Peer() { stop(); }

bool Peer::start(const QString& script, const QStringList& arguments) {
  // A Peer can be started again: the former process must be gone before m_process is reused, and
  // the port is 0 until the new one is known.
  stop();
  m_error.clear();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Keeps Python from leaving compiled files in the source tree. The unbuffered setting below
  // matters for the wait: standard output is a pipe here, and a buffered port line could stay
  // inside the peer.
  environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
  environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
  m_process.setProcessEnvironment(environment);
  m_process.setProgram(QStringLiteral("/usr/bin/python3"));
  m_process.setArguments(QStringList{QDir(peersDir()).filePath(script)} + arguments);
  const QString errorFile = m_errorDir.filePath(QStringLiteral("stderr.txt"));
  // The file is truncated at each start, so the text quoted in an error belongs to this start
  // alone.
  m_process.setStandardErrorFile(errorFile);
  const auto standardError = [&errorFile] {
    QFile file(errorFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  };
  const QDeadlineTimer deadline = startDeadline();
  QElapsedTimer waited;
  waited.start();
  m_process.start();
  // -1 makes QProcess wait without limit. A deadline already past leaves 0 ms, which is raised to
  // 1.
  const int startMs = deadline.isForever() ? -1 : static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
  if (!m_process.waitForStarted(startMs)) {
    m_error = QStringLiteral("/usr/bin/python3 did not start: ") + m_process.errorString();
    return false;
  }
  const qint64 pid = m_process.processId();
  qint64 processor = 0;
  // True only once a whole line has arrived, so a port number is never read in part. It is tested
  // before the process state, so a line from a peer that has since ended is still taken.
  while (!m_process.canReadLine()) {
    if (m_process.state() == QProcess::NotRunning) {
      m_error = QStringLiteral("%1 ended after %2 ms without printing its port: %3")
                    .arg(script)
                    .arg(waited.elapsed())
                    .arg(standardError());
      return false;
    }
    // processorMs() gives -1 for a process that is gone; the maximum keeps the last good reading
    // for the message.
    processor = std::max(processor, processorMs(pid));
    const bool late = deadline.hasExpired();
    if (late || processor > kStartProcessorMs) {
      // Stopped before the message is built, so the error text includes what the peer wrote while
      // ending. The time reported therefore includes the stopping.
      stop();
      m_error = QStringLiteral("%1 printed no port %2: it was waited for %3 ms, in which it had %4 ms of the "
                               "processor, the machine's load being %5: %6")
                    .arg(script,
                         late ? QStringLiteral("before the test's time was up")
                              : QStringLiteral("in more of the processor's time than a start takes"))
                    .arg(waited.elapsed())
                    .arg(processor)
                    .arg(machineLoad(), standardError());
      return false;
    }
    // With 50 ms left to the deadline the wait is 50 ms, not 200, so the deadline is not overrun
    // by a full look.
    const qint64 left = deadline.isForever() ? kLookMs : std::min<qint64>(kLookMs, deadline.remainingTime());
    // Returns early when output arrives. Its result is not needed, because the loop's own tests
    // decide what happened.
    m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, left)));
  }
  bool ok = false;
  m_port = QString::fromLatin1(m_process.readLine()).trimmed().toUShort(&ok);
  // toUShort() refuses text that is no number or exceeds 65535, such as "70000"; 0 is refused
  // because it stands for a peer that is not running.
  if (!ok || m_port == 0) {
    m_error = script + QStringLiteral(" printed no valid port");
    stop();
    return false;
  }
  return true;
}

// Harmless on a peer that is not running, where it only resets the port. It can take about ten
// seconds, five for each signal. m_error is left alone, so start() may set it before or after
// calling this.
void Peer::stop() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();  // SIGTERM to the peer's own process id
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
  m_port = 0;
}

QList<QJsonObject> readJsonLines(const QString& path) {
  QList<QJsonObject> result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return result;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // The empty piece after the last line break, or a line only half written, parses to no object
    // and is passed over.
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (document.isObject()) result << document.object();
  }
  return result;
}

namespace {

// A failed write makes commit() return false, so write() needs no check of its own; the former
// plan then stays in place.
bool replaceKillPlan(const QString& path, const QJsonObject& plan) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(plan).toJson(QJsonDocument::Compact));
  return file.commit();
}

}  // namespace

bool writeKillPlan(const QString& path, const QString& token, qint64 pid, const QJsonObject& match, int count,
                   bool answered) {
  return writeKillPlan(path, token, pid, match, count,
                       answered ? QStringLiteral("answered") : QStringLiteral("arrival"));
}

// The moment has to be passed as a QString: a bare string literal converts to bool first and would
// pick the overload above.
bool writeKillPlan(const QString& path, const QString& token, qint64 pid, const QJsonObject& match, int count,
                   const QString& moment) {
  return replaceKillPlan(path, {{QStringLiteral("token"), token},
                                {QStringLiteral("pid"), pid},
                                {QStringLiteral("match"), match},
                                {QStringLiteral("count"), count},
                                {QStringLiteral("moment"), moment}});
}

// Writes an empty object, "{}", instead of deleting the file, so a plan file exists afterwards as
// well.
bool clearKillPlan(const QString& path) { return replaceKillPlan(path, {}); }

const TestCertificates& testCertificates() {
  // Made on the first call and kept, a failure included: later callers get the same error without
  // another attempt.
  static const TestCertificates certificates = makeCertificates();
  return certificates;
}

}  // namespace zamo::test
