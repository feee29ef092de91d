/*
 * Runs a scripted HTTP or HTTPS server as a test peer and reads back what it recorded. start()
 * writes the steps to a JSON script in a temporary folder and hands the peer the paths of that
 * script, a record file and a kill plan. From then on, the two sides share these files: requests()
 * and kills() read the record afresh at each call and divide its lines between them, while
 * armKill() and disarmKill() work on the plan. url() takes its port from the peer, so it is of use
 * only after start() has succeeded.
 */
#include "support/scripted_shop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace zamo::test {
namespace {

// The body travels as base64 because a JSON string holds text and a body may be any bytes. Delay,
// login and close are written only when set, so a default step carries just status, reason, body
// and headers.
QJsonObject toJson(const ShopStep& step) {
  QJsonObject object;
  object.insert(QStringLiteral("status"), step.status);
  object.insert(QStringLiteral("reason"), step.reason);
  object.insert(QStringLiteral("body_base64"), QString::fromLatin1(step.body.toBase64()));
  QJsonObject headers;
  // A JSON object holds one value per name, so a header name given twice keeps its last value.
  for (const auto& [name, value] : step.headers) headers.insert(name, value);
  object.insert(QStringLiteral("headers"), headers);
  if (step.delaySeconds > 0) object.insert(QStringLiteral("delay"), step.delaySeconds);
  if (!step.authUser.isEmpty()) {
    object.insert(QStringLiteral("auth"),
                  QJsonObject{{QStringLiteral("user"), step.authUser}, {QStringLiteral("password"), step.authPassword}});
  }
  if (step.close == ShopStep::Close::WithoutAnswer) object.insert(QStringLiteral("close"), QStringLiteral("without_answer"));
  if (step.close == ShopStep::Close::Abort) object.insert(QStringLiteral("close"), QStringLiteral("abort"));
  return object;
}

}  // namespace

bool ScriptedShop::start(const QList<ShopStep>& steps, Transport transport, const QString& orderFolder) {
  // Kept for url(), which picks the scheme from it.
  m_transport = transport;
  if (!m_dir.isValid()) {
    m_error = QStringLiteral("no temporary folder for the scripted shop");
    return false;
  }
  QJsonArray script;
  for (const ShopStep& step : steps) script.append(toJson(step));
  const QString scriptFile = m_dir.filePath(QStringLiteral("script.json"));
  QFile file(scriptFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    m_error = QStringLiteral("cannot write ") + scriptFile;
    return false;
  }
  file.write(QJsonDocument(script).toJson());
  // Closing flushes the buffered JSON, so the peer started below finds the whole script.
  file.close();

  QStringList arguments = {QStringLiteral("--script"), scriptFile, QStringLiteral("--record"),
                           m_dir.filePath(QStringLiteral("requests.jsonl")), QStringLiteral("--kill-plan"),
                           m_dir.filePath(QStringLiteral("kill-plan.json"))};
  if (!orderFolder.isEmpty()) arguments << QStringLiteral("--orders-folder") << orderFolder;
  // Only HTTPS asks for the test certificates, so a plain HTTP shop starts even where they could
  // not be made.
  if (transport == Transport::Https) {
    const TestCertificates& certificates = testCertificates();
    if (!certificates.error.isEmpty()) {
      m_error = certificates.error;
      return false;
    }
    arguments << QStringLiteral("--cert") << certificates.serverCertFile << QStringLiteral("--key")
              << certificates.serverKeyFile;
  }
  if (!m_peer.start(QStringLiteral("scripted_shop.py"), arguments)) {
    m_error = m_peer.error();
    return false;
  }
  return true;
}

// pathAndQuery is put in last, so that no later arg() searches it for place markers: an escape
// such as "%20" stays as it is.
QString ScriptedShop::url(const QString& pathAndQuery) const {
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(m_transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(m_peer.port())
      .arg(pathAndQuery);
}

bool ScriptedShop::armKill(qint64 pid, const QString& token, const ShopKill& kill) {
  // The file name must be the one start() passes after "--kill-plan".
  return writeKillPlan(m_dir.filePath(QStringLiteral("kill-plan.json")), token, pid,
                       QJsonObject{{QStringLiteral("path"), kill.path}}, kill.count, kill.answered);
}

bool ScriptedShop::disarmKill() { return clearKillPlan(m_dir.filePath(QStringLiteral("kill-plan.json"))); }

QList<ShopKillMade> ScriptedShop::kills() const {
  QList<ShopKillMade> made;
  for (const QJsonObject& line : readJsonLines(m_dir.filePath(QStringLiteral("requests.jsonl")))) {
    // The record mixes requests and kills; a line with the key "kill" belongs here, and requests()
    // skips just those lines.
    if (!line.contains(QStringLiteral("kill"))) continue;
    const QJsonObject kill = line.value(QStringLiteral("kill")).toObject();
    made << ShopKillMade{kill.value(QStringLiteral("token")).toString(),
                         static_cast<qint64>(kill.value(QStringLiteral("pid")).toDouble()),
                         kill.value(QStringLiteral("path")).toString(), kill.value(QStringLiteral("count")).toInt(),
                         kill.value(QStringLiteral("moment")).toString() == QLatin1String("answered")};
  }
  return made;
}

QList<ShopRequest> ScriptedShop::requests() const {
  QList<ShopRequest> result;
  for (const QJsonObject& line : readJsonLines(m_dir.filePath(QStringLiteral("requests.jsonl")))) {
    if (line.contains(QStringLiteral("kill"))) continue;
    ShopRequest request;
    request.step = line.value(QStringLiteral("step")).toInt();
    request.method = line.value(QStringLiteral("method")).toString();
    request.path = line.value(QStringLiteral("path")).toString();
    request.version = line.value(QStringLiteral("version")).toString();
    const QJsonObject headers = line.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) request.headers.insert(it.key(), it.value().toString());
    request.body = QByteArray::fromBase64(line.value(QStringLiteral("body_base64")).toString().toLatin1());
    request.challenged = line.value(QStringLiteral("challenged")).toBool();
    // A line that does not say counts as answered; only an explicit false marks a request left
    // without an answer.
    request.answered = line.value(QStringLiteral("answered")).toBool(true);
    // Read as a double because toInt() is limited to 32 bits: a time such as 1700000000000 would
    // not fit, while a double holds whole numbers exactly up to 2^53. A line without the key gives
    // -1.
    request.arrivedMs = static_cast<qint64>(line.value(QStringLiteral("arrived_ms")).toDouble(-1));
    result << request;
  }
  return result;
}

}  // namespace zamo::test
