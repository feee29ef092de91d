/*
 * Runs the database start-up scripts against an SQLite company database and checks the tables,
 * columns, indexes, registrations and log lines they leave. Each test first shapes the database,
 * then run() logs in with a fresh log file and starts the scripts, and the result is read back
 * through rows(). expectComplete() describes the finished state, expectStartEnds() a start that is
 * given up without changing the schema. The tests run once for each road to the database; a second
 * suite does so for databases that were left half done.
 */
#include "transfer/database_update_scripts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <string>
#include <tuple>
#include <vector>

#include "company_database_test.h"
#include "erp/erp_state.h"

namespace zamo {
namespace {

using test::ErpRoad;

// Sales tables first, then purchase tables, each in the order document, archive, print.
const QStringList kFieldTables{QStringLiteral("KHKVKBelege"),          QStringLiteral("KHKArchivVKBelege"),
                               QStringLiteral("tKHKPrintBelegKopfVK"), QStringLiteral("KHKEKBelege"),
                               QStringLiteral("KHKArchivEKBelege"),    QStringLiteral("tKHKPrintBelegKopfEK")};

// Stands once for the whole sales class, whichever of its tables was changed; the "log: " in front
// is how journal() marks lines of the log.
const QString kSalesDone =
    QStringLiteral("log: Datenbank-Script zur Anlage des Feldes KHKVKBelege.USER_ZAMOWebCommerceID wurde ausgeführt");
const QString kPurchaseDone =
    QStringLiteral("log: Datenbank-Script zur Anlage des Feldes KHKEKBelege.USER_ZAMOWebCommerceID wurde ausgeführt");

// The start-up scripts against a stand-in company database, reached directly or through ODBC.
// The checks read the file through the fixture's own direct connection.
class ScriptsFixture : public test::CompanyDatabaseTest {
 protected:
  // Every table, index and trigger with its definition.
  QStringList schema() { return rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")); }

  // Gives "name|type" with the type in lower case, as in "ShopID|varchar(250)". A table that does
  // not exist gives an empty list, not an error.
  QStringList columns(const QString& table) {
    return rows(QStringLiteral("SELECT name, lower(type) FROM pragma_table_info('%1') ORDER BY cid").arg(table));
  }

  // The columns of an index, in order.
  QStringList indexColumns(const QString& index) {
    // seqno is the position within the index. The order is part of the check, because it decides
    // which searches the index can serve.
    return rows(QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(index));
  }

  // Drops the trace lines, which appear on every start, and keeps those that report work done or
  // failed.
  QStringList logLines() { return journal().filter(QRegularExpression(QStringLiteral("^log: "))); }

  // What a complete run leaves: the cache table with ShopID and a key on (Mandant, Filename), the
  // field on the six document tables, its two registrations and its two indexes.
  void expectComplete() {
    // Compares the column order too, with ShopID in second place, so it suits tables created whole
    // and not one that has a column appended.
    EXPECT_EQ(columns(QStringLiteral("BrmZAMOFTPFiles")),
              (QStringList{"Mandant|smallint", "ShopID|varchar(250)", "Filename|varchar(250)", "Filedate|datetime",
                           "Filesize|int", "LastUpload|datetime", "Timestamp|timestamp"}));
    // Finds a primary key as well as a separate unique index, so either way of making the key
    // passes. The brackets are needed because UNIQUE is an SQL keyword.
    const QStringList keys =
        rows(QStringLiteral("SELECT name FROM pragma_index_list('BrmZAMOFTPFiles') WHERE [unique] = 1"));
    // front() below needs an entry, and a second unique key would restrict the rows further than
    // intended.
    ASSERT_EQ(keys.size(), 1) << keys.join(u',').toStdString();
    EXPECT_EQ(indexColumns(keys.front()), (QStringList{"Mandant", "Filename"}));
    for (const QString& table : kFieldTables) {
      EXPECT_TRUE(columns(table).contains(QStringLiteral("USER_ZAMOWebCommerceID|varchar(250)")))
          << table.toStdString();
    }
    // Compares the full list, so a registration entered twice fails as much as a missing one.
    EXPECT_EQ(rows(QStringLiteral("SELECT Class, Field, Description, Type, Size, Locked, Readonly FROM USysClassFields "
                                  "WHERE Field = 'USER_ZAMOWebCommerceID' ORDER BY Class")),
              (QStringList{"EKBeleg|USER_ZAMOWebCommerceID|ZAMO-BestellNr (EK)|10|250|0|-1",
                           "VKBeleg|USER_ZAMOWebCommerceID|ZAMO-Shop-BestellNr|10|250|0|-1"}));
    const QStringList indexed{"BelID", "Mandant", "USER_ZAMOWebCommerceID"};
    EXPECT_EQ(indexColumns(QStringLiteral("ZZZ_ZAMOWebCommerceID")), indexed);
    EXPECT_EQ(indexColumns(QStringLiteral("ZZZEK_ZAMOWebCommerceID")), indexed);
    // The same columns with Mandant and the order id in front: a search by these two can use this
    // index, while the one above needs BelID first.
    const QStringList seek{"Mandant", "USER_ZAMOWebCommerceID", "BelID"};
    EXPECT_EQ(indexColumns(QStringLiteral("ZZZ_ZAMOWebCommerceID_Mandant")), seek);
    EXPECT_EQ(indexColumns(QStringLiteral("ZZZEK_ZAMOWebCommerceID_Mandant")), seek);
    // Exactly four such indexes may exist, two on each document table. The purchase names sort
    // first, since "E" comes before "_" in "ZZZEK_" and "ZZZ_".
    EXPECT_EQ(rows(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name LIKE 'ZZZ%' ORDER BY name")),
              (QStringList{"KHKEKBelege", "KHKEKBelege", "KHKVKBelege", "KHKVKBelege"}));
  }

  // Logs in and runs the scripts; journal() then holds the lines of this run alone.
  DatabaseUpdateResult run() {
    login();
    // Switched after the login, so lines written by the login stay in the earlier file. The
    // counter gives each run its own name: SCRIPTS_1.LOG, then SCRIPTS_2.LOG.
    gsLogFile = path(QStringLiteral("SCRIPTS_%1.LOG").arg(++m_runs));
    return runDatabaseUpdateScripts();
  }

  // For starts that must be given up: the expected failure kind and message, a single log line
  // that carries the message and the cause, and an unchanged schema.
  void expectStartEnds(DatabaseUpdateFailure failure, const char* message) {
    // Taken after the test has prepared the database, so its own views and triggers count as the
    // state to keep.
    const QStringList before = schema();
    const DatabaseUpdateResult result = run();
    EXPECT_EQ(result.failure, failure);
    EXPECT_EQ(result.message, QString::fromUtf8(message));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("log: FEHLER: ") + QString::fromUtf8(message) +
                                         QStringLiteral(" Fehler:")))
        << lines.front().toStdString();
    // The definitions must match exactly, so a table, column or index created before the failure
    // has to be rolled back.
    EXPECT_EQ(schema(), before);
  }

  // A failed field step still counts as ok here, because it does not end the start; such tests
  // look at the log lines as well.
  void runOk() {
    const DatabaseUpdateResult result = run();
    EXPECT_TRUE(result.ok()) << result.message.toStdString() << "\n" << journal().join(u'\n').toStdString();
  }

 private:
  // Starts in this test so far, used only to name the log files.
  int m_runs = 0;
};

class DatabaseUpdateScriptsTest : public ScriptsFixture, public ::testing::WithParamInterface<ErpRoad> {
 protected:
  // The road has to be chosen before run() logs in.
  void SetUp() override { useRoad(GetParam()); }
};

TEST_P(DatabaseUpdateScriptsTest, FreshDatabaseGetsEverythingAndASecondStartChangesNothing) {
  runOk();
  expectComplete();
  EXPECT_EQ(journal(), (QStringList{"trace: Update-Script 1 - ZAMO-Tabellen", "trace: Update-Script 2 - ZAMO-Tabellen",
                                    kSalesDone, kPurchaseDone}));
  // The field holds a full shop order id; the cache table takes rows.
  erp.execute(QStringLiteral("INSERT INTO KHKVKBelege (Mandant, BelID, USER_ZAMOWebCommerceID) VALUES (1, 1, ?)"),
              {Variant(QString(250, u'x'))});
  // Leaves out Timestamp, which shows that the column needs no value.
  erp.execute(
      QStringLiteral("INSERT INTO BrmZAMOFTPFiles (Mandant, ShopID, Filename, Filedate, Filesize, LastUpload) "
                     "VALUES (1, 'A', '/data/a.csv', '2026-01-01 10:00:00', 10, '2026-01-01 10:00:00')"));
  const QStringList before = schema();

  // The second start happens in the same process, so the state of the first login is reset before
  // run() logs in again.
  resetErpState();
  runOk();
  EXPECT_EQ(schema(), before);
  // Only the two trace lines: nothing was missing, so neither class reports that a script was run.
  EXPECT_EQ(journal(),
            (QStringList{"trace: Update-Script 1 - ZAMO-Tabellen", "trace: Update-Script 2 - ZAMO-Tabellen"}));
  // The cache is emptied only when ShopID is added; a start that finds the column there must keep
  // the rows.
  EXPECT_EQ(rows(QStringLiteral("SELECT Filename FROM BrmZAMOFTPFiles")), QStringList{"/data/a.csv"});
}

TEST_P(DatabaseUpdateScriptsTest, AddingShopIdEmptiesOnlyTheCurrentMandantsCache) {
  erp.execute(
      QStringLiteral("CREATE TABLE BrmZAMOFTPFiles (Mandant smallint NOT NULL, Filename varchar(250) NOT NULL, "
                     "Filedate datetime NOT NULL, Filesize int NOT NULL, LastUpload datetime NOT NULL, "
                     "Timestamp timestamp NULL, PRIMARY KEY (Mandant, Filename))"));
  // Two rows for Mandant 1, the one logged in, and one for Mandant 2, with "/a" in both to show
  // that the file name alone does not decide.
  erp.execute(
      QStringLiteral("INSERT INTO BrmZAMOFTPFiles (Mandant, Filename, Filedate, Filesize, LastUpload) VALUES "
                     "(1, '/a', '2026-01-01', 1, '2026-01-01'), (1, '/b', '2026-01-01', 1, '2026-01-01'), "
                     "(2, '/a', '2026-01-01', 1, '2026-01-01')"));
  runOk();
  EXPECT_TRUE(columns(QStringLiteral("BrmZAMOFTPFiles")).contains(QStringLiteral("ShopID|varchar(250)")));
  // The row left over gets no shop, and IfNull makes that visible as the text NULL, distinct from
  // an empty one.
  EXPECT_EQ(rows(QStringLiteral("SELECT Mandant, Filename, IfNull(ShopID, 'NULL') FROM BrmZAMOFTPFiles")),
            QStringList{"2|/a|NULL"});
}

// A failed cache script ends the start: one error line, the error-file text, and nothing of the
// script left applied.
TEST_P(DatabaseUpdateScriptsTest, AFailedTableScriptEndsTheStart) {
  // In SQLite a view and a table share one set of names, so the view keeps the cache table from
  // being created.
  erp.execute(QStringLiteral("CREATE VIEW BrmZAMOFTPFiles AS SELECT 1 AS Mandant"));
  expectStartEnds(DatabaseUpdateFailure::CacheTable, "Datenbank-Update-Script für ZAMO-Tabelle(n) fehlgeschlagen!");
}

// Adding the column and emptying the rows belong together: were the column kept, the next start
// would find it and leave the old rows without a shop.
TEST_P(DatabaseUpdateScriptsTest, AFailedShopIdScriptEndsTheStartWithoutTheColumn) {
  erp.execute(QStringLiteral(
      "CREATE TABLE BrmZAMOFTPFiles (Mandant smallint NOT NULL, Filename varchar(250) NOT NULL, Filedate datetime "
      "NOT NULL, Filesize int NOT NULL, LastUpload datetime NOT NULL, Timestamp timestamp NULL, "
      "PRIMARY KEY (Mandant, Filename))"));
  erp.execute(QStringLiteral("INSERT INTO BrmZAMOFTPFiles VALUES (1, '/a', '2026-01-01', 1, '2026-01-01', NULL)"));
  // The rows refuse to go, so the emptying that must follow the new column fails.
  erp.execute(QStringLiteral(
      "CREATE TRIGGER KeepRows BEFORE DELETE ON BrmZAMOFTPFiles BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  expectStartEnds(DatabaseUpdateFailure::CacheShopId,
                  "Datenbank-Update-Script ShopID anfügen für ZAMO-Tabelle(n) fehlgeschlagen!");
}

// Each table's field is a step of its own: a print table that is missing leaves only the print
// column missing, never the shop order id field of the documents, without which the imports would
// fall back to their 50-character columns. The failed step is an error line, not the end of the
// start, and is tried again at the next start.
TEST_P(DatabaseUpdateScriptsTest, AMissingPrintTableLeavesOnlyThePrintColumnMissing) {
  erp.execute(QStringLiteral("DROP TABLE tKHKPrintBelegKopfVK"));
  runOk();
  const QStringList lines = logLines();
  // One failure and two completed classes: the sales line still appears because the other sales
  // steps did their work.
  ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(
      lines[0].startsWith(QStringLiteral("log: FEHLER: Datenbank-Script zur Anlage des Feldes "
                                         "tKHKPrintBelegKopfVK.USER_ZAMOWebCommerceID fehlgeschlagen, Fehler:")))
      << lines[0].toStdString();
  EXPECT_EQ(lines[1], kSalesDone);
  EXPECT_EQ(lines[2], kPurchaseDone);
  for (const char* table : {"KHKVKBelege", "KHKArchivVKBelege"}) {
    EXPECT_TRUE(columns(QString::fromLatin1(table)).contains(QStringLiteral("USER_ZAMOWebCommerceID|varchar(250)")))
        << table;
  }
  EXPECT_EQ(rows(QStringLiteral("SELECT Class FROM USysClassFields WHERE Field = 'USER_ZAMOWebCommerceID' ORDER BY Class")),
            (QStringList{"EKBeleg", "VKBeleg"}));
  // The index on the documents does not depend on the print table.
  EXPECT_EQ(indexColumns(QStringLiteral("ZZZ_ZAMOWebCommerceID_Mandant")),
            (QStringList{"Mandant", "USER_ZAMOWebCommerceID", "BelID"}));

  // Once the table is back, the next start adds its column alone.
  erp.execute(QStringLiteral("CREATE TABLE tKHKPrintBelegKopfVK (BelID int)"));
  resetErpState();
  runOk();
  // Purchase had nothing left to do and stays silent; the sales line comes from the print column
  // alone.
  EXPECT_EQ(logLines(), QStringList{kSalesDone});
  EXPECT_TRUE(columns(QStringLiteral("tKHKPrintBelegKopfVK")).contains(QStringLiteral("USER_ZAMOWebCommerceID|varchar(250)")));
}

// A step that fails leaves nothing of itself: a registration whose index cannot be made is not kept.
TEST_P(DatabaseUpdateScriptsTest, AFailedStepLeavesNothingOfItselfHalfDone) {
  // The view takes the name of the seek index, so creating that index fails after the other parts
  // of the step.
  erp.execute(QStringLiteral("CREATE VIEW ZZZ_ZAMOWebCommerceID_Mandant AS SELECT 1 AS x"));
  runOk();
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("log: FEHLER: Datenbank-Script zur Anlage des Feldes "
                                                 "KHKVKBelege.USER_ZAMOWebCommerceID fehlgeschlagen, Fehler:")))
      << lines[0].toStdString();
  EXPECT_EQ(lines[1], kSalesDone);  // the archive and print columns
  // Column, registration and indexes of the document table are one step, so the column is taken
  // back with the index. The archive column is another step and stays.
  EXPECT_FALSE(columns(QStringLiteral("KHKVKBelege")).contains(QStringLiteral("USER_ZAMOWebCommerceID|varchar(250)")));
  EXPECT_TRUE(columns(QStringLiteral("KHKArchivVKBelege")).contains(QStringLiteral("USER_ZAMOWebCommerceID|varchar(250)")));
  // The sales registration went with its step, while purchase is untouched by the failure.
  EXPECT_EQ(rows(QStringLiteral("SELECT Class FROM USysClassFields WHERE Field = 'USER_ZAMOWebCommerceID'")),
            QStringList{"EKBeleg"});
}

// A database that an interrupted start or an older program left half done.
struct HalfState {
  // Becomes part of the test's name, so it has to be a plain identifier and differ from the
  // others.
  const char* name;
  // Statements run in this order before the start; an index has to follow the column it uses.
  std::vector<const char*> setup;
  // Whether the sales class lacked something and so has to log its line; false means the line must
  // be absent.
  bool salesMade;
  bool purchaseMade;
  // The cache rows expected after the start, sorted by Mandant and then Filename; empty where the
  // setup adds none.
  std::vector<const char*> cacheRowsAfter;  // "Mandant|Filename"
};

// Has ShopID but no key, so it can hold the same file twice for one Mandant.
const char* const kOldCacheTable =
    "CREATE TABLE BrmZAMOFTPFiles (Mandant smallint NOT NULL, ShopID varchar(250) NULL, Filename varchar(250) NOT "
    "NULL, Filedate datetime NOT NULL, Filesize int NOT NULL, LastUpload datetime NOT NULL, Timestamp timestamp NULL)";
const char* const kBothRegistrations =
    "INSERT INTO USysClassFields (Class, Field, Description, Type, Size, Locked, Readonly) VALUES "
    "('VKBeleg', 'USER_ZAMOWebCommerceID', 'ZAMO-Shop-BestellNr', 10, 250, 0, -1), "
    "('EKBeleg', 'USER_ZAMOWebCommerceID', 'ZAMO-BestellNr (EK)', 10, 250, 0, -1)";

// In the first state Mandant 1 has "/twice" under shops A and B, which a key on (Mandant,
// Filename) cannot hold. Both rows go, rather than one being picked, while "/once" and the
// "/twice" of Mandant 2 stay. The states after it each leave out different parts of the field, and
// the two flags follow from that: where all sales objects are there and only purchase lacks some,
// salesMade is false.
const HalfState kHalfStates[] = {
    {"CacheKeyMissingOneFileTwice",
     {kOldCacheTable,
      "INSERT INTO BrmZAMOFTPFiles (Mandant, ShopID, Filename, Filedate, Filesize, LastUpload) VALUES "
      "(1, 'A', '/twice', '2026-01-01', 1, '2026-01-01'), (1, 'B', '/twice', '2026-01-01', 2, '2026-01-01'), "
      "(1, 'A', '/once', '2026-01-01', 3, '2026-01-01'), (2, 'A', '/twice', '2026-01-01', 4, '2026-01-01')"},
     true,
     true,
     {"1|/once", "2|/twice"}},
    {"SalesColumnWithoutRegistration",
     {"ALTER TABLE KHKVKBelege ADD USER_ZAMOWebCommerceID varchar(250)"},
     true,
     true,
     {}},
    {"ArchiveColumnBeforeDocumentColumn",
     {"ALTER TABLE KHKArchivEKBelege ADD USER_ZAMOWebCommerceID varchar(250)"},
     true,
     true,
     {}},
    {"RegistrationsWithoutColumns", {kBothRegistrations}, true, true, {}},
    {"PurchaseLacksIndexAndPrintColumn",
     {"ALTER TABLE KHKVKBelege ADD USER_ZAMOWebCommerceID varchar(250)",
      "ALTER TABLE KHKArchivVKBelege ADD USER_ZAMOWebCommerceID varchar(250)",
      "ALTER TABLE tKHKPrintBelegKopfVK ADD USER_ZAMOWebCommerceID varchar(250)",
      "CREATE INDEX ZZZ_ZAMOWebCommerceID ON KHKVKBelege (BelID, Mandant, USER_ZAMOWebCommerceID)",
      "CREATE INDEX ZZZ_ZAMOWebCommerceID_Mandant ON KHKVKBelege (Mandant, USER_ZAMOWebCommerceID, BelID)",
      "ALTER TABLE KHKEKBelege ADD USER_ZAMOWebCommerceID varchar(250)",
      "ALTER TABLE KHKArchivEKBelege ADD USER_ZAMOWebCommerceID varchar(250)", kBothRegistrations},
     false,
     true,
     {}},
    // A database set up by an earlier version has the sales objects but for the seek index.
    {"SalesLacksOnlyTheSeekIndex",
     {"ALTER TABLE KHKVKBelege ADD USER_ZAMOWebCommerceID varchar(250)",
      "ALTER TABLE KHKArchivVKBelege ADD USER_ZAMOWebCommerceID varchar(250)",
      "ALTER TABLE tKHKPrintBelegKopfVK ADD USER_ZAMOWebCommerceID varchar(250)",
      "CREATE INDEX ZZZ_ZAMOWebCommerceID ON KHKVKBelege (BelID, Mandant, USER_ZAMOWebCommerceID)",
      kBothRegistrations},
     true,
     true,
     {}},
};

class HalfDoneDatabaseTest : public ScriptsFixture,
                             public ::testing::WithParamInterface<std::tuple<ErpRoad, HalfState>> {
 protected:
  // The first part of the parameter is the road, the second the half-done state.
  void SetUp() override { useRoad(std::get<0>(GetParam())); }
};

TEST_P(HalfDoneDatabaseTest, IsCompletedAndOnlyTheClassesThatMissedSomethingSaySo) {
  const HalfState& state = std::get<1>(GetParam());
  for (const char* sql : state.setup) erp.execute(QString::fromUtf8(sql));
  runOk();
  // Whatever was missing at the start, the end is the same as for a fresh database.
  expectComplete();
  const QStringList lines = logLines();
  // Compares with the flag instead of only looking for the line, so a class that reports work it
  // did not need to do fails too.
  EXPECT_EQ(lines.contains(kSalesDone), state.salesMade) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.contains(kPurchaseDone), state.purchaseMade) << lines.join(u'\n').toStdString();
  QStringList expectedRows;
  for (const char* row : state.cacheRowsAfter) expectedRows.append(QString::fromUtf8(row));
  EXPECT_EQ(rows(QStringLiteral("SELECT Mandant, Filename FROM BrmZAMOFTPFiles ORDER BY Mandant, Filename")),
            expectedRows);
}

INSTANTIATE_TEST_SUITE_P(Roads, DatabaseUpdateScriptsTest, ::testing::Values(ErpRoad::Sqlite, ErpRoad::Odbc),
                         test::erpRoadName);
// Two roads with six states give twelve runs of the test.
INSTANTIATE_TEST_SUITE_P(States, HalfDoneDatabaseTest,
                         ::testing::Combine(::testing::Values(ErpRoad::Sqlite, ErpRoad::Odbc),
                                            ::testing::ValuesIn(kHalfStates)),
                         [](const ::testing::TestParamInfo<std::tuple<ErpRoad, HalfState>>& info) {
                           // The road is added because each state occurs once per road and test
                           // names must be unique, as in "RegistrationsWithoutColumns_OdbcSqlite".
                           return std::string(std::get<1>(info.param).name) +
                                  (std::get<0>(info.param) == ErpRoad::Odbc ? "_OdbcSqlite" : "_Sqlite");
                         });

}  // namespace
}  // namespace zamo
