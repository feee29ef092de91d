/*
 * Sends one status call for a single order, through the shop connector or as a URL filled from a
 * template, and turns the outcome into a log line and a bool. SetShopOrderStatus picks the route
 * by its early returns and then builds the URL in steps: common placeholders, last order id,
 * balance, and finally the columns of the sales document. SetShopOrderStatusEK starts from the
 * same common placeholders and sends the result without further steps.
 */
#include "statusfeedback/order_confirmation.h"

#include "erp/lookup_support.h"
#include "erp/shop_order_id_column.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/shop_order_flags.h"
#include "foundation/text_utils.h"
#include "foundation/url_encode.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "statusfeedback/status_call.h"
#include "transfer/plenty_connector.h"

namespace zamo {
namespace {

void logLine(const QString& line) { WriteLog(gsLogFile, line, true); }

// The URL with the placeholders every confirmation fills.
QString withCommonPlaceholders(const QString& orderNumber) {
  // Works on a copy, so the template in cfg keeps its placeholders for the next order.
  QString url = cfg.XMLHTTPStatusChange;
  url = gsReplaceAll(url, QStringLiteral("$XMLHTTPUser$"), cfg.XMLHTTPUser);
  url = gsReplaceAll(url, QStringLiteral("$XMLHTTPPassword$"), cfg.XMLHTTPPassword);
  // The ShopID is taken off before the encoding, because encoding could change the very characters
  // the prefix is recognised by.
  return gsReplaceAll(url, QStringLiteral("$ORDERNR$"), gsURLEncode(gsStripShopID(orderNumber)));
}

// The columns of XMLHTTPVKBelegUserFields of the order's sales document as pairs; empty when no
// document carries exactly that shop order id (once the sweeps added flags, none does).
QString salesDocumentPairs(const QString& orderNumber) {
  // The holder's column name has to go into the statement's text, since a name cannot be bound as
  // a parameter. The two-argument arg() fills both places in one step, so a "%2" inside the user's
  // list is not replaced.
  const ShopOrderIdColumn holder = shopOrderIdColumn(false);
  // The list is the user's own select list and runs as written, but as one statement only: a list
  // that smuggles in a second one is refused before anything runs. The order number is a value.
  db::Recordset row = mandantDatabase().connection().openOneStatement(
      QStringLiteral("SELECT %1 FROM KHKVKBelege WHERE Mandant = ? AND %2 = ?").arg(cfg.XMLHTTPVKBelegUserFields, holder.column),
      {Variant::fromInt16(loggedInMandant().number()), Variant(cfg.ShopID + orderNumber)});
  // Pairs start at column 0 because this statement selects nothing but the user's columns, whereas
  // the delivery query puts its own columns first.
  return row.isEOF() ? QString() : userFieldPairs(row, 0);
}

}  // namespace

bool SetPlentyOrderStatus(const QString& orderNumber, const QString&) {
  return SetOrderStatus(orderNumber, cfg.PlentyOrderStatusInWork, QString(), QString());
}

bool SetShopOrderStatus(const QString& orderNumber, const QString& account) {
  if (oConvertHelper.isEmpty(Variant(cfg.XMLHTTPStatusChange))) return true;
  // Has to come before the URL is built, as the connector's marker is no address. It also precedes
  // the test for an empty order number, so on this route such a number is passed on to the
  // connector.
  if (isConnectorTemplate(cfg.XMLHTTPStatusChange)) {
    if (SetPlentyOrderStatus(orderNumber, account)) {
      logLine(QStringLiteral("PLENTY-Connector: Status aktualisiert, Bestell-Nr: ") + orderNumber +
              QStringLiteral(" , Rückmeldung: OK"));
      return true;
    }
    logLine(QStringLiteral("FEHLER: PLENTY-Connector Status setzen fehlgeschlagen, Bestell-Nr: ") + orderNumber);
    return false;
  }
  if (orderNumber.isEmpty()) {
    logLine(QStringLiteral("FEHLER: HTTP-XML Status setzen - TransactionID oder RefTransactionID nicht angegeben"));
    return false;
  }

  QString url = gsReplaceAll(withCommonPlaceholders(orderNumber), QStringLiteral("$LastOrderID$"), cfg.LastOrderID);
  // The balance is fetched only when the template names it and an account is given; with an empty
  // account the placeholder stays in the URL as written.
  if (!account.isEmpty() && url.contains(QLatin1String("$SALDO$"))) {
    url = gsReplaceAll(url, QStringLiteral("$SALDO$"), encodedBalance(account));
  }
  if (!oConvertHelper.isEmpty(Variant(cfg.XMLHTTPVKBelegUserFields))) url += salesDocumentPairs(orderNumber);

  // Only `success` is examined below. Unlike in the delivery pass, `warningOnly` makes no
  // difference here, as no flag is stored that would have to wait.
  const StatusCallResult sent = sendStatusCall(url);
  const QString kind = sent.post ? QStringLiteral("HTTP-XML-POST") : QStringLiteral("HTTP-XML");
  if (!sent.success) {
    logLine(QStringLiteral("FEHLER: ") + kind + QStringLiteral(" Status setzen fehlgeschlagen, Bestell-Nr: ") + orderNumber);
    return false;
  }
  logLine(kind + QStringLiteral(" Status aktualisiert, Bestell-Nr: ") + orderNumber + QStringLiteral(" , Rückmeldung: ") +
          (sent.post ? QStringLiteral("OK") : sent.shownReply));
  return true;
}

bool SetShopOrderStatusEK(const QString& orderNumber) {
  // Returns before any line is logged, so the result alone does not tell a caller whether a call
  // failed or none was made.
  if (oConvertHelper.isEmpty(Variant(cfg.XMLHTTPStatusChange)) || orderNumber.isEmpty()) return false;
  const StatusCallResult sent = sendStatusCall(withCommonPlaceholders(orderNumber));
  const QString kind = sent.post ? QStringLiteral("HTTP-XML-POST") : QStringLiteral("HTTP-XML");
  if (!sent.success) {
    logLine(QStringLiteral("FEHLER: ") + kind + QStringLiteral(" Status setzen fehlgeschlagen EK-Beleg, Beleg-Nr: ") +
            orderNumber);
    return false;
  }
  logLine(kind + QStringLiteral(" Status aktualisiert EK-Beleg, Beleg-Nr: ") + orderNumber +
          QStringLiteral(" , Rückmeldung: ") + (sent.post ? QStringLiteral("OK") : sent.shownReply));
  return true;
}

}  // namespace zamo
