/*
 * Hands runStatusSweep four texts and a body that runs two state passes over the purchase
 * documents, invoiced and fulfilled first, then open item.
 */
#include "statusfeedback/purchase_status_sweep.h"

#include "statusfeedback/state_pass.h"
#include "statusfeedback/status_sweep.h"

namespace zamo {

bool gbSetBelegeStatusChangeEK() {
  return runStatusSweep({QStringLiteral("HTTP-XML Status Belegstatus-Aktualisierung(EK) wird geprüft..."),
                         QStringLiteral("HTTP-XML Status Belegstatus-Aktualisierung(EK) abgeschlossen"),
                         QStringLiteral("STOP Abbruch HTTP-XML Status Belegstatus-Aktualisierung(EK) "
                                        "--------------------------------"),
                         QStringLiteral("gbSetBelegeStatusChangeEK")},
                        [] {
                          // The && skips the open item pass once the first pass was stopped; an
                          // end other than Stopped lets the sweep go on.
                          return runStatePass(StatusPass::InvoicedFulfilled, true) != SweepPass::End::Stopped &&
                                 runStatePass(StatusPass::OpenItem, true) != SweepPass::End::Stopped;
                        });
}

}  // namespace zamo
