#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/peers.h"

namespace zamo::test {

// One non-multipart part of a received message, its payload decoded.
struct ReceivedPart {
  QString contentType;  // "text/plain"
  QString charset;      // lower case; empty when none was named
  QString filename;
  QByteArray payload;
};

// One message the SMTP peer accepted.
struct ReceivedMail {
  QString from;
  QStringList to;  // the receivers the peer accepted
  bool tls = false;
  QString user;     // the login of the session; empty without one
  QString subject;  // decoded
  QList<QPair<QString, QString>> headers;  // as received, in order
  QList<ReceivedPart> parts;
  QByteArray raw;  // the message's bytes as received
};

// The SMTP peer (tests/support/peers/smtp_peer.py): plain, STARTTLS or implicit TLS with the
// test CA's server certificate, asking for a login when a user is set, refusing the listed
// receivers with 550.
class SmtpPeer {
 public:
  enum class Tls { None, StartTls, Implicit };
  struct Options {
    Tls tls = Tls::None;
    QString user;
    QString password;
    QStringList refuse;
  };

  bool start(const Options& options);
  void stop() { m_peer.stop(); }

  quint16 port() const { return m_peer.port(); }
  // "127.0.0.1:<port>", the server text of the mail settings.
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_peer.port()); }
  QList<ReceivedMail> mails() const;
  // The record lines of one kind: "mail" (each MAIL FROM), "auth" (each login attempt).
  QList<QJsonObject> events(const QString& kind) const;
  const QString& error() const { return m_error; }

 private:
  QTemporaryDir m_dir;
  Peer m_peer;
  QString m_error;
};

}  // namespace zamo::test
