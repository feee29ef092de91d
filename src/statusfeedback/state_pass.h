#pragma once

#include <QString>

#include "statusfeedback/pass_conditions.h"
#include "statusfeedback/sweep_pass.h"

namespace zamo {

// The passes that follow the delivery: invoiced and fulfilled (flags 4 and 8), open item (32 or
// 64) and prepayment (16), over the sales documents or, for the first two, the purchase
// documents. They share their steps; each has its own query, template, texts and flags.
//
// Which documents a pass reads (besides the shop's documents lacking its flags, pass_conditions.h):
// - invoiced and fulfilled: one row per fulfilled process (GGErfuellt -1) of the document;
// - open item: posted documents (FibuTAN above 0) whose open item is booked out (KHKOPHauptsatz
//   IstAusgebucht), one row each. A document whose item is still open, or whose posting the
//   accounting does not know, is left out by the query itself: its state is asked only once it
//   can be reported, so a long list of open documents costs the sweep one statement, not a few
//   per document;
// - prepayment: one row per open process (GGErfuellt 0) of a document whose USER_VorkasseBezahlt
//   holds a text.
//
// Per row, in the order of the stored text: a row whose shop order id does not begin with ShopID
// (letter case included) stays unchanged. With the pass's template empty the row takes its flags
// with a "(ohne HTTP-Link)" line. Else the first row of an order reports the order: to the
// connector for "{PLENTY}" (sales only; PlentyOrderStatusInvoiced or PlentyOrderStatusPaid), else
// by URL with "$XMLHTTPUser$", "$XMLHTTPPassword$", "$ORDERNR$", "$LastOrderID$", then
// "$OPBALANCED$" (open item: "ausgebucht" or the payment date), "$SALDO$" (sales only, asked only
// where the template names it), "$USER_VORKASSEBEZAHLT$" and "$USER_VORKASSEZAHLBETRAG$" followed
// by "&vorkasse=1" (prepayment), then the pairs of XMLHTTPVKBelegUserFields; values URL-encoded.
// On success the row and the order's further rows take the flags; a report that failed, or that
// XMLHTTPWarningOnly let pass without reaching the shop, records nothing, so the order is
// reported by a later sweep. The open item flag follows each row's own state (64 written off,
// else 32; always 32 for the row that reported to the connector, which got "paid").
//
// Lines, stop and failures as SweepPass says; a failing statement raises zamo::Error to the sweep.
// Needs a login (oMandant).
SweepPass::End runStatePass(StatusPass pass, bool purchase);

// The pass's query, as it goes to the extended log. `pass` is one of InvoicedFulfilled, OpenItem
// and Prepayment; `mandant` is the current Mandant number.
QString statePassQuery(StatusPass pass, const ShopOrderIdColumn& holder, int mandant);

}  // namespace zamo
