/*
 * Table-driven check of which status sweep the rule starts for a document type and three URL
 * templates. Each row goes into the global cfg, the rule runs, and its choice is read twice: from
 * the returned pass and from the start lines in gsRunLog.
 */
#include "shell/status_feedback_rule.h"

#include <gtest/gtest.h>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/shell_state.h"

namespace zamo {
namespace {

TEST(StatusFeedbackRuleTest, ChoosesThePassByDocumentTypeWhenATemplateIsSet) {
  struct Case {
    const char* docType;
    const char* delivered;
    const char* invoiced;
    const char* balanced;
    StatusFeedbackPass pass;
    const char* called;
  } cases[] = {
      {"EVL", "http://shop/d", "", "", StatusFeedbackPass::Purchase, "EK"},
      {"evl", "", "http://shop/i", "", StatusFeedbackPass::Purchase, "EK"},  // letter case ignored
      {"vpw", "", "", "http://shop/o", StatusFeedbackPass::Sales, "VK"},
      {"", "http://shop/d", "", "", StatusFeedbackPass::Sales, "VK"},
      {"VAB", " ", "", "", StatusFeedbackPass::Sales, "VK"},  // blanks count as set
      {"EVL", "", "", "", StatusFeedbackPass::None, ""},
      {"vpw", "", "", "", StatusFeedbackPass::None, ""},
  };
  for (const Case& c : cases) {
    // The rows share cfg and gsRunLog: a start line left by the VAB row would make the next row,
    // which expects no sweep, read "VK".
    resetFoundationState();
    resetShellState();
    // Both sweeps are the real ones; without a login they end on their error line after the start
    // line that names the sweep, and touch nothing.
    cfg.OLDocType = QString::fromLatin1(c.docType);
    cfg.XMLHTTPStatusChangeDelivered = QString::fromLatin1(c.delivered);
    cfg.XMLHTTPStatusChangeInvoiced = QString::fromLatin1(c.invoiced);
    cfg.XMLHTTPStatusChangeOPBalanced = QString::fromLatin1(c.balanced);
    EXPECT_EQ(runStatusFeedbackRule(), c.pass) << c.docType << "/" << c.delivered << c.invoiced << c.balanced;
    QString called;
    // Neither searched text contains the other, so one start line can't count for both sweeps.
    // Appending exposes a double run: "EKVK" matches no row.
    if (gsRunLog.contains(QStringLiteral("HTTP-XML Status Belegstatus-Aktualisierung(EK) wird geprüft"))) called += "EK";
    if (gsRunLog.contains(QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung wird geprüft"))) {
      called += "VK";
    }
    EXPECT_EQ(called, QString::fromLatin1(c.called)) << c.docType;
    // Holds also for the sweeps that ended on their error line.
    EXPECT_FALSE(gbJobRunning);
  }
  resetShellState();
  resetFoundationState();
}

}  // namespace
}  // namespace zamo
