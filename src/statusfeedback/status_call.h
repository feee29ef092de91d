#pragma once

#include <QString>

namespace zamo {

namespace db {
class Recordset;
}

// One report to the shop, built from a shop URL template (XMLHTTPStatusChange and the three
// templates of the sweeps). A template is
// - empty: the caller makes no call and says what it does instead;
// - "{PLENTY}" in any letter case: the report goes to the shop connector
//   (transfer/plenty_connector.h), where the caller has a connector route;
// - "POST:" (capital letters, first five characters) and a URL: an HTTP POST of the part behind
//   the first "?" to the part before it;
// - anything else: a URL fetched by HTTP GET.
// Placeholders ("$ORDERNR$", ...) are filled by the caller, each at every occurrence, in the
// caller's order (gsReplaceAll); one it does not fill goes out as written. Values that name an
// order, a parcel, a recipient or a carrier are URL-encoded (gsURLEncode), so that a shop order id
// holding "&", "#" or "?" can neither add parameters, cut the URL nor move the POST split.
//
// A call keeps no state: the template is copied for each call and nothing is cached.

// Whether the template chooses the shop connector: "{PLENTY}" in any letter case, nothing else.
bool isConnectorTemplate(const QString& urlTemplate);

// The value of "$SALDO$": the balance of the account for today (gnAccountBalance), as the
// conversion helper writes it, URL-encoded. Failures of the database raise zamo::Error.
QString encodedBalance(const QString& account);

// "&" + name + "=" + the URL-encoded value as text, for every column of the current row from
// position `first` on, in column order; the names as the record set reports them, not encoded.
// Empty when the row has no such column.
QString userFieldPairs(db::Recordset& row, int first);

// How a sent status call went.
struct StatusCallResult {
  // The transport reported success: the reason phrase of the answer was exactly "OK", or a failed
  // transfer counted as success (XMLHTTPWarningOnly; a "/function=" POST that got through).
  bool success = false;
  // The call went out as POST (the template began "POST:").
  bool post = false;
  // The success came only from XMLHTTPWarningOnly: the shop was not reached, so nothing may be
  // recorded as reported; the transport wrote its warning line.
  bool warningOnly = false;
  // The answer of a GET (transfer/http_client.h), as a log line may show it: the shop password
  // and payment data masked. Empty for a POST.
  QString shownReply;
};

// Sends a filled URL with XMLHTTPUser and XMLHTTPPassword: a URL beginning "POST:" without those
// five characters by XMLHTTPSend, any other by XMLHTTPGet with its logging on. The transport
// writes its own error and trace lines; the caller writes its success or failure line.
StatusCallResult sendStatusCall(const QString& url);

// A built URL as a log line may show it: XMLHTTPPassword masked as written and URL-encoded.
QString shownUrl(const QString& url);

}  // namespace zamo
