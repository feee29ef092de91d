#pragma once

#include <functional>

namespace zamo {

// What the sales status sweep (sales_status_sweep.h) needs of its passes that are not built yet:
// one member per pass, run in this order after the delivery pass. Each one returns false when it
// found gbStopRequested set (the sweep then ends with its STOP line) and raises zamo::Error on a
// failure that ends the sweep. Every member is callable; tests reset them.
//
// Defaults: a pass that would find nothing to do does nothing and returns true. Where the pass
// would select a document of this shop (its query's selection, pass_conditions.h), the default
// raises zamo::Error kPassNotAvailable "<pass> nicht verfügbar", which the sweep logs as
// "FEHLER: gbSetBelegeStatusChange 429/<pass> nicht verfügbar" before it ends with false: nothing
// of that pass is recorded, and the documents wait for the sweep that can report them.
struct StatusFeedbackHooks {
  // The invoiced and fulfilled pass: documents of a fulfilled process (GGErfuellt -1) lacking
  // flag 4 or 8. Default line: "Rückmeldung Berechnet/Erledigt nicht verfügbar".
  std::function<bool()> invoicedFulfilledPass;
  // The open item pass: posted documents (FibuTAN above 0) lacking both flags 32 and 64. Default
  // line: "Rückmeldung OP Ausgeglichen nicht verfügbar".
  std::function<bool()> openItemPass;
  // The prepayment pass, called only when USER_VorkasseBezahlt is registered for "VKBeleg":
  // documents of an open process whose USER_VorkasseBezahlt is set, lacking flags 16, 32 and 64.
  // Default line: "Rückmeldung Vorkasse bezahlt nicht verfügbar".
  std::function<bool()> prepaymentPass;
};

// The error number the defaults raise: the runtime's "component cannot create the object", as the
// missing piece would report it.
inline constexpr int kPassNotAvailable = 429;

// The installed hooks.
StatusFeedbackHooks& statusFeedbackHooks();

// Puts the defaults back.
void resetStatusFeedbackHooks();

}  // namespace zamo
