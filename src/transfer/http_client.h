#pragma once

#include <QString>

namespace zamo {

// The HTTP client of the shop URLs: every GET and POST that the import run, the export run, the
// DUMMY order answer and the status feedback send to a shop. Each call is synchronous, makes its
// own request and keeps nothing between calls. It reads at every call, from cfg: the four
// XMLHTTP...Timeout values of [Interface] (milliseconds; 0 or less counts as the loader's
// default, 90000 for resolve and connect, 43200000 for send and receive), XMLHTTPWarningOnly, and
// for GET the ReplacePatternsFile of [SellOrderImport].
//
// Both send the header "Content-Type: text/xml" and, when user is not empty, answer the shop's
// authentication challenge with user and password. Only http and https URLs are fetched, and
// certificates are verified (platform/net/http.h).
//
// Success is the reason phrase of the answer's status line being exactly "OK" (letter case
// counts; the status code is only logged): "200 Ok" fails, "500 OK" succeeds. An HTTP error
// status writes no line here.
//
// Lines go to gsLogFile. Trace lines reach the extended log only. Every line that shows a URL, a
// POST body or an answer has the password argument masked, as written and URL-encoded
// (foundation/password_mask.h); answers also have card numbers and IBANs masked
// (foundation/payment_data_mask.h).

// The status line of an answer: `answered` is false when no answer came (the transfer failed),
// else `code` and `reason` are the status code and the reason phrase as the server wrote them.
// `warningOnly` is true when the transfer failed and XMLHTTPWarningOnly made the call count as a
// success all the same (its warning line was written): nothing reached the peer.
struct HTTPAnswerStatus {
  bool answered = false;
  int code = 0;
  QString reason;
  bool warningOnly = false;
};

// GET of url. On return `response` holds:
// - the answer's body parsed as an XML document from its bytes (its own declaration deciding the
//   encoding), as that document's serialisation;
// - else the body as text (decoded by the answer's charset, UTF-8 when it names none): a text that
//   does not begin exactly with "<?xml version=" unchanged (the shop's text for no orders), one
//   that does only as far as it parses as XML: as it came, else after the replace patterns
//   (characters before the first "<" dropped), else after gsXMLCleanChars (with the warning
//   "WARNUNG: XMLHTTPGet-ReadResponseText fehlerhaft oder Format/Zeichensatz ungültig"), else the
//   empty text.
// The result follows the reason phrase alone, also when no XML could be read.
//
// A failed transfer (name not found, connection refused, time-out, certificate refused, a
// malformed URL or another scheme) leaves `response` as it came in. With log it writes
// "FEHLER: XML-HTTP-Übertragung Daten abholen " + number + "/" + description and gives false, or
// with XMLHTTPWarningOnly "WARNUNG: ..." with the same tail and true; without log it writes nothing
// and gives false. `log` also switches the trace lines "XMLHTTPGet-Start: " and
// "XMLHTTPGet-Status/StatusText/ResponseText 6.0: "; the other trace lines are written always.
// `status`, when given, receives the answer's status line, so that a caller can tell a failed
// transfer that XMLHTTPWarningOnly turned into success, and name the status of a refused fetch.
bool XMLHTTPGet(const QString& url, const QString& user, const QString& password, QString& response, bool log = true,
                HTTPAnswerStatus* status = nullptr);

// POST: url is split at its first "?"; the part before it is the address, the part after it (sent
// as UTF-8; empty without "?") the body. The answer's body is not read.
//
// A failed transfer gives "FEHLER: XML-HTTP-Übertragung Status senden " + number + "/" +
// description and false, or with XMLHTTPWarningOnly "WARNUNG: ..." and true. Except: when the
// address, in lower case, contains "/function=" (the program's own HTTP requester, which may
// close without a proper answer) and the whole request reached the server before the failure,
// it writes "POST Befehl auf internem ZAMO-Port OK" and gives true. A request that did not get
// through (connection refused, reset before the body was read) is a failure like any other.
// `status`, when given, receives the answer's status line as XMLHTTPGet gives it.
bool XMLHTTPSend(const QString& url, const QString& user, const QString& password, HTTPAnswerStatus* status = nullptr);

}  // namespace zamo
