#include "shell/status_feedback_rule.h"

#include <gtest/gtest.h>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/shell_hooks.h"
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
    resetFoundationState();
    resetShellState();
    QString called;
    // The sales sweep is the real one: refused under UseReweClient, it writes its one error line
    // and touches nothing.
    cfg.UseReweClient = true;
    const std::uint64_t errorsBefore = errorLinesLogged();
    shellHooks().gbSetBelegeStatusChangeEK = [&] {
      called += QStringLiteral("EK");
      return true;
    };
    cfg.OLDocType = QString::fromLatin1(c.docType);
    cfg.XMLHTTPStatusChangeDelivered = QString::fromLatin1(c.delivered);
    cfg.XMLHTTPStatusChangeInvoiced = QString::fromLatin1(c.invoiced);
    cfg.XMLHTTPStatusChangeOPBalanced = QString::fromLatin1(c.balanced);
    EXPECT_EQ(runStatusFeedbackRule(), c.pass) << c.docType << "/" << c.delivered << c.invoiced << c.balanced;
    if (errorLinesLogged() - errorsBefore == 1) called += QStringLiteral("VK");
    EXPECT_EQ(called, QString::fromLatin1(c.called)) << c.docType;
  }
  resetShellState();
  resetFoundationState();
}

}  // namespace
}  // namespace zamo
