#include "support/peers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/fixtures.h"

namespace zamo::test {
namespace {

constexpr int kStartTimeoutMs = 10000;

// Runs the openssl tool; the empty text on success, else what it said.
QString runOpenssl(const QString& folder, const QStringList& arguments) {
  QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
  if (program.isEmpty()) return QStringLiteral("the openssl tool is not installed");
  QProcess process;
  process.setWorkingDirectory(folder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return QStringLiteral("openssl %1: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()));
  }
  return QString();
}

TestCertificates makeCertificates() {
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
  extensions.close();
  const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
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
    if (!result.error.isEmpty()) return result;
  }
  result.caFile = QDir(dir).filePath(QStringLiteral("ca.pem"));
  result.serverCertFile = QDir(dir).filePath(QStringLiteral("server.pem"));
  result.serverKeyFile = QDir(dir).filePath(QStringLiteral("server.key"));
  return result;
}

}  // namespace

QString peersDir() { return sourceDir() + QStringLiteral("/tests/support/peers"); }

Peer::~Peer() { stop(); }

bool Peer::start(const QString& script, const QStringList& arguments) {
  stop();
  m_error.clear();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
  environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
  m_process.setProcessEnvironment(environment);
  m_process.setProgram(QStringLiteral("/usr/bin/python3"));
  m_process.setArguments(QStringList{QDir(peersDir()).filePath(script)} + arguments);
  const QString errorFile = m_errorDir.filePath(QStringLiteral("stderr.txt"));
  m_process.setStandardErrorFile(errorFile);
  const auto standardError = [&errorFile] {
    QFile file(errorFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  };
  m_process.start();
  if (!m_process.waitForStarted(kStartTimeoutMs)) {
    m_error = QStringLiteral("/usr/bin/python3 did not start: ") + m_process.errorString();
    return false;
  }
  QElapsedTimer timer;
  timer.start();
  while (!m_process.canReadLine()) {
    const qint64 left = kStartTimeoutMs - timer.elapsed();
    if (left <= 0 || !m_process.waitForReadyRead(static_cast<int>(left))) {
      stop();
      m_error = QStringLiteral("%1 printed no port: %2").arg(script, standardError());
      return false;
    }
  }
  bool ok = false;
  m_port = QString::fromLatin1(m_process.readLine()).trimmed().toUShort(&ok);
  if (!ok || m_port == 0) {
    m_error = script + QStringLiteral(" printed no valid port");
    stop();
    return false;
  }
  return true;
}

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
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (document.isObject()) result << document.object();
  }
  return result;
}

namespace {

bool replaceKillPlan(const QString& path, const QJsonObject& plan) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(plan).toJson(QJsonDocument::Compact));
  return file.commit();
}

}  // namespace

bool writeKillPlan(const QString& path, const QString& token, qint64 pid, const QJsonObject& match, int count,
                   bool answered) {
  return replaceKillPlan(path, {{QStringLiteral("token"), token},
                                {QStringLiteral("pid"), pid},
                                {QStringLiteral("match"), match},
                                {QStringLiteral("count"), count},
                                {QStringLiteral("moment"), answered ? QStringLiteral("answered") : QStringLiteral("arrival")}});
}

bool clearKillPlan(const QString& path) { return replaceKillPlan(path, {}); }

const TestCertificates& testCertificates() {
  static const TestCertificates certificates = makeCertificates();
  return certificates;
}

}  // namespace zamo::test
