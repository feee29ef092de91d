/*
 * Carries out GET and POST calls over HTTP and turns answers and failures into a bool, an optional
 * status record and log lines. Both calls build their request in shopRequest, reset the status,
 * and judge success by the answer's reason phrase. A GET also works its answer into XML text in
 * stages, from the raw bytes to a repaired text, and gives up with an empty response. Texts of a
 * call that may hold the password pass through Shown before they reach a log line. Transfer errors
 * end in transferFailed, where a setting can turn them into a success with a warning.
 */
#include "transfer/http_client.h"

#include "foundation/log.h"
#include "foundation/password_mask.h"
#include "foundation/payment_data_mask.h"
#include "foundation/replace_patterns.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/net/http.h"
#include "platform/xml/document.h"
#include "transfer/xml_clean_chars.h"

namespace zamo {
namespace {

// Zero and negative settings count as not set: 0 gives the fallback, 5000 stays 5000.
int orDefault(std::int32_t milliseconds, int fallback) { return milliseconds > 0 ? milliseconds : fallback; }

net::HttpRequest shopRequest(const QByteArray& method, const QString& url, const QString& user, const QString& password) {
  net::HttpRequest request;
  request.method = method;
  request.url = url;
  request.user = user;
  request.password = password;
  request.headers = {{"Content-Type", "text/xml"}};
  request.timeouts.resolveMs = orDefault(cfg.XMLHTTPResolveTimeout, 90000);
  request.timeouts.connectMs = orDefault(cfg.XMLHTTPConnectTimeout, 90000);
  // 43200000 ms are 12 hours, against 90 seconds for resolving and connecting: a long transfer may
  // go on, while an unreachable server is noticed soon.
  request.timeouts.sendMs = orDefault(cfg.XMLHTTPSendTimeout, 43200000);
  request.timeouts.receiveMs = orDefault(cfg.XMLHTTPReceiveTimeout, 43200000);
  return request;
}

// What a line may show of the texts of one call.
class Shown {
 public:
  explicit Shown(const QString& password) : m_password(password) {}
  // Masks the password only; content masks payment data as well and is meant for the texts of
  // answers.
  QString url(const QString& text) const { return maskPassword(text, m_password); }
  QString content(const QString& text) const { return maskPaymentData(maskPassword(text, m_password)); }

 private:
  // A reference, not a copy: the object must not outlive the password it was built from. Here it
  // lives inside the call that received the password.
  const QString& m_password;
};

void trace(const QString& line) { WriteLogExtended(gsLogFile, line); }

QString statusOf(const net::HttpResponse& answer) {
  return QString::number(answer.statusCode);
}

// The answer's text when its bytes gave no XML document: handed on as it came unless it claims to
// be XML, which must then parse, repaired if need be, or is dropped.
QString responseFromText(const QString& text, const Shown& shown) {
  trace(QStringLiteral("XMLHTTPGet-ReadResponseText (XMLText nicht lesbar): ") + shown.content(text));
  // The 14 characters must stand at the very start. A text with a blank before them counts as
  // plain text and is returned unparsed and unrepaired.
  if (text.left(14) != QLatin1String("<?xml version=")) {
    trace(QStringLiteral(
        "XMLHTTPGet-ReadResponseText Warnung: ResponseText ungültig, muss mit '<?xml version=' beginnen, Prüfung über StatusText"));
    return text;
  }
  xml::Document document;
  QString response = text;
  // The document serves only as a test; the text itself is returned, not the parser's rendering of
  // it.
  if (document.loadText(response)) return response;

  trace(QStringLiteral(
      "XMLHTTPGet-ReadResponseText LoadXML Warnung: ResponseText nicht valide, ReplacePatterns Ersetzung wird durchgeführt"));
  // A local copy, so whatever the call does with its argument, the setting stays as configured.
  QString patternFile = cfg.SellOrderImport.ReplacePatternsFile;
  response = gsApplyReplacePatterns(response, true, patternFile);
  if (document.loadText(response)) return response;

  WriteLog(gsLogFile, QStringLiteral("WARNUNG: XMLHTTPGet-ReadResponseText fehlerhaft oder Format/Zeichensatz ungültig"), true);
  WriteLog(gsLogFile, QStringLiteral("XML-Daten werden auf ungültige Zeichen geprüft und bereinigt..."), false);
  // Works on the text already changed by the replace patterns, so the repairs add up. It comes
  // last, after the milder step has failed to give a document that parses.
  response = gsXMLCleanChars(response);
  if (document.loadText(response)) return response;

  trace(QStringLiteral("XMLHTTPGet-ReadResponseText LoadXML Warnung: ResponseText nach ReplacePatterns Ersetzung immer noch "
                       "nicht valide, Prüfung über StatusText (XML 4.0)"));
  // The caller gets an empty response, but its result still depends on the reason phrase alone, so
  // XMLHTTPGet can give true with nothing in response.
  return QString();
}

// The failure line of a transfer: an error, or with XMLHTTPWarningOnly a warning that counts as
// success.
bool transferFailed(const QString& operation, const Error& error, const Shown& shown, HTTPAnswerStatus* status) {
  // The error's description is masked too, since it may repeat the address with the password in
  // it.
  const QString tail = operation + QString::number(error.number()) + QLatin1Char('/') + shown.url(error.description());
  if (cfg.XMLHTTPWarningOnly) {
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: ") + tail, true);
    // The result alone does not tell this case from a real success; a caller that must know has to
    // pass status and read this flag.
    if (status) status->warningOnly = true;
    return true;
  }
  WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + tail, true);
  return false;
}

bool sendFailed(const QString& address, const Error& error, bool requestSent, const Shown& shown,
                HTTPAnswerStatus* status) {
  // For such an address it is enough that the request went out; a missing answer is no failure,
  // and status keeps its reset values. The test ignores letter case and sees only the part before
  // "?", so "/Function=abc" matches, but the same text among the parameters does not.
  if (requestSent && address.toLower().contains(QLatin1String("/function="))) {
    WriteLog(gsLogFile, QStringLiteral("POST Befehl auf internem ZAMO-Port OK"), true);
    return true;
  }
  return transferFailed(QStringLiteral("XML-HTTP-Übertragung Status senden "), error, shown, status);
}

}  // namespace

bool XMLHTTPGet(const QString& url, const QString& user, const QString& password, QString& response, bool log,
                HTTPAnswerStatus* status) {
  const Shown shown(password);
  // Reset before anything can fail, so a reused record does not show the values of an earlier
  // call.
  if (status) *status = HTTPAnswerStatus{};
  if (log) trace(QStringLiteral("XMLHTTPGet-Start: ") + shown.content(response) + QStringLiteral(" -> ") + shown.url(url));
  try {
    const net::HttpResponse answer = net::httpRequest(shopRequest("GET", url, user, password));
    trace(QStringLiteral("XMLHTTPGet-LoadResponseStream (XMLStatus=") + statusOf(answer) + QLatin1Char('-') +
          answer.reasonPhrase + QLatin1Char(')'));
    if (status) *status = HTTPAnswerStatus{true, answer.statusCode, answer.reasonPhrase};

    xml::Document document;
    // The raw bytes are tried before any decoding to text. An empty string marks failure and leads
    // to the text route below.
    response = document.loadBytes(answer.body) ? document.xml() : QString();
    trace(QStringLiteral("XMLHTTPGet-ReadXMLTextFromObject: ") + shown.content(response));
    if (response.isEmpty()) response = responseFromText(answer.text(), shown);

    if (log) {
      trace(QStringLiteral("XMLHTTPGet-Status/StatusText/ResponseText 6.0: ") + statusOf(answer) + QStringLiteral(" - ") +
            answer.reasonPhrase + QStringLiteral(" - ") + QStringLiteral("\r\n") + shown.content(response));
    }
    // The exact phrase decides, not the code: a 204 with "No Content" gives false. A caller that
    // needs the code finds it in status.
    return answer.reasonPhrase == QLatin1String("OK");
  } catch (const Error& error) {
    // Without log a failure stays silent and is always false, even where XMLHTTPWarningOnly would
    // have made it a success.
    if (!log) return false;
    return transferFailed(QStringLiteral("XML-HTTP-Übertragung Daten abholen "), error, shown, status);
  }
}

bool XMLHTTPSend(const QString& url, const QString& user, const QString& password, HTTPAnswerStatus* status) {
  const Shown shown(password);
  if (status) *status = HTTPAnswerStatus{};
  // Only the first "?" splits: "a?b=1&c=2?d" posts "b=1&c=2?d" to "a". Without one the whole text
  // is the address and the body is empty.
  const qsizetype question = url.indexOf(QLatin1Char('?'));
  const QString address = question < 0 ? url : url.left(question);
  const QString body = question < 0 ? QString() : url.mid(question + 1);
  trace(QStringLiteral("XMLHTTPSend-Start: ") + shown.url(address));
  trace(QStringLiteral("XMLHTTPSend-Parameter: ") + shown.url(body));
  try {
    net::HttpRequest request = shopRequest("POST", address, user, password);
    request.body = body.toUtf8();
    const net::HttpResponse answer = net::httpRequest(request);
    trace(QStringLiteral("XMLHTTPSend-Status/StatusText: ") + statusOf(answer) + QStringLiteral(" - ") + answer.reasonPhrase);
    if (status) *status = HTTPAnswerStatus{true, answer.statusCode, answer.reasonPhrase};
    return answer.reasonPhrase == QLatin1String("OK");
  } catch (const net::HttpTransferError& error) {
    // Only this error type knows whether the request had gone out, so it has its own handler ahead
    // of the general one, which passes false and so rules out the "/function=" exception.
    return sendFailed(address, error, error.requestSent(), shown, status);
  } catch (const Error& error) {
    return sendFailed(address, error, false, shown, status);
  }
}

}  // namespace zamo
