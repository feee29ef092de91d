#pragma once

namespace zamo {

// The purchase status sweep, for installations whose shop orders become purchase documents
// (OLDocType beginning "E"): after each import run it reports, once per shop order, that the
// order's purchase documents are invoiced and their process fulfilled (flags 4 and 8, through
// XMLHTTPStatusChangeInvoiced) and that their open item is paid or written off (32 or 64, through
// XMLHTTPStatusChangeOPBalanced), as the sales passes do (state_pass.h), over KHKEKBelege. The
// shop order id lives in USER_ZAMOWebCommerceID where "EKBeleg" registers it, else in Zessionar.
// It has no delivery or prepayment pass, no connector route ("{PLENTY}" goes out as a URL and
// fails) and fills no "$SALDO$".
//
// It works inside the caller's ERP login and on the user-interface thread; its callers ignore the
// result. Start, busy flag and ends as status_sweep.h says, with the lines "HTTP-XML Status
// Belegstatus-Aktualisierung(EK) wird geprüft...", "HTTP-XML Status
// Belegstatus-Aktualisierung(EK) abgeschlossen", "STOP Abbruch HTTP-XML Status
// Belegstatus-Aktualisierung(EK) --------------------------------" and "FEHLER:
// gbSetBelegeStatusChangeEK <number>/<description>".
bool gbSetBelegeStatusChangeEK();

}  // namespace zamo
