/*
 * Decides from cfg which status feedback pass follows an import, and runs it. Nothing is kept
 * between calls, so settings that were read again count from the next call on. The runner only
 * acts on the decision and hands it back to its caller.
 */
#include "shell/status_feedback_rule.h"

#include "foundation/convert_helper.h"
#include "foundation/settings.h"
#include "statusfeedback/purchase_status_sweep.h"
#include "statusfeedback/sales_status_sweep.h"

namespace zamo {

StatusFeedbackPass statusFeedbackPassFor() {
  const bool anyTemplate = !oConvertHelper.isEmpty(cfg.XMLHTTPStatusChangeDelivered) ||
                           !oConvertHelper.isEmpty(cfg.XMLHTTPStatusChangeInvoiced) ||
                           !oConvertHelper.isEmpty(cfg.XMLHTTPStatusChangeOPBalanced);
  if (!anyTemplate) return StatusFeedbackPass::None;
  // An empty OLDocType does not begin with the letter and so falls to Sales.
  return cfg.OLDocType.startsWith(u'E', Qt::CaseInsensitive) ? StatusFeedbackPass::Purchase
                                                              : StatusFeedbackPass::Sales;
}

StatusFeedbackPass runStatusFeedbackRule() {
  const StatusFeedbackPass pass = statusFeedbackPassFor();
  if (pass == StatusFeedbackPass::Purchase) {
    gbSetBelegeStatusChangeEK();
  } else if (pass == StatusFeedbackPass::Sales) {
    gbSetBelegeStatusChange();
  }
  return pass;
}

}  // namespace zamo
