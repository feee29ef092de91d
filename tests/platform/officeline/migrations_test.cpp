/*
 * Checks how numbered SQL migrations bring a SQLite file to the current schema and what the
 * finished schema guarantees. Applying sorts by number, skips what ZamoSchemaVersion already
 * records, and returns the version reached. A failing migration is undone as a whole and stops the
 * run, and a database with tables but no version table is refused. Further tests cover the journal
 * settings of ERP databases, text widths and comparison, and the removal of two tax columns.
 */
#include "platform/officeline/migrations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/db/connection.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/system_database.h"
#include "platform/values/error.h"
#include "support/qt_printers.h"

namespace zamo::ol {
namespace {

class MigrationsTest : public ::testing::Test {
 protected:
  MigrationsTest() : connection(db::Connection::open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("c.db")))) {}

  // Gives 1 or 0, since a table name exists at most once in a SQLite database. The comparison with
  // the bound name is exact in case.
  int tableCount(const QString& name) {
    db::Recordset rs = connection.openRecordset(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {Variant(name)});
    return rs.value(0).toInt32();
  }

  // Must stay declared before the connection: members are built in this order, and the
  // connection's path needs the folder. In reverse, the file is closed before the folder is
  // deleted.
  QTemporaryDir dir;
  db::Connection connection;
};

TEST_F(MigrationsTest, BuiltInSchemasAreNumberedFromOneWithoutGaps) {
  for (Schema schema : {Schema::Company, Schema::System}) {
    const QList<Migration> migrations = builtInMigrations(schema);
    ASSERT_FALSE(migrations.isEmpty());
    for (qsizetype i = 0; i < migrations.size(); ++i) {
      // The entry at index 0 must be version 1, the next version 2 and so on, so a gap, a
      // duplicate or a wrong order fails here.
      EXPECT_EQ(migrations[i].version, i + 1) << migrations[i].name.toStdString();
      EXPECT_FALSE(migrations[i].sql.trimmed().isEmpty()) << migrations[i].name.toStdString();
    }
  }
}

// A fresh database records every file of the schema's source folder, in number order, and stands at
// the number of the last one: a file the program does not carry would be missing here.
TEST_F(MigrationsTest, AFreshDatabaseRecordsEveryFileOfItsSchemaFolder) {
  const struct {
    Schema schema;
    const char* folder;
  } cases[] = {{Schema::Company, "company"}, {Schema::System, "system"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const QStringList files = QDir(QStringLiteral(ZAMO_SCHEMA_DIR "/") + QLatin1String(c.folder))
                                  .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    // The number is the part before the first underscore: "002_b.sql" gives 2. Sorting by name
    // puts the highest number last only while the numbers are padded to equal width, as "10_"
    // sorts before "9_".
    const int lastNumber = files.last().section(u'_', 0, 0).toInt();
    QTemporaryDir fresh;
    db::Connection database =
        db::Connection::open(QStringLiteral("sqlite:") + fresh.filePath(QStringLiteral("fresh.db")));
    EXPECT_EQ(applyMigrations(database, c.schema), lastNumber);
    EXPECT_EQ(schemaVersion(database), lastNumber);
    QStringList recorded;
    db::Recordset names = database.openRecordset(QStringLiteral("SELECT Name FROM ZamoSchemaVersion ORDER BY Version"));
    for (; !names.isEOF(); names.moveNext()) recorded << names.value(0).toText();
    // The version table stores the complete file name with its ending, so the two lists can be
    // compared directly.
    EXPECT_EQ(recorded, files);
  }
}

TEST_F(MigrationsTest, AppliesEachMigrationOnceInNumberOrder) {
  // Handed over out of order: 2 needs the table of 1.
  const QList<Migration> migrations{
      {2, QStringLiteral("002_b.sql"), QStringLiteral("INSERT INTO T (V) VALUES ('zwei');")},
      {1, QStringLiteral("001_a.sql"), QStringLiteral("CREATE TABLE T (V varchar(10));")},
  };
  EXPECT_EQ(applyMigrations(connection, migrations), 2);
  // The second run changes nothing and still reports version 2. Running migration 1 again would
  // fail on the existing table T, and running 2 again would leave two rows.
  EXPECT_EQ(applyMigrations(connection, migrations), 2);
  db::Recordset rs = connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM T"));
  EXPECT_EQ(rs.value(0).toInt32(), 1);
  db::Recordset versions = connection.openRecordset(QStringLiteral("SELECT Version, Name FROM ZamoSchemaVersion ORDER BY Version"));
  ASSERT_EQ(versions.recordCount(), 2);
  // Columns count from 0, so this is the Name of the first row, the one with version 1.
  EXPECT_EQ(versions.value(1).toText(), QStringLiteral("001_a.sql"));
}

TEST_F(MigrationsTest, FailingMigrationLeavesNothingOfItselfAndKeepsTheOnesBefore) {
  // The second migration succeeds with its first statement and fails with its second. Table B must
  // vanish again, which takes one transaction around the whole migration.
  const QList<Migration> migrations{
      {1, QStringLiteral("001_a.sql"), QStringLiteral("CREATE TABLE A (V int);")},
      {2, QStringLiteral("002_b.sql"), QStringLiteral("CREATE TABLE B (V int);\nINSERT INTO Missing (V) VALUES (1);")},
      {3, QStringLiteral("003_c.sql"), QStringLiteral("CREATE TABLE C (V int);")},
  };
  try {
    applyMigrations(connection, migrations);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errors::kMigrationFailed);
    // The message names the file, so the failing migration can be found among several.
    EXPECT_TRUE(e.description().contains(QStringLiteral("002_b.sql"))) << e.description().toStdString();
  }
  EXPECT_EQ(tableCount(QStringLiteral("A")), 1);
  EXPECT_EQ(tableCount(QStringLiteral("B")), 0);
  // Migration 3 would run on its own, yet it is not tried: a version stands for all the ones below
  // it.
  EXPECT_EQ(tableCount(QStringLiteral("C")), 0);
  // The version stays at the last migration that went through, so a later run would begin with 2.
  EXPECT_EQ(schemaVersion(connection), 1);
}

// The ERP's databases log ahead with every commit flushed: opened so, they stay so for every later
// connection, also one that does not ask for it.
TEST_F(MigrationsTest, ErpDatabasesLogAheadAndFlushEveryCommit) {
  const QString spec = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("erp.db"));
  {
    // The file does not exist yet. Opening it this way also creates the company tables, as the
    // insert below needs them without a call to applyMigrations.
    db::Connection erp = openCompanyDatabase(spec, false);
    EXPECT_EQ(erp.openRecordset(QStringLiteral("PRAGMA journal_mode")).value(0).toText(), QStringLiteral("wal"));
    // SQLite keeps this setting per connection and not in the file, so it is asked only of the
    // connection opened for the ERP. The journal mode is stored in the file, and the plain reader
    // sees it too.
    EXPECT_EQ(erp.openRecordset(QStringLiteral("PRAGMA synchronous")).value(0).toInt32(), 2);  // FULL
    erp.execute(QStringLiteral("INSERT INTO KHKWaehrungen (WKz, Bezeichnung) VALUES ('EUR', 'Euro')"));
    db::Connection reader = db::Connection::open(spec);
    EXPECT_EQ(reader.openRecordset(QStringLiteral("PRAGMA journal_mode")).value(0).toText(), QStringLiteral("wal"));
    EXPECT_EQ(reader.openRecordset(QStringLiteral("SELECT Bezeichnung FROM KHKWaehrungen")).value(0).toText(),
              QStringLiteral("Euro"));
  }
  // Both connections above were closed at the end of the block, so the row has to come from the
  // file.
  EXPECT_EQ(openCompanyDatabase(spec, true).openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKWaehrungen")).value(0).toInt32(), 1);
}

TEST_F(MigrationsTest, CompanySchemaEnforcesWidthsAndComparesTextIgnoringCase) {
  applyMigrations(connection, Schema::Company);
  connection.execute(QStringLiteral("INSERT INTO KHKWaehrungen (WKz, Bezeichnung) VALUES ('EUR', 'Euro')"));
  // Stored as 'EUR' and found as 'eur': the column itself must compare without regard to case, as
  // the query does nothing for it.
  db::Recordset rs = connection.openRecordset(QStringLiteral("SELECT DezimalstellenPreis FROM KHKWaehrungen WHERE WKz = 'eur'"));
  ASSERT_FALSE(rs.isEOF());
  // The insert named no decimals, so 2 is the default of the column.
  EXPECT_EQ(rs.value(0).toInt16(), 2);
  // SQLite ignores the width in a type such as varchar(3), so the schema needs checks of its own
  // to refuse four characters.
  EXPECT_THROW(connection.execute(QStringLiteral("INSERT INTO KHKWaehrungen (WKz) VALUES ('EURO')")), Error);
  // A Mandant property without second key is stored under "*".
  connection.execute(QStringLiteral("INSERT INTO KHKMandanten (Mandant, Eigenschaft, Wert) VALUES (1, 1, 'Name')"));
  db::Recordset property = connection.openRecordset(QStringLiteral("SELECT PartnerID FROM KHKMandanten"));
  EXPECT_EQ(property.value(0).toText(), QStringLiteral("*"));
}

// SQLite refuses to drop a column that an index or a table constraint uses, so these two must stay
// free of both.
TEST_F(MigrationsTest, TaxTableCanLoseTheColumnsOfThe2021Update) {
  applyMigrations(connection, Schema::Company);
  connection.execute(QStringLiteral("ALTER TABLE KHKSteuertabelle DROP COLUMN ErneutVerwenden"));
  connection.execute(QStringLiteral("ALTER TABLE KHKSteuertabelle DROP COLUMN ErneutGueltigAb"));
  EXPECT_THROW(connection.openRecordset(QStringLiteral("SELECT ErneutVerwenden FROM KHKSteuertabelle")), Error);
  // The table stays usable without the two columns: a row with code and rate is still accepted.
  connection.execute(QStringLiteral("INSERT INTO KHKSteuertabelle (Steuercode, Steuersatz) VALUES (1, 19)"));
}

// A database that holds tables but no version table was not made by the stand-in: it may be a live
// ERP database reached through "odbc:". It is refused and left as it was.
TEST_F(MigrationsTest, ADatabaseWithTablesButNoVersionTableIsRefusedAndLeftUntouched) {
  connection.execute(QStringLiteral("CREATE TABLE KHKKontokorrent (Kto varchar(20))"));
  connection.execute(QStringLiteral("INSERT INTO KHKKontokorrent (Kto) VALUES ('D10000')"));
  try {
    applyMigrations(connection, Schema::Company);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errors::kMigrationFailed);
    EXPECT_EQ(e.description(),
              QStringLiteral("Datenbank enthält Tabellen, aber keine Versionstabelle ZamoSchemaVersion: sie wurde nicht "
                             "vom Stand-in-ERP angelegt und wird nicht verändert"));
  }
  db::Recordset rs = connection.openRecordset(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name"));
  // A single entry means that the refused run left neither a version table nor any part of the
  // company schema behind.
  ASSERT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs.value(0).toText(), QStringLiteral("KHKKontokorrent"));
  // Without a version table the version reads as 0 and does not raise.
  EXPECT_EQ(schemaVersion(connection), 0);
}

}  // namespace
}  // namespace zamo::ol
