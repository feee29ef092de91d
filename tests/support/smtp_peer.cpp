/*
 * Runs an SMTP server as a test peer and turns its record into mails a test can compare. start()
 * translates the options into command line arguments, among them a record file and a message
 * folder inside one temporary folder. events() filters the record by kind, and mails() builds on
 * it, taking the "message" lines and adding the raw bytes from the file each line names.
 */
#include "support/smtp_peer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace zamo::test {

bool SmtpPeer::start(const Options& options) {
  if (!m_dir.isValid()) {
    m_error = QStringLiteral("no temporary folder for the SMTP peer");
    return false;
  }
  const QString messages = m_dir.filePath(QStringLiteral("messages"));
  QDir().mkpath(messages);
  QStringList arguments = {QStringLiteral("--record"), m_dir.filePath(QStringLiteral("record.jsonl")),
                           QStringLiteral("--messages"), messages};
  if (options.tls != Tls::None) {
    const TestCertificates& certificates = testCertificates();
    if (!certificates.error.isEmpty()) {
      m_error = certificates.error;
      return false;
    }
    arguments << QStringLiteral("--tls-mode")
              << (options.tls == Tls::StartTls ? QStringLiteral("starttls") : QStringLiteral("implicit"))
              << QStringLiteral("--cert") << certificates.serverCertFile << QStringLiteral("--key")
              << certificates.serverKeyFile;
  }
  if (!options.user.isEmpty()) {
    // The password is joined to its option as one argument, so that one beginning with a dash
    // cannot be taken for another option.
    arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password=") + options.password;
  }
  for (const QString& receiver : options.refuse) arguments << QStringLiteral("--refuse") << receiver;
  if (!m_peer.start(QStringLiteral("smtp_peer.py"), arguments)) {
    m_error = m_peer.error();
    return false;
  }
  return true;
}

QList<QJsonObject> SmtpPeer::events(const QString& kind) const {
  QList<QJsonObject> result;
  // The record is read again at each call, so a later call also sees what has been added since.
  for (const QJsonObject& line : readJsonLines(m_dir.filePath(QStringLiteral("record.jsonl")))) {
    if (line.value(QStringLiteral("event")).toString() == kind) result << line;
  }
  return result;
}

QList<ReceivedMail> SmtpPeer::mails() const {
  QList<ReceivedMail> result;
  for (const QJsonObject& line : events(QStringLiteral("message"))) {
    ReceivedMail mail;
    mail.from = line.value(QStringLiteral("from")).toString();
    for (const QJsonValue& to : line.value(QStringLiteral("to")).toArray()) mail.to << to.toString();
    mail.tls = line.value(QStringLiteral("tls")).toBool();
    mail.user = line.value(QStringLiteral("user")).toString();
    mail.subject = line.value(QStringLiteral("subject")).toString();
    // Headers come as an array of name and value pairs, which keeps their order and repeated names
    // such as "Received"; an object would lose both.
    for (const QJsonValue& header : line.value(QStringLiteral("headers")).toArray()) {
      const QJsonArray pair = header.toArray();
      mail.headers.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    for (const QJsonValue& value : line.value(QStringLiteral("parts")).toArray()) {
      const QJsonObject part = value.toObject();
      mail.parts.append({part.value(QStringLiteral("content_type")).toString(), part.value(QStringLiteral("charset")).toString(),
                         part.value(QStringLiteral("filename")).toString(),
                         QByteArray::fromBase64(part.value(QStringLiteral("payload_base64")).toString().toLatin1())});
    }
    QFile file(line.value(QStringLiteral("file")).toString());
    // When the file cannot be opened, raw stays empty and the mail is still listed with its
    // recorded fields.
    if (file.open(QIODevice::ReadOnly)) mail.raw = file.readAll();
    result << mail;
  }
  return result;
}

}  // namespace zamo::test
