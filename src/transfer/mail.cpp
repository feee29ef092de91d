/*
 * Sends mails over SMTP and turns the session's callbacks into the status and error texts that a
 * caller gets back. A send splits the server text into host, port and security mode, builds the
 * message and hands both to a new session. While that runs, the session calls back into the
 * object, which gathers replies and refusals in members; these are copied to the caller's
 * references afterwards. The log mail is built on top: it checks option and settings first, then
 * sends through a local object and logs the outcome.
 */
#include "transfer/mail.h"

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/password_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/net/smtp.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// The server text split as gbSendEMail reads it: the port first, then the prefix.
net::SmtpServer serverOf(const QString& serverText) {
  // The port is cut off before the prefix is looked at, so "SSL;host:465" gives port 465 first,
  // then "SSL;host", then ImplicitTls with host "host". Without a prefix, security keeps the
  // default of net::SmtpServer.
  net::SmtpServer server;
  QString host = serverText;
  server.port = 25;
  const qsizetype colon = serverText.indexOf(QLatin1Char(':'));
  if (colon >= 0) {
    host = serverText.left(colon);
    // Everything behind the first colon has to convert as a number. The call runs inside the try
    // block of gbSendEMail, so a conversion that raises Error ends as a failed send and not in the
    // caller.
    server.port = oConvertHelper.toLong(Variant(serverText.mid(colon + 1)));
  }
  const QString prefix = host.left(4);
  if (prefix == QLatin1String("SSL;") || prefix == QLatin1String("TLS;")) {
    server.security = prefix == QLatin1String("SSL;") ? net::SmtpSecurity::ImplicitTls : net::SmtpSecurity::StartTls;
    host = host.mid(4);
  }
  server.host = host;
  return server;
}

}  // namespace

clsEMail::clsEMail() = default;
// Defined here and not in the header, because destroying the unique_ptr needs the complete
// SmtpSession, which the header only declares.
clsEMail::~clsEMail() = default;

QString clsEMail::gbSendEMail(const QString& sSender, const QString& sReceiver, const QString& sSubject,
                              const QString& sMessage, const QString& sSMTPServer, const QString& sSMTPUser,
                              const QString& sSMTPPassword, QString& sStatusText, QString& sErrorText,
                              const QString& sAttachmentFile, const QString& sAttachmentFile2,
                              const QString& sAttachmentFile3, const QString& sAttachmentFile4) {
  // Replaces a session that an earlier failed send may have left behind. The texts are cleared
  // with it, so that replies of that send cannot appear in this result.
  oSMTPSession = std::make_unique<net::SmtpSession>();
  sStatusText.clear();
  sErrorText.clear();
  m_statusText.clear();
  m_errorText.clear();
  // Has to be set before the session runs, since the callbacks mask their texts with it.
  m_password = sSMTPPassword;
  try {
    // The callbacks capture this. That holds because the object owns the session and can be
    // neither copied nor moved.
    oSMTPSession->onConnect = [this] { ConnectSMTP(); };
    oSMTPSession->onSend = [this] { SendSMTP(); };
    oSMTPSession->onClose = [this] { CloseSMTP(); };
    oSMTPSession->onError = [this](int number, const QString& description) { ErrorSMTP(number, description); };

    net::SmtpServer server = serverOf(sSMTPServer);
    if (!sSMTPUser.isEmpty()) {
      server.user = sSMTPUser;
      server.password = sSMTPPassword;
    }
    net::SmtpMessage message;
    message.sender = sSender;
    message.receivers = sReceiver;
    message.subject = sSubject;
    message.body = sMessage;
    message.charset = "ISO-8859-1";
    for (const QString* attachment : {&sAttachmentFile, &sAttachmentFile2, &sAttachmentFile3, &sAttachmentFile4}) {
      if (!attachment->isEmpty()) message.attachments << *attachment;
    }
    message.attachmentContentType = "application/text";
    oSMTPSession->send(server, message);
  } catch (const Error& error) {
    // The Error's text goes to the log only. Refusals gathered before it stay in m_errorText and
    // are not handed out, so sErrorText is still empty here.
    WriteLog(gsLogFile, QStringLiteral("FEHLER: E-Mail senden,") + maskPassword(error.description(), m_password), true);
    sStatusText = m_statusText;
    return QStringLiteral("False");
  }
  oSMTPSession.reset();
  sStatusText = m_statusText;
  // Refusals do not arrive as exceptions but through ErrorSMTP, so a send that returned normally
  // still counts as failed when one was collected.
  if (!m_errorText.isEmpty()) {
    sErrorText = m_errorText;
    return QStringLiteral("False");
  }
  return QStringLiteral("True");
}

void clsEMail::appendStatus() {
  // The separator comes only after existing text: replies "220 a" and "250 b" give "220 a;250 b".
  if (!m_statusText.isEmpty()) m_statusText += QLatin1Char(';');
  m_statusText += maskPassword(oSMTPSession->status(), m_password);
}

void clsEMail::ConnectSMTP() { appendStatus(); }
void clsEMail::SendSMTP() { appendStatus(); }
void clsEMail::CloseSMTP() { appendStatus(); }

void clsEMail::ErrorSMTP(int Number, const QString& Description) {
  // Two refusals read "Error 550: x;Error 554: y". The description is masked before it is stored,
  // so callers can log the text as it is.
  m_errorText += (m_errorText.isEmpty() ? QStringLiteral("Error ") : QStringLiteral(";Error ")) + QString::number(Number) +
                 QStringLiteral(": ") + maskPassword(Description, m_password);
}

bool IsEMailConfigured() {
  return !oConvertHelper.isEmpty(Variant(cfg.LOGEMailAddressReceiver)) &&
         !oConvertHelper.isEmpty(Variant(cfg.LOGEMailAddressSender)) &&
         !oConvertHelper.isEmpty(Variant(cfg.LOGEMailSMTPServer));
}

bool SendLogEMail(const QString& logFile) {
  if (cfg.LOGEMailOption == 1) {
    if (!gbErrorSinceMail) return false;
  } else if (cfg.LOGEMailOption != 2) {
    return false;
  }
  if (!IsEMailConfigured()) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: E-Mail senden, Konfigurationsfehler"), true);
    return false;
  }
  clsEMail mail;
  QString status;
  QString errors;
  const bool sent = mail.gbSendEMail(cfg.LOGEMailAddressSender, cfg.LOGEMailAddressReceiver, QStringLiteral("ZAMO LOG-File"),
                                     QString(), cfg.LOGEMailSMTPServer, cfg.LOGEMailSMTPUser, cfg.LOGEMailSMTPPassword,
                                     status, errors, logFile) == QLatin1String("True");
  if (sent) WriteLog(gsLogFile, QStringLiteral("LOG-File per E-Mail gesendet: OK"), true);
  // After a failure by exception, errors is empty and gbSendEMail has already written its line, so
  // the failure is not logged twice.
  if (!errors.isEmpty()) WriteLog(gsLogFile, QStringLiteral("FEHLER: E-Mail senden,") + errors, true);
  return sent;
}

}  // namespace zamo
