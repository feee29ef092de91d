#pragma once

namespace zamo {

// The sales status sweep: after each import run it tells the shop which states the sales
// documents of the shop's orders have reached in the ERP, and records each reported state in the
// documents' status flags (pass_conditions.h), so that every state is reported once. It runs its
// passes in this order: the delivery pass (delivery_pass.h), then the invoiced and fulfilled pass,
// the open item pass and, when USER_VorkasseBezahlt is registered for "VKBeleg", the prepayment
// pass (state_pass.h). Each pass reports through its own template
// (XMLHTTPStatusChangeDelivered, XMLHTTPStatusChangeInvoiced, XMLHTTPStatusChangeOPBalanced), or
// records its flags without reporting ("(ohne HTTP-Link)") while its template is empty.
//
// It works inside the caller's ERP login and on the user-interface thread; its callers ignore the
// result.

// Runs the sweep. Returns
// - false with "FEHLER: Office Line Anmeldung über Rechnungswesen, Belegstatus-Aktualisierung nicht
//   möglich" under UseReweClient;
// - true without a line when XMLHTTPStatusChangeDelivered, XMLHTTPStatusChangeInvoiced and
//   XMLHTTPStatusChangeOPBalanced are all empty;
// otherwise it sets gbJobRunning, writes "HTTP-XML/PLENTY-Connector Status
// Belegstatus-Aktualisierung wird geprüft...", runs the passes and ends its hold on gbJobRunning
// after the line of every end (status_sweep.h): true after "HTTP-XML/PLENTY-Connector Status
// Belegstatus-Aktualisierung abgeschlossen"; false after "STOP Abbruch HTTP-XML Status
// Belegstatus-Aktualisierung --------------------------------" when a row found gbStopRequested
// set (it stays set); false after "FEHLER: gbSetBelegeStatusChange <number>/<description>" when a
// step failed. What was recorded before any end stays recorded; the rest waits for the next sweep.
bool gbSetBelegeStatusChange();

// Whether USysClassFields registers the parcel number field USER_ParcelID for "EKBeleg"
// (purchase) or "VKBeleg". Any failure of the query gives false.
bool HasParcelIDField(bool purchase);

}  // namespace zamo
