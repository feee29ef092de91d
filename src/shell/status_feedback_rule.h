#pragma once

#include <QString>

namespace zamo {

// The status feedback rule: which status feedback pass follows an import. Every starter of an
// import uses it (the scheduler loop, run-once mode, the import button, the HTTP servers), so that
// all of them decide alike.

enum class StatusFeedbackPass {
  None,      // no status URL template is set: no pass
  Sales,     // gbSetBelegeStatusChange
  Purchase,  // gbSetBelegeStatusChangeEK
};

// The pass for the current settings: None unless at least one of XMLHTTPStatusChangeDelivered,
// XMLHTTPStatusChangeInvoiced and XMLHTTPStatusChangeOPBalanced is set (a text of blanks counts as
// set, as the conversion helper's empty test has it); then Purchase when OLDocType begins with
// "E" or "e", else Sales. (One of the starters once tested the letter with case, so that "evl"
// imported purchase documents and then reported on sales documents; the letter case is ignored
// for every caller.)
StatusFeedbackPass statusFeedbackPassFor();

// Runs the pass that statusFeedbackPassFor chooses, under the caller's ERP login. Returns the pass
// that ran.
StatusFeedbackPass runStatusFeedbackRule();

}  // namespace zamo
