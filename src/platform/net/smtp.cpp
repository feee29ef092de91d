/*
 * Sends one mail through libcurl and reports the server's replies to the caller's callbacks.
 * SmtpSession::send() first checks and encodes everything into a Prepared, then runs converse(), a
 * second time in plain if STARTTLS is optional and was not offered. During a conversation
 * onDebug() feeds the protocol lines to a Transcript, which turns replies into a list of events.
 * The callbacks run only after the last conversation has ended, in the order of the events.
 * Refusals by the server go to onError, other failures are raised.
 */
#include "platform/net/smtp.h"

#include "platform/net/curl_easy.h"
#include "platform/values/error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>

namespace zamo::net {
namespace {

using detail::CurlEasy;
using detail::CurlList;

// One reportable step of the conversation, stored so that callbacks run after the transfer and not
// from inside libcurl's debug function.
struct Event {
  enum class Kind { Connect, Send, Close, Error };
  Kind kind;
  QString status;  // Connect, Send, Close: the reply line
  int number = 0;  // Error: the reply code and text
  QString description;

  static Event progress(Kind kind, const QString& line) { return Event{kind, line, 0, QString()}; }
};

// Follows the conversation through libcurl's debug output: which command a reply answers, what
// EHLO offered, and the events the session reports. Never sees a password: the login's lines are
// only looked at for their first word.
class Transcript {
 public:
  void clientData(const char* data, size_t size) {
    QByteArray line(data, static_cast<qsizetype>(size));
    const qsizetype end = line.indexOf(' ');
    m_lastVerb = (end < 0 ? line : line.left(end)).trimmed().toUpper();
    m_commandSent = true;
  }

  // Takes pieces of any size: bytes after the last line feed wait in m_pending until the rest of
  // their line arrives.
  void serverData(const char* data, size_t size) {
    m_pending.append(data, static_cast<qsizetype>(size));
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
      QByteArray line = m_pending.left(end);
      m_pending.remove(0, end + 1);
      if (line.endsWith('\r')) line.chop(1);
      serverLine(line);
    }
  }

  bool startTlsOffered() const { return m_startTlsOffered; }
  bool refused() const { return m_refused; }
  const QList<Event>& events() const { return m_events; }

 private:
  // Gathers the lines of one reply. "550-No such" followed by "550 user" leads to a single reply()
  // call with code 550, and the collected texts become "No such user" if it is an error. Lines
  // that do not start with a number are dropped.
  void serverLine(const QByteArray& line) {
    bool numeric = false;
    const int code = line.left(3).toInt(&numeric);
    if (line.size() < 3 || !numeric) return;
    m_replyTexts << QString::fromLatin1(line.mid(4));
    // Only the first word after the code counts, in a continued line ("250-STARTTLS") as well as
    // in the last one ("250 STARTTLS"). This has to come before the return for continued lines.
    if (m_lastVerb == "EHLO" && line.mid(4).trimmed().toUpper().split(' ').value(0) == "STARTTLS") m_startTlsOffered = true;
    if (line.size() > 3 && line[3] == '-') return;  // the reply goes on
    reply(code, QString::fromLatin1(line));
    m_replyTexts.clear();
  }

  // Sorts one complete reply by the state of the conversation; the order of the branches matters.
  // The message itself is not a command, so m_lastVerb is still "DATA" when its answer arrives,
  // and m_awaitingDataEnd must be tested first: 354 sets the flag, and the following 250 then
  // becomes the Send event.
  void reply(int code, const QString& lastLine) {
    const bool refusal = code >= 400;
    if (!m_commandSent) {  // the greeting
      if (refusal) {
        error(code);
      } else {
        m_events.append(Event::progress(Event::Kind::Connect, lastLine));
      }
    } else if (m_awaitingDataEnd) {  // the answer to the message itself
      m_awaitingDataEnd = false;
      if (refusal) {
        error(code);
      } else {
        m_events.append(Event::progress(Event::Kind::Send, lastLine));
      }
    } else if (m_lastVerb == "QUIT") {
      // Tested before the refusal branch, so the answer to QUIT closes the conversation whatever
      // its code.
      m_events.append(Event::progress(Event::Kind::Close, lastLine));
    } else if (m_lastVerb == "DATA" && code == 354) {
      m_awaitingDataEnd = true;
    } else if (refusal && m_lastVerb != "EHLO") {  // a refused EHLO is retried as HELO
      error(code);
    }
  }

  void error(int code) {
    // Tells send() that the server's refusal is already among the events, so that it neither tries
    // again in plain nor raises. The texts are still there, since serverLine() clears them only
    // after reply() returns.
    m_refused = true;
    m_events.append(Event{Event::Kind::Error, QString(), code, m_replyTexts.join(QLatin1Char(' ')).trimmed()});
  }

  QByteArray m_pending;
  // Texts of the reply being read, without their codes; emptied once its last line was handled.
  QStringList m_replyTexts;
  QByteArray m_lastVerb;
  bool m_commandSent = false;
  bool m_awaitingDataEnd = false;
  bool m_startTlsOffered = false;
  bool m_refused = false;
  QList<Event> m_events;
};

// The data is not NUL-terminated, so the size goes along. Message content and TLS records have
// other info types and are passed over. libcurl requires the return value 0.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* transcript = static_cast<Transcript*>(user);
  if (type == CURLINFO_HEADER_IN) transcript->serverData(data, size);
  if (type == CURLINFO_HEADER_OUT) transcript->clientData(data, size);
  return 0;
}

// A line break inside a sender, receiver or subject would end its header line and begin another.
// Breaks are dropped without a substitute.
QString withoutLineBreaks(QString value) {
  value.remove(QLatin1Char('\r'));
  value.remove(QLatin1Char('\n'));
  return value;
}

// The charset name is matched without regard to case. Other charsets raise, which happens in
// prepare(), before any connection is made.
QByteArray encodeText(const QString& text, const QByteArray& charset) {
  const QByteArray name = charset.toUpper();
  if (name == "ISO-8859-1") return text.toLatin1();
  if (name == "UTF-8") return text.toUtf8();
  throw Error(detail::curlErrorNumber(CURLE_BAD_FUNCTION_ARGUMENT),
              QStringLiteral("Unsupported mail charset %1").arg(QString::fromLatin1(charset)));
}

// A header value as RFC 2047 encoded words when it is not plain printable ASCII; each word stays
// within the 75 characters the standard allows.
QByteArray headerValue(const QString& value, const QByteArray& charset) {
  bool plain = true;
  for (const QChar ch : value) plain = plain && ch.unicode() >= 0x20 && ch.unicode() < 0x7F;
  if (plain) return value.toLatin1();
  QByteArray out;
  QByteArray chunk;
  const auto flush = [&] {
    if (chunk.isEmpty()) return;
    if (!out.isEmpty()) out.append(' ');
    // With 42 bytes a word has 73 characters for ISO-8859-1 (15 in front, 56 of base64, 2 behind)
    // and 68 for UTF-8. The charset name counts towards the limit, so a longer one would need a
    // smaller chunk.
    out.append("=?" + charset + "?B?" + chunk.toBase64() + "?=");
    chunk.clear();
  };
  for (qsizetype i = 0; i < value.size(); ++i) {
    // A character outside the basic plane takes two QChars, which must be encoded together. Adding
    // whole characters also keeps a multi-byte one from being split between two words, as each
    // word is decoded by itself.
    const qsizetype length = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
    const QByteArray bytes = encodeText(value.mid(i, length), charset);
    if (chunk.size() + bytes.size() > 42) flush();  // 42 bytes are 56 base64 characters
    chunk.append(bytes);
    i += length - 1;
  }
  flush();
  return out;
}

// "Name <address>" gives the address; anything else is the address itself.
QByteArray addressOf(const QString& entry) {
  const QString trimmed = entry.trimmed();
  const qsizetype open = trimmed.lastIndexOf(QLatin1Char('<'));
  const qsizetype close = trimmed.lastIndexOf(QLatin1Char('>'));
  if (open >= 0 && close > open) return trimmed.mid(open + 1, close - open - 1).trimmed().toUtf8();
  return trimmed.toUtf8();
}

QStringList receiverEntries(const QString& receivers) {
  QStringList entries;
  for (QString entry : withoutLineBreaks(receivers).split(QLatin1Char(';'))) {
    for (const QString& part : entry.split(QLatin1Char(','))) {
      if (!part.trimmed().isEmpty()) entries << part.trimmed();
    }
  }
  return entries;
}

QString withCrLf(const QString& text) {
  QString normalised = text;
  // CRLF pairs must become single line feeds first; otherwise the next step would turn each pair
  // into two breaks.
  normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  normalised.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return normalised;
}

QByteArray dateHeader() {
  const QDateTime now = QDateTime::currentDateTime();
  // Minutes east of UTC, taken from the same moment as the printed time. 120 gives "+0200" and
  // -210 gives "-0330"; the sign is written separately, so the digits use the absolute value.
  const int offset = now.offsetFromUtc() / 60;
  const QString zone = QStringLiteral("%1%2%3")
                           .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                           .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                           .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
  // The C locale gives English day and month names, as mail headers need, whatever the system's
  // language.
  return "Date: " + QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() + zone.toLatin1();
}

// What every attempt sends, prepared once.
struct Prepared {
  QByteArray url;
  QByteArray sender;
  QList<QByteArray> receivers;
  QList<QByteArray> headers;
  QByteArray body;
  QByteArray bodyType;
  QList<QByteArray> attachments;
};

// Does the checks that need no server: port range, at least one receiver, charset, and the
// presence of the attachments. A failure here raises before a connection is opened.
Prepared prepare(const SmtpServer& server, const SmtpMessage& message) {
  Prepared prepared;
  if (server.port < 0 || server.port > 65535) {
    throw Error(detail::curlErrorNumber(CURLE_URL_MALFORMAT), QStringLiteral("Invalid port number %1").arg(server.port));
  }
  const bool implicit = server.security == SmtpSecurity::ImplicitTls;
  prepared.url = (implicit ? "smtps://" : "smtp://") + server.host.toUtf8();
  // Port 0 leaves the choice to libcurl, which takes the default of the URL's scheme.
  if (server.port > 0) prepared.url += ':' + QByteArray::number(server.port);

  const QString sender = withoutLineBreaks(message.sender);
  prepared.sender = addressOf(sender);
  const QStringList receivers = receiverEntries(message.receivers);
  for (const QString& receiver : receivers) prepared.receivers << addressOf(receiver);
  if (prepared.receivers.isEmpty()) {
    throw Error(detail::curlErrorNumber(CURLE_SEND_ERROR), QStringLiteral("No receiver address given"));
  }
  prepared.headers << dateHeader() << "From: " + sender.toUtf8() << "To: " + receivers.join(QStringLiteral(", ")).toUtf8()
                   << "Subject: " + headerValue(withoutLineBreaks(message.subject), message.charset.toUpper());
  prepared.body = encodeText(withCrLf(message.body), message.charset);
  prepared.bodyType = "text/plain; charset=" + message.charset.toUpper();
  for (const QString& path : message.attachments) {
    if (!QFileInfo(path).isFile()) throw Error(errors::kFileNotFound, QStringLiteral("Datei nicht gefunden: ") + path);
    prepared.attachments << QFile::encodeName(path);
  }
  return prepared;
}

// Owns the MIME tree. Freeing the root frees its parts too, so the part pointers in converse()
// need no release of their own.
class Mime {
 public:
  explicit Mime(CURL* curl) : m_mime(curl_mime_init(curl)) {}
  ~Mime() { curl_mime_free(m_mime); }
  Mime(const Mime&) = delete;
  Mime& operator=(const Mime&) = delete;
  curl_mime* get() const { return m_mime; }

 private:
  curl_mime* m_mime;
};

// One conversation with the server under the given STARTTLS rule.
CURLcode converse(const SmtpServer& server, const SmtpMessage& message, const Prepared& prepared, long useSsl,
                  Transcript& transcript, QString& failure) {
  CurlEasy curl;
  curl.set(CURLOPT_URL, prepared.url.constData());
  curl.set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl.set(CURLOPT_USE_SSL, useSsl);
  curl.verifyTls();
  curl.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(server.connectTimeoutMs));
  curl.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Rounded up to whole seconds, 1500 ms to 2, and at least 1, because 0 would turn the stall
  // check off.
  curl.set(CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(server.stallTimeoutMs + 999) / 1000));
  curl.set(CURLOPT_FORBID_REUSE, 1L);  // QUIT, and its reply, within the transfer
  if (!server.user.isEmpty()) {
    curl.setText(CURLOPT_USERNAME, server.user);
    curl.setText(CURLOPT_PASSWORD, server.password);
  }
  curl.set(CURLOPT_MAIL_FROM, prepared.sender.constData());
  CurlList receivers;
  for (const QByteArray& receiver : prepared.receivers) receivers.append(receiver);
  curl.set(CURLOPT_MAIL_RCPT, receivers.get());
  // A refused receiver does not end the conversation (libcurl 7.88 spells the option this way).
  curl.set(CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
  CurlList headers;
  for (const QByteArray& header : prepared.headers) headers.append(header);
  // Together with a MIME body libcurl writes this list as the mail's own header lines and adds the
  // MIME headers itself.
  curl.set(CURLOPT_HTTPHEADER, headers.get());

  Mime mime(curl.get());
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl.check(curl_mime_data(text, prepared.body.constData(), static_cast<size_t>(prepared.body.size())));
  curl.check(curl_mime_type(text, prepared.bodyType.constData()));
  curl.check(curl_mime_encoder(text, "quoted-printable"));
  for (const QByteArray& path : prepared.attachments) {
    curl_mimepart* file = curl_mime_addpart(mime.get());
    // libcurl reads the file during the transfer and uses the last part of its path as the
    // attachment's name.
    curl.check(curl_mime_filedata(file, path.constData()));
    curl.check(curl_mime_type(file, message.attachmentContentType.constData()));
    curl.check(curl_mime_encoder(file, "base64"));
  }
  curl.set(CURLOPT_MIMEPOST, mime.get());

  curl.set(CURLOPT_VERBOSE, 1L);  // feeds the debug function, which writes nothing itself
  curl.set(CURLOPT_DEBUGFUNCTION, &onDebug);
  curl.set(CURLOPT_DEBUGDATA, &transcript);
  const CURLcode code = curl.perform();
  if (code != CURLE_OK) failure = curl.describe(code);
  return code;
}

}  // namespace

void SmtpSession::send(const SmtpServer& server, const SmtpMessage& message) {
  const Prepared prepared = prepare(server, message);
  long useSsl = CURLUSESSL_NONE;
  // CURLUSESSL_ALL makes libcurl give up rather than log in without TLS. An smtps URL is encrypted
  // from the start and needs no STARTTLS.
  if (server.security != SmtpSecurity::ImplicitTls) useSsl = CURLUSESSL_ALL;

  Transcript transcript;
  QString failure;
  CURLcode code = converse(server, message, prepared, useSsl, transcript, failure);
  // Without STARTTLS in the server's EHLO (or with EHLO refused, which leaves only HELO) libcurl
  // stops before anything but EHLO went out; then talk again in plain.
  const bool notOffered = (code == CURLE_USE_SSL_FAILED || code == CURLE_REMOTE_ACCESS_DENIED) &&
                          !transcript.startTlsOffered() && !transcript.refused();
  if (server.security == SmtpSecurity::StartTlsWhenOffered && notOffered) {
    // Drops the first attempt's events, or its greeting would be reported as a second Connect.
    transcript = Transcript();
    failure.clear();
    code = converse(server, message, prepared, CURLUSESSL_NONE, transcript, failure);
  }

  for (const Event& event : transcript.events()) {
    switch (event.kind) {
      case Event::Kind::Connect:
      case Event::Kind::Send:
      case Event::Kind::Close: {
        // Set before the callback runs, so that the status already holds the reply being reported.
        m_status = event.status;
        const std::function<void()>& callback =
            event.kind == Event::Kind::Connect ? onConnect : event.kind == Event::Kind::Send ? onSend : onClose;
        if (callback) callback();
        break;
      }
      case Event::Kind::Error:
        if (onError) onError(event.number, event.description);
        break;
    }
  }
  // Covers failures without a refusing reply, such as an unknown host or a time-out; refusals have
  // already gone through onError.
  if (code != CURLE_OK && !transcript.refused()) throw Error(detail::curlErrorNumber(code), failure);
}

}  // namespace zamo::net
