/*
 * Handles an order that only brings in articles and then reports the customer's account back to
 * the shop. ImportDummyOrder updates the articles, fills the status URL template step by step and
 * sends it by POST or GET. The optional account columns are checked by accountColumns before
 * accountFieldPairs puts them into a statement. Once the articles are updated, a failure in
 * sending is only logged and the result stays true.
 */
#include "orderimport/dummy_orders.h"

#include <QStringList>
#include <optional>

#include "articleimport/article_matching.h"
#include "erp/accounting_lookups.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/password_mask.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/text_utils.h"
#include "foundation/url_encode.h"
#include "partners/partner_support.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/http_client.h"

namespace zamo {
namespace {

const QString kPostPrefix = QStringLiteral("POST:");

// The columns of XMLHTTPKontokorrentUserFields, each trimmed; nothing when an entry is no plain
// column name, after the error line. The list goes into the statement as it stands, so every
// entry must be a bare name.
std::optional<QStringList> accountColumns(const QString& orderNumber) {
  QStringList columns;
  for (const QString& entry : cfg.XMLHTTPKontokorrentUserFields.split(u',')) {
    const QString column = entry.trimmed();
    try {
      // Reports a bad entry by raising. The error is caught here and becomes a log line, so a
      // wrong setting does not end the import with an error. The first bad entry discards the
      // whole list.
      requirePlainName(column);
    } catch (const Error&) {
      WriteLog(gsLogFile,
               QStringLiteral("FEHLER: XMLHTTPKontokorrentUserFields enthält keinen gültigen Spaltennamen: '") + column +
                   QStringLiteral("', Rückmeldung an den Shop nicht gesendet, Bestell-Nr: ") + orderNumber,
               true);
      return std::nullopt;
    }
    columns << column;
  }
  return columns;
}

// "&" + column + "=" + URL-encoded value for each column of the account's row, in column order;
// the empty text without a row.
QString accountFieldPairs(const QStringList& columns, const QString& account) {
  ol::Mandant& mandant = loggedInMandant();
  db::Recordset row = mandant.database().openRecordset(
      QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
          QStringLiteral(" FROM KHKKontokorrent WHERE Mandant=? AND Kto=?"),
      {Variant(mandant.number()), Variant(account)}, ol::kOpenStatic, ol::kLockReadOnly);
  QString pairs;
  if (!row.isEOF()) {
    for (int i = 0; i < row.fields().count(); ++i) {
      // The name comes from the record set and only the value is encoded. A Matchcode of "ABC"
      // adds "&Matchcode=ABC".
      pairs += u'&' + row.field(i).name() + u'=' + gsURLEncode(oConvertHelper.toText(row.value(i)));
    }
  }
  row.close();
  return pairs;
}

}  // namespace

bool ImportDummyOrder(QString& account, bool statusFeedback) {
  // The articles come first: the shop deletes the order on the answer, so it must not be sent
  // while they are not in the ERP.
  if (!ImportUpdateArticles()) return false;
  if (!statusFeedback) return true;
  QString url = cfg.XMLHTTPStatusChange;
  if (oConvertHelper.isEmpty(Variant(url))) return true;

  const QString transactionId = orderValue(QStringLiteral("TransactionID"));
  const QString orderNumber = cfg.ShopID + transactionId;
  url = gsReplaceAll(url, QStringLiteral("$XMLHTTPUser$"), cfg.XMLHTTPUser);
  url = gsReplaceAll(url, QStringLiteral("$XMLHTTPPassword$"), cfg.XMLHTTPPassword);
  url = gsReplaceAll(url, QStringLiteral("$ORDERNR$"), transactionId);
  // The balance is looked up only for templates that use it, which spares the others a query.
  if (url.contains(QStringLiteral("$SALDO$"))) {
    QDateTime today = todayDate();
    const Currency balance = gnAccountBalance(account, today);
    url = gsReplaceAll(url, QStringLiteral("$SALDO$"), gsURLEncode(oConvertHelper.toText(Variant(balance))));
  }
  // Joined on with "&", so the template has to bring the "?" and the start of the query itself.
  url += QStringLiteral("&delete=1&A0Empfaenger=") + gsURLEncode(account);

  if (!oConvertHelper.isEmpty(Variant(cfg.XMLHTTPKontokorrentUserFields))) {
    const std::optional<QStringList> columns = accountColumns(orderNumber);
    // No partial answer goes out, because "&delete=1" is already in the URL and the shop would
    // drop the order.
    if (!columns) return true;
    url += accountFieldPairs(*columns, account);
  }

  // The prefix is matched with its case; "post:" would be taken as part of a GET address.
  if (url.startsWith(kPostPrefix)) {
    // XMLHTTPSend hands back only success or failure here, so the POST line ends after
    // "Rückmeldung: " with no answer text.
    if (XMLHTTPSend(url.mid(kPostPrefix.size()), cfg.XMLHTTPUser, cfg.XMLHTTPPassword)) {
      WriteLog(gsLogFile,
               QStringLiteral("HTTP-XML-POST Status aktualisiert, Dummy-Beleg gelöscht, Bestell-Nr: ") + orderNumber +
                   QStringLiteral(" , Rückmeldung: "),
               true);
    } else {
      // Names the order number and not the URL, which may contain the password by now.
      WriteLog(gsLogFile, QStringLiteral("FEHLER: HTTP-XML-POST Status setzen fehlgeschlagen, Bestell-Nr: ") + orderNumber,
               true);
    }
    return true;
  }
  QString response;
  if (XMLHTTPGet(url, cfg.XMLHTTPUser, cfg.XMLHTTPPassword, response)) {
    // The shop's answer may echo the request.
    WriteLog(gsLogFile,
             QStringLiteral("HTTP-XML Status aktualisiert, Dummy-Beleg gelöscht, Bestell-Nr: ") + orderNumber +
                 QStringLiteral(" , Rückmeldung: ") + maskPaymentData(maskPassword(response, cfg.XMLHTTPPassword)),
             true);
  } else {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: HTTP-XML Status setzen fehlgeschlagen, Bestell-Nr: ") + orderNumber, true);
  }
  return true;
}

}  // namespace zamo
