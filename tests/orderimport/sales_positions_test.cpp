#include <gtest/gtest.h>

#include "orderimport/sales_positions.h"
#include "platform/officeline/document.h"
#include "support/order_lookup_test.h"

namespace zamo::test {
namespace {

class SalesPositionsTest : public OrderLookupTest {};

// Until positions are built, an order must never become a document without them.
TEST_F(SalesPositionsTest, FailsVisiblyWhileUnavailable) {
  loadOrder({{QStringLiteral("DocType"), QStringLiteral("VVA")}},
            {{QStringLiteral("ArticleNo"), QStringLiteral("1000")}});
  ol::Document document;
  QString errorText;
  bool stockFlag = true;
  EXPECT_FALSE(AddVKBelegPositions(document, errorText, stockFlag));
  EXPECT_EQ(errorText, QStringLiteral("Beleg-Positionen anfügen nicht verfügbar"));
  EXPECT_TRUE(journal().contains(QStringLiteral("log: FEHLER: Beleg-Positionen anfügen nicht verfügbar")));
}

}  // namespace
}  // namespace zamo::test
