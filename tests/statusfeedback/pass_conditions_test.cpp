#include "statusfeedback/pass_conditions.h"

#include <gtest/gtest.h>

#include "status_feedback_test.h"

namespace zamo::test {
namespace {

const ShopOrderIdColumn kSalesField{QStringLiteral("KHKVKBelege"), QStringLiteral("USER_ZAMOWebCommerceID"), true,
                                    QStringLiteral("WebCommerceID")};
const ShopOrderIdColumn kSalesFallback{QStringLiteral("KHKVKBelege"), QStringLiteral("WebCommerceID"), false, QString()};
const ShopOrderIdColumn kPurchaseFallback{QStringLiteral("KHKEKBelege"), QStringLiteral("Zessionar"), false, QString()};

TEST(PassConditionsTest, EachPassLeavesOutWhatItHasReported) {
  const struct {
    StatusPass pass;
    const char* condition;
  } cases[] = {
      {StatusPass::Delivery, "KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE '%|_1_____'"},
      {StatusPass::InvoicedFulfilled,
       "(KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE '%|__1____' OR KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE "
       "'%|___1___')"},
      {StatusPass::OpenItem,
       "KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE '%|_____1_' AND KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE "
       "'%|______1'"},
      {StatusPass::Prepayment,
       "KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE '%|____1__' AND KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE "
       "'%|_____1_' AND KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE '%|______1'"},
  };
  for (const auto& c : cases) EXPECT_EQ(flagCondition(kSalesField, c.pass), QString::fromLatin1(c.condition));

  EXPECT_EQ(passCondition(kSalesField, QStringLiteral("S1"), StatusPass::Delivery),
            QStringLiteral("KHKVKBelege.USER_ZAMOWebCommerceID LIKE 'S1%' ESCAPE '\\' AND "
                           "KHKVKBelege.USER_ZAMOWebCommerceID NOT LIKE '%|_1_____'"));
  // Every holder is read under one name.
  EXPECT_EQ(holderSelection(kSalesField), QStringLiteral("KHKVKBelege.USER_ZAMOWebCommerceID AS WebCommerceID"));
  EXPECT_EQ(holderSelection(kSalesFallback), QStringLiteral("KHKVKBelege.WebCommerceID"));
  EXPECT_EQ(holderSelection(kPurchaseFallback), QStringLiteral("KHKEKBelege.Zessionar AS WebCommerceID"));
  EXPECT_EQ(processJoin(kPurchaseFallback),
            QStringLiteral(" FROM KHKEKBelege INNER JOIN KHKEKBelegeVorgaenge ON KHKEKBelege.Mandant=KHKEKBelegeVorgaenge.Mandant "
                           "AND KHKEKBelege.BelID=KHKEKBelegeVorgaenge.BelID INNER JOIN KHKEKVorgaenge ON "
                           "KHKEKBelegeVorgaenge.Mandant=KHKEKVorgaenge.Mandant AND "
                           "KHKEKBelegeVorgaenge.VorID=KHKEKVorgaenge.VorID "));
}

// The conditions run on the stand-in: a stored text is selected by the pass while it lacks one
// of the pass's flags, and only when it belongs to this shop, whatever characters the ShopID holds.
class PassSelectionTest : public StatusFeedbackTest {
 protected:
  QStringList selected(const QString& shopId, StatusPass pass) {
    const ShopOrderIdColumn holder = shopOrderIdColumn(false);
    db::Recordset rows = erp.company().openRecordset(QStringLiteral("SELECT USER_ZAMOWebCommerceID FROM KHKVKBelege WHERE ") +
                                                     passCondition(holder, shopId, pass) +
                                                     QStringLiteral(" ORDER BY USER_ZAMOWebCommerceID"));
    QStringList texts;
    for (; !rows.isEOF(); rows.moveNext()) texts << rows.value(0).toText();
    return texts;
  }
};

TEST_F(PassSelectionTest, SelectsTheShopsDocumentsLackingAFlag) {
  int id = 0;
  for (const char* text : {"S_1A-1", "S_1A-2|0100000", "S_1A-3|1000000", "S_1A-4|0011000", "S_1A-5|0010000",
                           "S_1A-6|00000010", "SX1A-7", "s_1a-8", "O'S_1A-9"}) {
    erp.execute(QStringLiteral("INSERT INTO KHKVKBelege (Mandant, BelID, USER_ZAMOWebCommerceID) VALUES (1, ?, ?)"),
                {Variant(++id), Variant(QString::fromLatin1(text))});
  }
  // "_" of the ShopID matches only itself (not "SX1A-7"); the database compares without regard to
  // case, as the ERP's collation does. A text with more than seven flag characters matches no
  // pattern and stays selected.
  EXPECT_EQ(selected(QStringLiteral("S_1"), StatusPass::Delivery),
            (QStringList{"S_1A-1", "S_1A-3|1000000", "S_1A-4|0011000", "S_1A-5|0010000", "S_1A-6|00000010", "s_1a-8"}));
  EXPECT_EQ(selected(QStringLiteral("S_1"), StatusPass::InvoicedFulfilled),
            (QStringList{"S_1A-1", "S_1A-2|0100000", "S_1A-3|1000000", "S_1A-5|0010000", "S_1A-6|00000010", "s_1a-8"}));
  // A quote in the ShopID stays inside its literal.
  EXPECT_EQ(selected(QStringLiteral("O'S"), StatusPass::OpenItem), QStringList{"O'S_1A-9"});
  EXPECT_EQ(selected(QStringLiteral("S%"), StatusPass::Delivery), QStringList());
}

}  // namespace
}  // namespace zamo::test
