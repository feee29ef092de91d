#pragma once

#include <QString>

#include <memory>

namespace zamo {

namespace net {
class SmtpSession;
}

// All mail of the program leaves through clsEMail (log, test and support mails, the mails of the
// order import about a faulty order, a differing taxation or a refused new customer).
//
// Passwords never reach a line or a returned text: the SMTP password is masked in every status
// and error text (foundation/password_mask.h). The mail's body is sent as the caller gives it:
// callers that put order data into a mail mask card numbers and IBANs themselves.

// Sends one mail per gbSendEMail call through its own SMTP session, collecting the session's
// reports. One object may send several mails; each reports only its own.
class clsEMail {
 public:
  clsEMail();
  ~clsEMail();
  clsEMail(const clsEMail&) = delete;
  clsEMail& operator=(const clsEMail&) = delete;

  // Sends a mail from sSender to sReceiver (addresses separated by ";" or ",") with the subject
  // and the text sMessage, both in ISO-8859-1 (a character it lacks becomes "?"), and up to four
  // attachments (each a file path; an empty one is skipped, a later one is still attached), each
  // as "application/text".
  //
  // sSMTPServer is [prefix] host [":" port]: the port is the text after the first ":" (25 when
  // there is none); then a host text beginning exactly "SSL;" means implicit TLS and "TLS;"
  // STARTTLS, which the server must offer; the four characters are dropped. Without a prefix the
  // session uses STARTTLS when the server offers it and never goes on in plain after a STARTTLS
  // that failed. A lower-case prefix stays part of the host name. With a non-empty sSMTPUser the
  // session logs in with sSMTPUser and sSMTPPassword (also when that is empty).
  //
  // sStatusText receives the server's replies to the connection, to the message and to QUIT,
  // joined by ";". Each refusal of the server (a receiver, the login, the sender, the message)
  // adds "Error " + reply code + ": " + text to sErrorText, entries joined by ";"; then the result
  // is "False", else "True". Refusals write no line here; the callers log them.
  //
  // A failure without a refusal (no connection, a TLS failure, STARTTLS not offered under "TLS;",
  // a port text that is no number, a missing attachment) writes "FEHLER: E-Mail senden," +
  // description (shown in the list) and gives "False", with sStatusText holding the replies so
  // far and sErrorText empty.
  QString gbSendEMail(const QString& sSender, const QString& sReceiver, const QString& sSubject, const QString& sMessage,
                      const QString& sSMTPServer, const QString& sSMTPUser, const QString& sSMTPPassword,
                      QString& sStatusText, QString& sErrorText, const QString& sAttachmentFile = QString(),
                      const QString& sAttachmentFile2 = QString(), const QString& sAttachmentFile3 = QString(),
                      const QString& sAttachmentFile4 = QString());

 private:
  // The session's reports.
  void ConnectSMTP();
  void SendSMTP();
  void CloseSMTP();
  void ErrorSMTP(int Number, const QString& Description);
  void appendStatus();

  // Created anew by each gbSendEMail; released when the send ends, kept after a failure until the
  // next send or the object's end.
  std::unique_ptr<net::SmtpSession> oSMTPSession;
  QString m_statusText;
  QString m_errorText;
  QString m_password;  // of the current send, masked in the collected texts
};

// True when LOGEMailAddressReceiver, LOGEMailAddressSender and LOGEMailSMTPServer are all set (a
// text of blanks counts as set).
bool IsEMailConfigured();

// Mails the log file `logFile` as the only attachment, subject "ZAMO LOG-File", empty text, with
// the log-mail settings of [Interface]: with LOGEMailOption 1 only when gbErrorSinceMail is set,
// with 2 always; any other option sends nothing, writes nothing and gives false. Without complete
// settings: "FEHLER: E-Mail senden, Konfigurationsfehler", false. Sent without a refusal:
// "LOG-File per E-Mail gesendet: OK", true. Refusals: "FEHLER: E-Mail senden," + the error text.
// All lines are shown in the list. gbErrorSinceMail stays as it is.
bool SendLogEMail(const QString& logFile);

}  // namespace zamo
