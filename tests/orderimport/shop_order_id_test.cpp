#include <gtest/gtest.h>

#include "erp/erp_state.h"
#include "orderimport/shop_order_id.h"
#include "platform/officeline/mandant.h"
#include "sales_import_fixture.h"
#include "support/query_plan.h"

namespace zamo::test {
namespace {

class AlreadyImportedTest : public SalesImportTest {
 protected:
  // A document head of the kind with the id in the column.
  void store(bool purchase, const QString& column, const QString& id, int mandant = 1) {
    static int next = 1000;
    erp.execute(QStringLiteral("INSERT INTO %1 (Mandant, BelID, %2) VALUES (?, ?, ?)")
                    .arg(purchase ? QStringLiteral("KHKEKBelege") : QStringLiteral("KHKVKBelege"), column),
                {Variant(mandant), Variant(++next), Variant(id)});
  }
};

const char* const kSales = "WebCommerceID";
const char* const kPurchase = "Zessionar";
const char* const kIdField = "USER_ZAMOWebCommerceID";

TEST_F(AlreadyImportedTest, FindsTheIdAloneOrWithItsFlagsAndNothingElse) {
  addShopOrderIdField();
  ASSERT_TRUE(gbAddWebCommerceIDField(true));
  const struct {
    bool userField;      // USER_ZAMOWebCommerceID registered for both classes
    bool purchaseStore;  // where the id is stored
    const char* column;
    QString stored;
    int mandant;
    bool purchaseOrder;  // gbEKBeleg
    QString asked;
    AlreadyImported expected;
  } cases[] = {
      {false, false, kSales, "SHOP14711|0100000", 1, false, "SHOP14711", AlreadyImported::Yes},
      {false, false, kSales, "SHOP14711", 1, false, "SHOP14711", AlreadyImported::Yes},
      {false, false, kSales, "shop14711|0000000", 1, false, "SHOP14711", AlreadyImported::Yes},
      {false, false, kSales, "SHOP147110", 1, false, "SHOP14711", AlreadyImported::No},
      {false, false, kSales, "SHOP147110|0000000", 1, false, "SHOP14711", AlreadyImported::No},
      {false, false, kSales, "SHOP24711", 1, false, "SHOP14711", AlreadyImported::No},
      {false, false, kSales, "SHOP14711", 2, false, "SHOP14711", AlreadyImported::No},
      {false, false, kSales, "SHOP1A-17", 1, false, "SHOP1A_17", AlreadyImported::No},
      {false, false, kSales, "SHOP1A%17|0000000", 1, false, "SHOP1A%", AlreadyImported::No},
      {false, false, kSales, "SHOP1ORD'17|1000000", 1, false, "SHOP1ORD'17", AlreadyImported::Yes},
      {false, false, kSales, "SHOP1ORD'17", 1, false, "SHOP1ORD'", AlreadyImported::No},
      {false, false, kSales, "SHOP1[A]1", 1, false, "SHOP1[A]1", AlreadyImported::Yes},
      // Purchase orders look at purchase documents only, sales orders at sales documents only.
      {false, true, kPurchase, "SHOP14711|0000000", 1, true, "SHOP14711", AlreadyImported::Yes},
      {false, false, kSales, "SHOP14711", 1, true, "SHOP14711", AlreadyImported::No},
      {false, true, kPurchase, "SHOP14711", 1, false, "SHOP14711", AlreadyImported::No},
      // With the user field registered, that column counts, and the one the ids went to before the
      // field appeared.
      {true, false, kIdField, "SHOP14711|0000000", 1, false, "SHOP14711", AlreadyImported::Yes},
      {true, false, kSales, "SHOP14711", 1, false, "SHOP14711", AlreadyImported::Yes},
      {true, false, kSales, "SHOP14711|0100000", 1, false, "SHOP14711", AlreadyImported::Yes},
      {true, false, kSales, "SHOP147110", 1, false, "SHOP14711", AlreadyImported::No},
      {true, false, kSales, "SHOP14711", 2, false, "SHOP14711", AlreadyImported::No},
      {true, true, kIdField, "SHOP14711", 1, true, "SHOP14711", AlreadyImported::Yes},
      {true, true, kPurchase, "SHOP14711", 1, true, "SHOP14711", AlreadyImported::Yes},
      {true, false, kSales, "SHOP14711", 1, true, "SHOP14711", AlreadyImported::No},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.stored + u'/' + QString::fromLatin1(c.column) + u'/' + c.asked).toStdString());
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
    erp.execute(QStringLiteral("DELETE FROM KHKEKBelege"));
    erp.execute(QStringLiteral("DELETE FROM USysClassFields WHERE Field = 'USER_ZAMOWebCommerceID'"));
    if (c.userField) {
      erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES "
                                 "('VKBeleg', 'USER_ZAMOWebCommerceID', 10, 250), "
                                 "('EKBeleg', 'USER_ZAMOWebCommerceID', 10, 250)"));
    }
    store(c.purchaseStore, QString::fromLatin1(c.column), c.stored, c.mandant);
    gbEKBeleg = c.purchaseOrder;
    EXPECT_EQ(gbBelegIDVorhanden(c.asked), c.expected);
  }
  EXPECT_EQ(errorLines(), QStringList());
}

// The statement SQL Server runs (LIKE with an escape clause instead of a range) finds the same
// documents: "_" and "%" in an id match only themselves.
TEST_F(AlreadyImportedTest, TheSqlServerFormMatchesOnlyTheId) {
  addShopOrderIdField();
  ASSERT_TRUE(gbAddWebCommerceIDField(true));
  const struct {
    const char* column;
    QString stored;
    QString asked;
    bool found;
  } cases[] = {
      {kIdField, "SHOP1A_1|0100000", "SHOP1A_1", true},
      {kIdField, "SHOP1AB1|0100000", "SHOP1A_1", false},
      {kIdField, "SHOP1A%|0100000", "SHOP1A%", true},
      {kIdField, "SHOP1A%17|0100000", "SHOP1A%", false},
      {kIdField, "SHOP1A17|0100000", "SHOP1A%", false},
      {kIdField, "SHOP1[A]1|0000000", "SHOP1[A]1", true},
      {kIdField, "SHOP1A1|0000000", "SHOP1[A]1", false},
      {kIdField, "SHOP1A\\1|0000000", "SHOP1A\\1", true},
      {kSales, "SHOP1A_1", "SHOP1A_1", true},
      {kSales, "SHOP1A_1|0000000", "SHOP1A_1", true},
      {kSales, "SHOP1AB1|0000000", "SHOP1A_1", false},
      {kSales, "SHOP1A%1|0000000", "SHOP1A%", false},
  };
  const ShopOrderIdColumn where = shopOrderIdColumn(false);
  for (const auto& c : cases) {
    SCOPED_TRACE((c.stored + u'/' + QString::fromLatin1(c.column) + u'/' + c.asked).toStdString());
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
    store(false, QString::fromLatin1(c.column), c.stored);
    const AlreadyImportedQuery query = alreadyImportedQuery(where, c.asked, 1, db::Dialect::SqlServer);
    ASSERT_TRUE(query.sql.contains(QStringLiteral(" ESCAPE "))) << query.sql.toStdString();
    db::Recordset found = erp.company().openRecordset(query.sql, query.parameters);
    EXPECT_EQ(!found.isEOF(), c.found);
  }
}

// A check that cannot be made is neither "imported" nor "not imported".
TEST_F(AlreadyImportedTest, AFailedCheckIsAnOutcomeOfItsOwn) {
  // Registered, but the column was never added.
  erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES "
                             "('VKBeleg', 'USER_ZAMOWebCommerceID', 10, 250)"));
  EXPECT_EQ(gbBelegIDVorhanden(QStringLiteral("SHOP14711")), AlreadyImported::CheckFailed);
  const QStringList lines = errorLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("log: FEHLER: gbBelegIDVorhanden ")));
  EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" - Prüfung fehlegschlagen")));

  oMandant.reset();
  EXPECT_EQ(gbBelegIDVorhanden(QStringLiteral("SHOP14711")), AlreadyImported::CheckFailed);
  EXPECT_EQ(errorLines().size(), 2);
}

// The check runs once per order against every document ever imported: both of its halves must be
// index seeks on the shop order id column, never a scan of the Mandant's documents; first on the
// ERP's own columns, then on the user field that the start-up scripts add.
TEST_F(AlreadyImportedTest, AnIndexServesTheCheck) {
  for (const bool userField : {false, true}) {
    if (userField) {
      addShopOrderIdField();
      ASSERT_TRUE(gbAddWebCommerceIDField(true));
    }
    for (const bool purchase : {false, true}) {
      SCOPED_TRACE(testing::Message() << "user field " << userField << ", purchase " << purchase);
      const ShopOrderIdColumn where = shopOrderIdColumn(purchase);
      ASSERT_EQ(where.userField, userField);
      const AlreadyImportedQuery query =
          alreadyImportedQuery(where, QStringLiteral("SHOP14711"), 1, db::Dialect::Sqlite);
      const QStringList plan = queryPlan(erp.company(), query.sql, query.parameters);
      ASSERT_EQ(where.formerColumn.isEmpty(), !userField);
      int columns = 0;
      for (const QString& column : {where.column, where.formerColumn}) {
        if (column.isEmpty()) continue;
        ++columns;
        // Both halves of each column read the table through an index on that column...
        const TableReads reads = tableReads(plan, where.table, indexesOn(erp.company(), where.table, column));
        EXPECT_EQ(reads.byIndex, 2) << column.toStdString() << "\n" << plan.join(u'\n').toStdString();
      }
      // ... and no step reads it otherwise.
      EXPECT_EQ(tableReads(plan, where.table, {}).steps, 2 * columns) << plan.join(u'\n').toStdString();
    }
  }
}

}  // namespace
}  // namespace zamo::test
