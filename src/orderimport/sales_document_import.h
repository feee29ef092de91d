#pragma once

#include <QString>

namespace zamo {

// Turns the current order of the loaded order file into one sales document of the ERP: document
// type, date and period, the account or a prospect's address, head fields, positions, totals,
// check, then park or save, and after that the log line, batch printing, LastOrderID and the shop
// confirmation. Called on the program's one thread with a login open and the order selected, after
// the customer resolution and the already-imported check.
//
// `account`: the customer account, or "Interessent;" followed by an address number for a
// pre-sales document of a prospect (then rewritten to "Interessent"). `newCustomer` and
// `addressChanged` mark the matchcode. With `statusFeedback` the order is confirmed to the shop
// after the document was stored, and before that its TransactionID is written as LastOrderID of
// [SellOrderImport] in gsINIFile where the order moves the key (storedOrderMovesLastOrderID,
// last_order_id.h: where the shop's orders are fetched, only an order of the fetch's answer does;
// another one gets the trace line "LastOrderID unverändert, Bestellung stammt nicht aus dem
// Bestellabruf des Shops, Bestell-Nr: " + its TransactionID).
//
// True when the document was saved or parked (or a DUMMY order was handled); from then on a
// failure of a later step is logged and the result stays true. False when the document was not
// stored: every reason is logged, and nothing of the document reaches the database. An order whose
// shop order id, with the status flags the feedback adds later, does not fit its column is refused
// before anything is built. oBeleg holds the document from the head's taxation on (see
// order_document.h); the order field mapping sees it until the call returns. Never raises.
bool CreateVKBelegFromOrder(QString& account, bool newCustomer, bool addressChanged, bool statusFeedback);

}  // namespace zamo
