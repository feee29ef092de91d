#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace zamo::net {

// Sending one mail over SMTP with libcurl: a MIME message of a text body and file attachments,
// to one or more receivers, with or without a login, encrypted as the server setting asks.
//
// Encryption: ImplicitTls speaks TLS from the first byte (smtps). StartTls requires the server to
// offer STARTTLS and fails before anything else is sent when it does not. StartTlsWhenOffered
// uses STARTTLS when the server's EHLO offers it and goes on in plain only when it does not; a
// STARTTLS that is offered but refused or fails never falls back to plain. Certificates are
// verified as tls.h says.

enum class SmtpSecurity { StartTlsWhenOffered, StartTls, ImplicitTls };

struct SmtpServer {
  QString host;
  int port = 25;  // 0: the default port of the protocol (25, or 465 for implicit TLS)
  SmtpSecurity security = SmtpSecurity::StartTlsWhenOffered;
  // With a non-empty user the session logs in (by the best mechanism the server offers), also
  // with an empty password; without a user it does not.
  QString user;
  QString password;
  int connectTimeoutMs = 90000;
  int stallTimeoutMs = 300000;  // the transfer fails when less than one byte moved in this time
};

struct SmtpMessage {
  QString sender;
  // Addresses separated by ";" or ","; blanks around each are dropped, empty entries skipped. An
  // entry may be "Name <address>": the part between the angle brackets is the address.
  QString receivers;
  QString subject;
  QString body;
  // "ISO-8859-1" (a character it lacks becomes "?") or "UTF-8"; body and subject are sent in it,
  // the subject as an RFC 2047 encoded word when it is not plain ASCII.
  QByteArray charset = "ISO-8859-1";
  // Paths of files attached in this order, each under its file name, base64-encoded.
  QStringList attachments;
  QByteArray attachmentContentType = "application/text";
};

// One SMTP conversation. Header values (sender, receivers, subject) lose every CR and LF, so no
// value can add a header line; the body's line ends become CR LF.
//
// The progress and the refusals of the server come back through the four callbacks, in the order
// they happened, once send() has talked to the server: onConnect after the greeting, onSend after
// the server took the message, onClose after its answer to QUIT, each with status() holding that
// reply line ("250 2.0.0 Message accepted"); onError for every reply that refused a step (a
// receiver, the login, the sender, the message, STARTTLS), with the reply code and the reply's
// text. A refused receiver does not stop the others: the mail still goes to every accepted one.
class SmtpSession {
 public:
  std::function<void()> onConnect;
  std::function<void()> onSend;
  std::function<void()> onClose;
  std::function<void(int number, const QString& description)> onError;

  const QString& status() const { return m_status; }

  // Sends the message. Raises zamo::Error (the negated libcurl code and its text) when the
  // conversation failed without a refusal of the server: no connection, a TLS failure, STARTTLS
  // not offered under StartTls, a missing attachment (number 53, "Datei nicht gefunden: " + path),
  // no receiver at all, an unsupported charset, a time-out. The callbacks for what happened before
  // the failure have run by then.
  void send(const SmtpServer& server, const SmtpMessage& message);

 private:
  QString m_status;
};

}  // namespace zamo::net
