#pragma once

#include <QString>

#include "statusfeedback/sweep_pass.h"

namespace zamo {

// The delivery pass, the first pass of the sales status sweep (sales_status_sweep.h): it reports
// to the shop that an order was delivered, partly or completely, with the parcel number of each
// delivery note, and records flag 1 (partly delivered) or 2 (completely delivered).
//
// It reads the shop's sales documents that lack flag 2, one row per document and process, sorted
// by stored text, then parcel number (greatest first, none last), delivering documents first. A
// run of rows with the same shop order id is one order; the article lines (PosType 1) of the
// process of its first row decide for the whole group: something delivered (a line with
// GGGeliefert above 0), everything delivered (no line with GGBestellt above GGGeliefert). An
// order with nothing delivered is left for a later sweep. Otherwise, with
// XMLHTTPStatusChangeDelivered empty, every row of the group takes flag 2 (everything delivered)
// or 1, with a "(ohne HTTP-Link)" line. With the template set:
// - a delivering document (document type with GGGeliefertWirkung 1) reports the order, when the
//   parcel field USER_ParcelID is registered only with a parcel number not yet marked as reported
//   (a trailing "#"); through the connector for "{PLENTY}" (PlentyOrderStatusDelivered, the
//   carrier Versand and the parcel number), else by URL ("$XMLHTTPUser$", "$XMLHTTPPassword$",
//   "$ORDERNR$", "$LastOrderID$", "$PARCELID$", "$A0EMPFAENGER$", "$VERSAND$", "$SALDO$",
//   "$STATUSID$" 9 or 2, "&deliverycomplete=1" for a complete delivery, then "&Versand=" and the
//   pairs of XMLHTTPVKBelegUserFields). After a successful URL report the parcel number is
//   marked: its first 249 characters (fewer where the field is narrower) and "#". A document that
//   does not report clears the order's reported state;
// - any other document of the order, sorted after a document that reported successfully, takes
//   the same flag without a call of its own.
// A report that fails, or that XMLHTTPWarningOnly let pass without reaching the shop, records
// nothing: the order is reported by a later sweep. A row that is the second row of a document
// this pass already recorded (a document of two processes) is passed over: the document has
// nothing left to report.
//
// Lines, failures and stop as SweepPass says; the query goes to the extended log behind
// "Lieferrückmeldung SQL-Select: ". Needs a login (oMandant).
SweepPass::End runDeliveryPass();

// The delivery pass's query, as it goes to the extended log: `parcelField` selects
// KHKVKBelege.USER_ParcelID, else '' in its place; `mandant` is the current Mandant number.
QString deliveryPassQuery(const ShopOrderIdColumn& holder, bool parcelField, int mandant);

}  // namespace zamo
