/*
 * Runs the company database object against a fixture database and checks value lookups, counts,
 * statements, transactions and the opening of recordsets. The fixture inserts three currencies
 * before each test body, and the tests count on exactly these rows: one has a NULL name for the
 * null case, and two share a price precision of 2 for the filtered count. Column names, conditions
 * and statements go in as T-SQL text.
 */
#include "platform/officeline/ol_database.h"

#include <gtest/gtest.h>

#include "platform/db/db_errors.h"
#include "platform/officeline/ol_errors.h"
#include "officeline_test_support.h"
#include "support/qt_printers.h"

namespace zamo::ol {
namespace {

class OLDatabaseTest : public test::OfficeLineTest {
 protected:
  OLDatabaseTest() : database(companyDatabase()) {
    company.execute(QStringLiteral(
        "INSERT INTO KHKWaehrungen (WKz, Bezeichnung, DezimalstellenPreis) VALUES ('EUR', 'Euro', 2), ('USD', NULL, 4), "
        "('CHF', 'Franken', 2)"));
  }
  std::shared_ptr<OLDatabase> database;
};

TEST_F(OLDatabaseTest, SingleValueIsEmptyWithoutRowAndNullForNull) {
  // The row is stored as 'EUR', so this also pins that the condition matches text in any letter
  // case.
  EXPECT_EQ(database->singleValue(QStringLiteral("Bezeichnung"), QStringLiteral("KHKWaehrungen"), QStringLiteral("WKz='eur'")),
            Variant(QStringLiteral("Euro")));
  // USD exists with a NULL name and must give null, while JPY below has no row and must give
  // empty. Callers can tell the two apart.
  EXPECT_TRUE(database->singleValue(QStringLiteral("Bezeichnung"), QStringLiteral("KHKWaehrungen"), QStringLiteral("WKz='USD'"))
                  .isNull());
  EXPECT_TRUE(database->singleValue(QStringLiteral("Bezeichnung"), QStringLiteral("KHKWaehrungen"), QStringLiteral("WKz='JPY'"))
                  .isEmpty());
  // The caller's T-SQL runs translated.
  EXPECT_EQ(database->singleValue(QStringLiteral("IsNull(Bezeichnung, '-')"), QStringLiteral("KHKWaehrungen"),
                                  QStringLiteral("WKz='USD'")),
            Variant(QStringLiteral("-")));
  // A column that does not exist raises an error instead of passing for a missing row.
  EXPECT_THROW(database->singleValue(QStringLiteral("Nope"), QStringLiteral("KHKWaehrungen"), QString()), db::DatabaseError);
}

TEST_F(OLDatabaseTest, CountsExecutesAndRollsBack) {
  EXPECT_EQ(database->count(QStringLiteral("KHKWaehrungen"), QString()), 3);
  EXPECT_EQ(database->count(QStringLiteral("KHKWaehrungen"), QStringLiteral("DezimalstellenPreis = 2")), 2);
  database->beginTrans();
  // execute() returns the number of affected rows, here the single CHF row. DELETE without FROM is
  // T-SQL.
  EXPECT_EQ(database->execute(QStringLiteral("DELETE KHKWaehrungen WHERE WKz = ?"), {Variant("CHF")}), 1);
  // Inside the open transaction the count already drops from 3 to 2; the rollback brings it back
  // to 3.
  EXPECT_EQ(database->count(QStringLiteral("KHKWaehrungen"), QString()), 2);
  database->rollback();
  EXPECT_EQ(database->count(QStringLiteral("KHKWaehrungen"), QString()), 3);
  database->beginTrans();
  database->execute(QStringLiteral("DELETE KHKWaehrungen WHERE WKz = 'CHF'"));
  database->commitTrans();
  EXPECT_EQ(database->count(QStringLiteral("KHKWaehrungen"), QString()), 2);
}

TEST_F(OLDatabaseTest, LockKindDecidesWhetherTheRecordsetIsUpdatable) {
  db::Recordset readOnly = database->openRecordset(QStringLiteral("SELECT * FROM KHKWaehrungen WHERE 1 = 0"), kOpenStatic, kLockReadOnly);
  EXPECT_FALSE(readOnly.isUpdatable());
  EXPECT_THROW(readOnly.addNew(), Error);

  // The condition 1 = 0 fetches no rows but still supplies the columns, which is all that addNew()
  // needs.
  db::Recordset rs = database->openRecordset(QStringLiteral("SELECT * FROM KHKWaehrungen WHERE 1 = 0"), kOpenDynamic, kLockOptimistic);
  rs.addNew();
  rs[QStringLiteral("WKz")] = Variant("GBP");
  rs[QStringLiteral("Bezeichnung")] = Variant("Pfund");
  rs.update();
  EXPECT_EQ(database->count(QStringLiteral("KHKWaehrungen"), QStringLiteral("WKz = 'GBP'")), 1);

  // Each pair has one bad argument next to a good one: lock 0, lock 5, then cursor 4. A failure
  // therefore points at the check that is missing.
  for (const auto& [cursor, lock] : {std::pair{kOpenStatic, 0}, std::pair{kOpenStatic, 5}, std::pair{4, kLockReadOnly}}) {
    try {
      database->openRecordset(QStringLiteral("SELECT * FROM KHKWaehrungen"), cursor, lock);
      ADD_FAILURE() << cursor << "/" << lock;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kInvalidArgument) << cursor << "/" << lock;
    }
  }
}

}  // namespace
}  // namespace zamo::ol
