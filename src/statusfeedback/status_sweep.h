#pragma once

#include <QString>
#include <functional>

namespace zamo {

// What the sales and the purchase status sweep share: the start test, the busy flag and the ends.
// Each sweep says it with its own lines.
struct StatusSweepTexts {
  QString start;      // written when the sweep starts its work
  QString end;        // written after the last pass
  QString stop;       // written when a row found gbStopRequested set
  QString errorName;  // "FEHLER: <errorName> <number>/<description>" after a failing step
};

// Runs a sweep. Returns
// - false with "FEHLER: Office Line Anmeldung über Rechnungswesen, Belegstatus-Aktualisierung nicht
//   möglich" under UseReweClient, leaving gbJobRunning alone;
// - true without a line when XMLHTTPStatusChangeDelivered, XMLHTTPStatusChangeInvoiced and
//   XMLHTTPStatusChangeOPBalanced are all empty;
// otherwise it sets gbJobRunning, writes the start line and calls `passes`, which returns false
// as soon as a pass found STOP and raises zamo::Error on a failing step. Its hold on gbJobRunning
// ends at every end, after its line (endJobRunning, foundation/run_state.h: the flag stays set
// while the import's starter holds the course): true after the end line, false after the stop
// line (gbStopRequested stays set) or the error line. What was recorded before any end stays
// recorded; the rest waits for the next sweep.
bool runStatusSweep(const StatusSweepTexts& texts, const std::function<bool()>& passes);

}  // namespace zamo
