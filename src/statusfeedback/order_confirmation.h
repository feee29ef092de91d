#pragma once

#include <QString>

namespace zamo {

// The confirmation of an imported order: right after the import has stored the ERP document of a
// shop order (or met an order it imported before), one status call through the template
// XMLHTTPStatusChange (status_call.h) tells the shop that the order has arrived. A confirmation
// keeps no state, stores nothing and touches no status flag; a failed one is not retried (the
// sweeps report the later states). Every line is logged and shown in the log list.
//
// `orderNumber` is the order's TransactionID (or RefTransactionID) as the order file gives it; the
// lines show it unchanged, "$ORDERNR$" receives it without a leading ShopID (gsStripShopID),
// URL-encoded. Both need a login (oMandant) where they read the ERP.

// Confirms a sales order. True when the confirmation counts as done:
// - XMLHTTPStatusChange empty: true at once, nothing sent, no line;
// - "{PLENTY}": SetPlentyOrderStatus; its result, with "PLENTY-Connector: Status aktualisiert,
//   Bestell-Nr: <n> , Rückmeldung: OK" or "FEHLER: PLENTY-Connector Status setzen
//   fehlgeschlagen, Bestell-Nr: <n>";
// - an empty order number: "FEHLER: HTTP-XML Status setzen - TransactionID oder
//   RefTransactionID nicht angegeben", false;
// - else the URL with "$XMLHTTPUser$", "$XMLHTTPPassword$", "$ORDERNR$", "$LastOrderID$" and,
//   when `account` is not empty, "$SALDO$" (its balance) filled, followed, when
//   XMLHTTPVKBelegUserFields is set, by the pairs of those columns of the first sales document
//   whose holder column equals ShopID + orderNumber exactly (nothing when none does), goes out
//   by POST or GET; "HTTP-XML[-POST] Status aktualisiert, Bestell-Nr: <n> , Rückmeldung: " and
//   the answer ("OK" for a POST) and true, or "FEHLER: HTTP-XML[-POST] Status setzen
//   fehlgeschlagen, Bestell-Nr: <n>" and false.
// A failing statement (the balance, the user-field query with a column the table lacks) raises
// zamo::Error to the caller before anything is sent.
bool SetShopOrderStatus(const QString& orderNumber, const QString& account);

// The connector route of the sales confirmation: the shop connector's SetOrderStatus with the
// order number, PlentyOrderStatusInWork and an empty carrier and parcel number; its result. The
// account plays no part.
bool SetPlentyOrderStatus(const QString& orderNumber, const QString& account);

// Confirms a purchase order. False, without a line and without sending, when XMLHTTPStatusChange
// or the order number is empty. Else "$XMLHTTPUser$", "$XMLHTTPPassword$" and "$ORDERNR$" are
// filled (no other placeholder, nothing appended; "{PLENTY}" is a URL like any other) and the URL
// goes out by POST or GET: "HTTP-XML[-POST] Status aktualisiert EK-Beleg, Beleg-Nr: <n> ,
// Rückmeldung: " and the answer ("OK" for a POST) and true, or "FEHLER: HTTP-XML[-POST] Status
// setzen fehlgeschlagen EK-Beleg, Beleg-Nr: <n>" and false. Never raises.
bool SetShopOrderStatusEK(const QString& orderNumber);

}  // namespace zamo
