// The company schema as the imports, exports and lookups use it: every migration applied in number
// order to a fresh database, then the queries and writes that rely on its keys, widths and
// defaults, and the demo company loaded on top.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/connection.h"
#include "platform/db/db_errors.h"
#include "platform/values/error.h"

namespace zamo::db {
namespace {

// Throws an Error that names the path, so the fixtures report an unreadable script through the
// same catch as a failing statement.
QString readSql(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(53, QStringLiteral("cannot read ") + path);
  return QString::fromUtf8(file.readAll());
}

// The migration files in number order (their names begin with the number).
QStringList migrationFiles() {
  // QDir::Name sorts as text, which equals number order only while the numbers are padded to the
  // same length: "003_" comes before "010_", but "10_" would come before "3_".
  const QDir dir(QStringLiteral(ZAMO_COMPANY_SCHEMA_DIR));
  QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
  // entryList() returns bare names; the directory is put in front so that the files open from any
  // working directory.
  for (QString& f : files) f = dir.filePath(f);
  return files;
}

bool hasMigration(const QString& prefix) {
  for (const QString& f : migrationFiles()) {
    // The list holds full paths, so the directory is cut off before the prefix is compared.
    // Passing the underscore along, as in "001_", keeps a longer number from matching.
    if (QFileInfo(f).fileName().startsWith(prefix)) return true;
  }
  return false;
}

// The error number a call raises, 0 when it raises none.
int errorOf(const std::function<void()>& f) {
  // Only Error is turned into a number; any other exception passes through and fails the test. An
  // Error numbered 0 would look like success.
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Gives each test its own database file with the whole schema and no demo data. The helpers below
// read single values and add rows through record sets, the way the program's writers do.
class CompanySchema : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    db = Connection::open(QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("company.db")));
    const QStringList files = migrationFiles();
    // With no files the loop below would do nothing, and the tests would fail later on missing
    // tables instead of here.
    ASSERT_FALSE(files.isEmpty());
    // One transaction per migration, as the migration runner applies them.
    for (const QString& file : files) {
      // FAIL() returns from SetUp() before commit() is reached, so a migration that breaks halfway
      // is not committed.
      TransactionGuard transaction(db);
      try {
        db.execute(readSql(file));
      } catch (const Error& e) {
        FAIL() << file.toStdString() << ": " << e.description().toStdString();
      }
      transaction.commit();
    }
  }

  // Returns the first column of the first row. A missing row gives an empty Variant, a stored NULL
  // a null one.
  Variant scalar(const QString& sql, const QList<Variant>& parameters = {}) {
    Recordset rs = db.openRecordset(sql, parameters);
    return rs.isEOF() ? Variant() : rs.value(0);
  }

  // The optimistic lock is what permits addNew(), field assignment and update() on the record set.
  Recordset updatable(const QString& sql) { return db.openRecordset(sql, {}, LockType::Optimistic); }

  // The ERP's tables; the stand-in's own bookkeeping (Zamo...) is not written row by row.
  QStringList erpTables() {
    // The first filter leaves out SQLite's internal tables, which are listed in sqlite_master too.
    QStringList names;
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                       "AND name NOT LIKE 'Zamo%' ORDER BY name"));
    for (; !rs.isEOF(); rs.moveNext()) names << rs.value(0).toText();
    return names;
  }

  // Adds a row through an updatable record set, setting only the given columns.
  void addRow(const QString& table, const QList<std::pair<QString, Variant>>& values) {
    // 1 = 2 matches no row, so the record set brings only the column descriptions that the new row
    // is built from.
    Recordset rs = updatable(QStringLiteral("SELECT * FROM %1 WHERE 1 = 2").arg(table));
    rs.addNew();
    // Columns that are not listed stay untouched, so their values have to come from the table's
    // defaults. That is what the new-row test relies on.
    for (const auto& [column, value] : values) rs[column] = value;
    rs.update();
  }

  Connection db;

 private:
  // QTemporaryDir deletes the directory together with the database file when the fixture goes
  // away, so no rows carry over to another test.
  QTemporaryDir m_dir;
};

// A writer that sets only some columns of a new row (account creation, address creation, the
// print queue, ...) relies on every other column having a default.
TEST_F(CompanySchema, EveryTableTakesANewRowThatSetsOnlyItsKey) {
  const QStringList names = erpTables();
  // Guards the loop: if the name filter ever matched next to nothing, the test would otherwise
  // pass without checking much.
  ASSERT_GT(names.size(), 40);
  for (const QString& table : names) {
    SCOPED_TRACE(table.toStdString());
    QList<std::pair<QString, Variant>> key;
    Recordset info = db.openRecordset(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (; !info.isEOF(); info.moveNext()) {
      if (info.value(QStringLiteral("pk")).toInt32() == 0) continue;
      const QString type = info.value(QStringLiteral("type")).toText().toLower();
      // Matching "char" covers char, varchar and nvarchar alike. Text keys get "K" and all others
      // 1, which is enough because each table receives a single row.
      const bool text = type.contains(QLatin1String("char")) || type.contains(QLatin1String("text"));
      key.append({info.value(QStringLiteral("name")).toText(), text ? Variant("K") : Variant(1)});
    }
    EXPECT_FALSE(key.isEmpty()) << "no primary key";
    EXPECT_EQ(errorOf([&] { addRow(table, key); }), 0);
    // Exactly 1 also shows that the migrations put no rows of their own into these tables.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt32(), 1);
  }
  // What such a row holds where the ERP's writers count on it.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Aktiv FROM KHKKontokorrent")), Variant::fromInt16(-1));
  // These queries need no condition, since each table holds just the row added above.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Kurs FROM KHKVKBelege")), Variant(1.0));
  EXPECT_EQ(scalar(QStringLiteral("SELECT Variante FROM KHKDruckprozesse2")), Variant(""));
  EXPECT_EQ(scalar(QStringLiteral("SELECT Funktion FROM KHKAdressenVerweise")), Variant("*"));
  // Not every column is filled in: Matchcode has no default value and stays NULL, which the insert
  // must accept.
  EXPECT_TRUE(scalar(QStringLiteral("SELECT Matchcode FROM KHKAdressen")).isNull());
}

// Texts are cut to their ERP widths by the writers; a value that is not cut must be refused, by
// the record set and by a plain statement alike, counting characters, not bytes.
TEST_F(CompanySchema, TextColumnsRefuseValuesBeyondTheirWidth) {
  // One text column with its width in characters; the key condition must match a row added below.
  struct Case {
    const char* table;
    const char* column;
    int width;
    const char* key;  // condition that names the row added for the case
  };
  // A width belongs to the table and not to the column name: Referenztext takes 20 characters in
  // KHKVKBelege but 80 in KHKEKBelege.
  const Case cases[] = {
      {"KHKGruppen", "Gruppe", 10, "Mandant = 1 AND Typ = 52"},
      {"KHKGruppen", "Bezeichnung", 50, "Mandant = 1 AND Typ = 52"},
      {"KHKKontokorrent", "EUUStID", 15, "Mandant = 1 AND Kto = '1'"},
      {"KHKAdressen", "LieferPLZ", 24, "Mandant = 1 AND Adresse = 1"},
      {"KHKAdressen", "LieferZusatz", 64, "Mandant = 1 AND Adresse = 1"},
      {"KHKArtikel", "Bezeichnung1", 50, "Mandant = 1 AND Artikelnummer = '1'"},
      {"KHKVKBelege", "WebCommerceID", 50, "Mandant = 1 AND BelID = 1"},
      {"KHKAnsprechpartner", "Telefon", 25, "Mandant = 1 AND Nummer = 1"},
      {"KHKVKBelege", "Referenztext", 20, "Mandant = 1 AND BelID = 1"},
      {"KHKEKBelege", "Referenztext", 80, "Mandant = 1 AND BelID = 1"},
      {"KHKEKBelege", "Referenznummer", 50, "Mandant = 1 AND BelID = 1"},
  };
  // The conditions for KHKGruppen leave out Gruppe on purpose. The first case overwrites it, so a
  // condition on 'G' would find no row in the second case.
  addRow(QStringLiteral("KHKGruppen"), {{"Mandant", 1}, {"Typ", 52}, {"Gruppe", "G"}});
  addRow(QStringLiteral("KHKKontokorrent"), {{"Mandant", 1}, {"Kto", "1"}, {"KtoArt", "D"}});
  addRow(QStringLiteral("KHKAdressen"), {{"Mandant", 1}, {"Adresse", 1}});
  addRow(QStringLiteral("KHKArtikel"), {{"Mandant", 1}, {"Artikelnummer", "1"}});
  addRow(QStringLiteral("KHKVKBelege"), {{"Mandant", 1}, {"BelID", 1}});
  addRow(QStringLiteral("KHKEKBelege"), {{"Mandant", 1}, {"BelID", 1}});
  addRow(QStringLiteral("KHKAnsprechpartner"), {{"Mandant", 1}, {"Nummer", 1}});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    // The letter ä takes two bytes in UTF-8. For width 10 this value has 10 characters but 20
    // bytes, so a check that counts bytes would wrongly refuse it.
    const QString fits(c.width, u'ä');
    const QString tooLong(c.width + 1, u'ä');
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(c.table, c.column, c.key);
    // The fitting value is stored first; the last check of the loop expects to find it unharmed
    // after both refusals.
    EXPECT_EQ(errorOf([&] { db.execute(update, {Variant(fits)}); }), 0);
    EXPECT_NE(errorOf([&] { db.execute(update, {Variant(tooLong)}); }), 0);

    Recordset rs = updatable(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(c.column, c.table, c.key));
    ASSERT_FALSE(rs.isEOF());
    // The record set reports the width as well, so a writer can learn from it how far to cut.
    EXPECT_EQ(rs.field(QString::fromLatin1(c.column)).definedSize(), c.width);
    // The record set refuses at the assignment, before any update(), and with a fixed error
    // number. The plain statement above only has to fail with some error.
    EXPECT_EQ(errorOf([&] { rs[QString::fromLatin1(c.column)] = Variant(tooLong); }), errors::kTruncated);
    EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(c.column, c.table, c.key)), Variant(fits));
  }
}

// An updatable record set of one account changes that account only: the same number exists as a
// debtor and a creditor, and in another Mandant.
TEST_F(CompanySchema, AnAccountRecordSetUpdatesItsRowByTheWholeKey) {
  // A production database need not have the index that keeps account numbers unique per Mandant.
  db.execute(QStringLiteral("DROP INDEX UX_KHKKontokorrent_MandantKto"));
  // Three accounts share the number 10000: debtor and creditor in Mandant 1, and a debtor in
  // Mandant 2. With the index still in place the second row would be refused.
  db.execute(QStringLiteral(
      "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse, Preisliste) VALUES "
      "(1, '10000', 'D', 7, 1), (1, '10000', 'K', 8, 1), (2, '10000', 'D', 7, 1)"));
  // None of the key columns is selected, so the update has to identify the row by other means than
  // the fetched fields. Matching on the number alone would change all three rows.
  Recordset rs = updatable(QStringLiteral("SELECT Preisliste, LetzterUmsatz FROM KHKKontokorrent "
                                          "WHERE Mandant = 1 AND Kto = '10000' AND KtoArt = 'D'"));
  ASSERT_EQ(rs.recordCount(), 1);
  rs[QStringLiteral("Preisliste")] = 3;
  rs[QStringLiteral("LetzterUmsatz")] = Variant(QDateTime(QDate(2026, 2, 3), QTime(0, 0), Qt::UTC));
  rs.update();

  Recordset all = db.openRecordset(QStringLiteral(
      "SELECT Mandant, KtoArt, Preisliste, LetzterUmsatz FROM KHKKontokorrent ORDER BY Mandant, KtoArt"));
  QStringList rows;
  for (; !all.isEOF(); all.moveNext()) {
    rows << QStringLiteral("%1 %2 %3 %4")
                .arg(all.value(0).toText(), all.value(1).toText(), all.value(2).toText(),
                     all.value(3).isNull() ? QStringLiteral("-") : all.value(3).toDateTime().toString(Qt::ISODate));
  }
  // Only the debtor of Mandant 1 has the new price list and date; the other two keep price list 1
  // and a NULL date, shown as "-".
  EXPECT_EQ(rows, (QStringList{QStringLiteral("1 D 3 2026-02-03T00:00:00Z"), QStringLiteral("1 K 1 -"),
                               QStringLiteral("2 D 1 -")}));
  // Dates travel as 'yyyy-MM-dd HH:mm:ss' text ("||" shows it; CAST gives SQL Server's text).
  EXPECT_EQ(scalar(QStringLiteral("SELECT LetzterUmsatz || '' FROM KHKKontokorrent WHERE KtoArt = 'D' "
                                  "AND Mandant = 1")),
            Variant("2026-02-03 00:00:00"));
}

// The document search by shop order id: the stored id with and without its status flags, in any
// letter case, the newest document first; a longer id that only begins alike is no match.
TEST_F(CompanySchema, DocumentsAreFoundByTheirShopOrderIdWithAndWithoutFlags) {
  // The search is the same for sales and purchases; only the tables and the column that holds the
  // shop order id differ.
  struct Table {
    const char* documents;
    const char* links;
    const char* holder;
  };
  for (const Table& t : {Table{"KHKVKBelege", "KHKVKBelegeVorgaenge", "WebCommerceID"},
                         Table{"KHKEKBelege", "KHKEKBelegeVorgaenge", "Zessionar"}}) {
    SCOPED_TRACE(t.documents);
    const QString docs = QString::fromLatin1(t.documents);
    const QString links = QString::fromLatin1(t.links);
    const QString holder = QString::fromLatin1(t.holder);
    // Documents 5 and 9 carry the wanted id, without and with flags after the bar. 12 has a longer
    // id that begins alike, and 20 has the right id in another Mandant; both must stay out.
    db.execute(QStringLiteral("INSERT INTO %1 (Mandant, BelID, Belegkennzeichen, %2) VALUES "
                              "(1, 5, 'VVA', 'S1A-1001'), (1, 9, 'VLL', 'S1A-1001|0100000'), "
                              "(1, 12, 'VLL', 'S1A-10010'), (2, 20, 'VLL', 'S1A-1001')")
                   .arg(docs, holder));
    db.execute(QStringLiteral("INSERT INTO %1 (Mandant, BelID, VorID) VALUES (1, 5, 3), (1, 9, 3), (1, 12, 4), "
                              "(2, 20, 8)")
                   .arg(links));
    // The first pattern matches the bare id only and the second requires the bar right after it,
    // so 'S1A-10010' fits neither. The table hints are SQL Server syntax that the connection has
    // to cope with, as SQLite does not know them.
    const QString find = QStringLiteral(
                             "SELECT %1.BelID, %2.VorID FROM %1 WITH(ReadUncommitted) INNER JOIN %2 "
                             "WITH(ReadUncommitted) ON %1.Mandant = %2.Mandant AND %1.BelID = %2.BelID "
                             "WHERE %1.Mandant = 1 AND (%1.%3 LIKE ? OR %1.%3 LIKE ?) ORDER BY %1.BelID DESC")
                             .arg(docs, links, holder);
    // The ids were stored in capitals; searching in small letters checks that case does not
    // matter.
    Recordset rs = db.openRecordset(find, {Variant("s1a-1001"), Variant("s1a-1001|%")});
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.value(0), Variant(9));
    // The process number comes from the joined link table, where documents 5 and 9 both belong to
    // process 3.
    EXPECT_EQ(rs.value(1), Variant(3));
    rs.moveNext();
    EXPECT_EQ(rs.value(0), Variant(5));
  }
}

// The program's start-up scripts add the shop order id field to the six document tables and
// register it; they must run on this schema as they run on the ERP's.
TEST_F(CompanySchema, TheStartUpScriptsAddTheShopOrderIdField) {
  for (const char* kind : {"VK", "EK"}) {
    SCOPED_TRACE(kind);
    const QString k = QString::fromLatin1(kind);
    const QString klass = k == QLatin1String("VK") ? QStringLiteral("VKBeleg") : QStringLiteral("EKBeleg");
    // Both rounds run in one database, and SQLite keeps index names unique across all its tables,
    // so sales and purchases need different prefixes.
    const QString index = k == QLatin1String("VK") ? QStringLiteral("ZZZ_") : QStringLiteral("ZZZEK_");
    // The order matters: the column has to exist before the index that names it is created.
    // Brackets, dbo and the index options are SQL Server syntax and are passed on as they stand.
    const QStringList statements = {
        QStringLiteral("ALTER TABLE [dbo].[KHK%1Belege] ADD [USER_ZAMOWebCommerceID] [varchar] (250)").arg(k),
        QStringLiteral("ALTER TABLE [dbo].[KHKArchiv%1Belege] ADD [USER_ZAMOWebCommerceID] [varchar] (250)").arg(k),
        QStringLiteral("INSERT INTO USysClassFields([Class],[Field],[Description],[Type],[Size],[Locked],[Readonly]) "
                       "VALUES ('%1','USER_ZAMOWebCommerceID','ZAMO-Shop-BestellNr','10','250','0','-1')")
            .arg(klass),
        QStringLiteral("CREATE NONCLUSTERED INDEX [%1ZAMOWebCommerceID] ON [dbo].[KHK%2Belege] ([BelID] ASC, "
                       "[Mandant] ASC, [USER_ZAMOWebCommerceID] Asc) WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  "
                       "= OFF, SORT_IN_TEMPDB = OFF,IGNORE_DUP_KEY = OFF, DROP_EXISTING = OFF, ONLINE = OFF, "
                       "ALLOW_ROW_LOCKS  = ON,ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]")
            .arg(index, k),
        QStringLiteral("ALTER TABLE [dbo].[tKHKPrintBelegKopf%1] ADD [USER_ZAMOWebCommerceID] [varchar] (250)").arg(k),
    };
    for (const QString& statement : statements) {
      EXPECT_EQ(errorOf([&] { db.execute(statement); }), 0) << statement.toStdString();
    }
    Recordset field = db.openRecordset(
        QStringLiteral("SELECT Type, Size, Readonly FROM USysClassFields WHERE Class = ? AND Field = ?"),
        {Variant(klass), Variant("USER_ZAMOWebCommerceID")});
    ASSERT_FALSE(field.isEOF());
    // Quoted numbers land as numbers, which the user-field code compares by type code.
    EXPECT_EQ(field.value(0), Variant::fromInt16(10));
    EXPECT_EQ(field.value(1), Variant(250));
    EXPECT_EQ(field.value(2), Variant::fromInt16(-1));

    // The width given in ALTER TABLE must bind like that of an original column: 250 characters are
    // stored and 251 refused. The two rows use different BelIDs, so the second cannot fail merely
    // as a duplicate.
    const QString insert = QStringLiteral("INSERT INTO KHK%1Belege (Mandant, BelID, USER_ZAMOWebCommerceID) VALUES (1, ?, ?)")
                               .arg(k);
    EXPECT_EQ(errorOf([&] { db.execute(insert, {Variant(1), Variant(QString(250, u'x'))}); }), 0);
    EXPECT_NE(errorOf([&] { db.execute(insert, {Variant(2), Variant(QString(251, u'x'))}); }), 0);
  }
}

// Widening the purchase reference columns keeps what a database already holds in them.
TEST(CompanySchemaMigration, WideningThePurchaseReferenceColumnsKeepsTheirValues) {
  // Works without the fixture, because CompanySchema applies all migrations at once and this test
  // has to insert rows between two of them.
  QTemporaryDir dir;
  Connection db = Connection::open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("company.db")));
  const QStringList files = migrationFiles();
  // Shared by both loops: the first stops in front of migration 003, and the second goes on from
  // that very file, so none is skipped or applied twice.
  qsizetype applied = 0;
  for (; applied < files.size() && !QFileInfo(files.at(applied)).fileName().startsWith(QLatin1String("003_")); ++applied) {
    db.execute(readSql(files.at(applied)));
  }
  // If 003 were missing, the first loop would apply everything, and the rows would be inserted too
  // late to show anything about the widening.
  ASSERT_LT(applied, files.size()) << "no migration 003";
  // The row of NULLs checks that the move keeps NULL as NULL and does not turn it into text.
  db.execute(QStringLiteral("INSERT INTO KHKEKBelege (Mandant, BelID, Referenztext, Referenznummer, Zessionar) VALUES "
                            "(1, 7, 'Anfrage 12', 'R-2026-4', 'SHOP1E-7'), (1, 8, NULL, NULL, NULL)"));
  for (; applied < files.size(); ++applied) db.execute(readSql(files.at(applied)));
  Recordset rs = db.openRecordset(
      QStringLiteral("SELECT BelID, Referenztext, Referenznummer, Zessionar FROM KHKEKBelege ORDER BY BelID"));
  ASSERT_EQ(rs.recordCount(), 2);
  EXPECT_EQ(rs.value(1), Variant("Anfrage 12"));
  EXPECT_EQ(rs.value(2), Variant("R-2026-4"));
  EXPECT_EQ(rs.value(3), Variant("SHOP1E-7"));
  rs.moveNext();
  EXPECT_TRUE(rs.value(1).isNull());
  // The helper column is gone again.
  EXPECT_NE(errorOf([&] { db.openRecordset(QStringLiteral("SELECT ZamoMoved FROM KHKEKBelege")); }), 0);
}

// The demo company: loaded on the whole schema (its base tables come with migration 001).
class DemoCompany : public CompanySchema {
 protected:
  void SetUp() override {
    CompanySchema::SetUp();
    // A failed ASSERT in the base SetUp() only returns from that function. Without this check the
    // demo data would be loaded into a half-built schema.
    if (HasFatalFailure()) return;
    if (!hasMigration(QStringLiteral("001_"))) {
      // Skipping returns from SetUp() and keeps the test body from running, so a missing base
      // schema is not reported as broken demo data.
      GTEST_SKIP() << "the demo company needs migration 001 (Mandant properties, currencies, tax tables)";
    }
    try {
      db.execute(readSql(QStringLiteral(ZAMO_DEMO_COMPANY_SQL)));
    } catch (const Error& e) {
      FAIL() << "demo company: " << e.description().toStdString();
    }
  }
};

// Every code that a demo row names exists where the lookups of the imports look for it.
TEST_F(DemoCompany, HasNoDanglingReferences) {
  // Each query lists rows whose target is missing, so an empty result is a pass. Where a reference
  // is optional, the query first leaves out NULL, or 0 for Preisliste; the others demand a target
  // for each row. In the last two queries class 4000 is looked up among sales types and 4100 among
  // purchase types, so a row of any other class counts as an orphan too.
  const char* orphans[] = {
      "SELECT Kto FROM KHKKontokorrent k WHERE NOT EXISTS (SELECT 1 FROM KHKAdressen a WHERE a.Mandant = k.Mandant "
      "AND a.Adresse = k.Adresse)",
      "SELECT Kto FROM KHKKontokorrent k WHERE Zahlungskond IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
      "KHKZahlungskonditionen z WHERE z.Zahlungskond = k.Zahlungskond)",
      "SELECT Kto FROM KHKKontokorrent k WHERE Versand IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KHKGruppen g WHERE "
      "g.Mandant = k.Mandant AND g.Typ = 40008 AND g.Gruppe = k.Versand)",
      "SELECT Kto FROM KHKKontokorrent k WHERE Lieferbedingung IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KHKGruppen "
      "g WHERE g.Mandant = k.Mandant AND g.Typ = 40011 AND g.Gruppe = k.Lieferbedingung)",
      "SELECT Kto FROM KHKKontokorrent k WHERE Gruppe IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KHKGruppen g WHERE "
      "g.Mandant = k.Mandant AND g.Typ = CASE k.KtoArt WHEN 'D' THEN 11 ELSE 12 END AND g.Gruppe = k.Gruppe)",
      "SELECT Kto FROM KHKKontokorrent k WHERE Vertreter IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KHKVertreter v "
      "WHERE v.Mandant = k.Mandant AND v.Vertreternummer = k.Vertreter)",
      "SELECT Kto FROM KHKKontokorrent k WHERE Kostenstelle IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
      "KHKKostenstellen c WHERE c.Mandant = k.Mandant AND c.KstStelle = k.Kostenstelle)",
      "SELECT Kto FROM KHKKontokorrent k WHERE Preisliste <> 0 AND NOT EXISTS (SELECT 1 FROM KHKPreislisten p WHERE "
      "p.Mandant = k.Mandant AND p.ID = k.Preisliste)",
      "SELECT Kto FROM KHKKontokorrent k WHERE Besteuerung NOT IN (SELECT Nummer FROM KHKBesteuerungsarten)",
      "SELECT Adresse FROM KHKAdressenVerweise v WHERE NOT EXISTS (SELECT 1 FROM KHKAdressen a WHERE a.Mandant = "
      "v.Mandant AND a.Adresse = v.Adresse)",
      "SELECT Id FROM KHKBankverbindungenD b WHERE NOT EXISTS (SELECT 1 FROM KHKAdressen a WHERE a.Mandant = "
      "b.Mandant AND a.Adresse = b.Adresse)",
      "SELECT Id FROM KHKSepaLsMandat m WHERE NOT EXISTS (SELECT 1 FROM KHKBankverbindungenD b WHERE b.Mandant = "
      "m.Mandant AND b.Id = m.BankverbindungID) OR NOT EXISTS (SELECT 1 FROM KHKSepaLsMandatVersion v WHERE "
      "v.Mandant = m.Mandant AND v.MandatId = m.Id)",
      "SELECT Artikelnummer FROM KHKArtikel a WHERE NOT EXISTS (SELECT 1 FROM KHKArtikelVarianten v WHERE v.Mandant "
      "= a.Mandant AND v.Artikelnummer = a.Artikelnummer)",
      "SELECT Artikelnummer FROM KHKArtikel a WHERE Artikelgruppe IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
      "KHKArtikelgruppen g WHERE g.Mandant = a.Mandant AND g.Artikelgruppe = a.Artikelgruppe AND "
      "g.Hauptartikelgruppe = a.Hauptartikelgruppe AND g.Vaterartikelgruppe = a.Vaterartikelgruppe)",
      "SELECT Artikelnummer FROM KHKArtikel a WHERE NOT EXISTS (SELECT 1 FROM KHKSteuerklassen s WHERE "
      "s.Steuerklasse = a.Steuerklasse AND s.Land = '*')",
      "SELECT Artikelnummer FROM KHKArtikel a WHERE Ersatzartikelnummer IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
      "KHKArtikel e WHERE e.Mandant = a.Mandant AND e.Artikelnummer = a.Ersatzartikelnummer)",
      "SELECT Artikelnummer FROM KHKArtikelVarianten v WHERE Hauptlieferant IS NOT NULL AND NOT EXISTS (SELECT 1 "
      "FROM KHKKontokorrent k WHERE k.Mandant = v.Mandant AND k.Kto = v.Hauptlieferant AND k.KtoArt = 'K')",
      "SELECT Artikelnummer FROM KHKPreislistenArtikel p WHERE NOT EXISTS (SELECT 1 FROM KHKArtikelVarianten v "
      "WHERE v.Mandant = p.Mandant AND v.Artikelnummer = p.Artikelnummer AND v.AuspraegungID = p.AuspraegungID)",
      "SELECT Lieferung FROM KHKSteuerklassen s WHERE NOT EXISTS (SELECT 1 FROM KHKSteuertabelle t WHERE "
      "t.Steuercode = s.Lieferung)",
      "SELECT Zahlungskond FROM KHKZahlungskonditionen z WHERE Inkassoart IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
      "KHKInkassoarten i WHERE i.Inkassoart = z.Inkassoart)",
      "SELECT Belegkennzeichen FROM KHKDruckprozesseBelegarten2 b WHERE NOT EXISTS (SELECT 1 FROM KHKVKBelegarten "
      "v WHERE v.Kennzeichen = b.Belegkennzeichen) AND NOT EXISTS (SELECT 1 FROM KHKEKBelegarten e WHERE "
      "e.Kennzeichen = b.Belegkennzeichen)",
      "SELECT Artikelnummer FROM KHKArtikelLieferant l WHERE NOT EXISTS (SELECT 1 FROM KHKArtikelVarianten v WHERE "
      "v.Mandant = l.Mandant AND v.Artikelnummer = l.Artikelnummer AND v.AuspraegungID = l.AuspraegungID) OR NOT "
      "EXISTS (SELECT 1 FROM KHKKontokorrent k WHERE k.Mandant = l.Mandant AND k.Kto = l.Lieferant AND k.KtoArt = 'K')",
      "SELECT TypeCode FROM ZamoNumberRanges r WHERE NOT EXISTS (SELECT 1 FROM KHKVKBelegarten v WHERE "
      "r.DocumentClass = 4000 AND v.Kennzeichen = r.TypeCode) AND NOT EXISTS (SELECT 1 FROM KHKEKBelegarten e WHERE "
      "r.DocumentClass = 4100 AND e.Kennzeichen = r.TypeCode)",
      "SELECT TypeCode FROM ZamoDocumentTypeDetails d WHERE NOT EXISTS (SELECT 1 FROM KHKVKBelegarten v WHERE "
      "d.DocumentClass = 4000 AND v.Kennzeichen = d.TypeCode) AND NOT EXISTS (SELECT 1 FROM KHKEKBelegarten e WHERE "
      "d.DocumentClass = 4100 AND e.Kennzeichen = d.TypeCode)",
  };
  for (const char* sql : orphans) {
    Recordset rs = db.openRecordset(QString::fromLatin1(sql));
    // The message is built only when the check fails, so value(0) is never read from an empty
    // result here.
    EXPECT_TRUE(rs.isEOF()) << sql << "\n  first orphan: " << rs.value(0).toText().toStdString();
  }
}

// The questions the imports ask first, answered by the demo company as its settings expect.
TEST_F(DemoCompany, AnswersTheLookupsOfTheImports) {
  // One question: a label for the failure message, the query, and its single answer written as
  // text.
  struct Case {
    const char* what;
    const char* sql;
    const char* expected;
  };
  // The highest debtor account is a maximum over text, which agrees with number order only because
  // the query admits five-character accounts beginning with 1. Template accounts such as 99990
  // begin with 9 and drop out. The exchange rate is expected as "1,05" because it is stored as
  // text with a decimal comma.
  const Case cases[] = {
      {"own country through the address reference",
       "SELECT LieferLand FROM KHKAdressen WHERE Mandant = 1 AND Adresse = (SELECT Adresse FROM KHKAdressenverweise "
       "WHERE Mandant = 1 AND Kategorie = 1 AND Verweis = 'Mandant')",
       "DE"},
      {"Greece is an EU country as EL", "SELECT Land FROM KHKLieferschwellen WHERE Mandant = 1 AND Land = 'EL'", "EL"},
      {"domestic tax code of a reduced-rate article",
       "SELECT t.Steuersatz FROM KHKArtikel a INNER JOIN KHKSteuerklassen s ON s.Steuerklasse = a.Steuerklasse AND "
       "s.Land = '*' INNER JOIN KHKSteuertabelle t ON t.Steuercode = s.Lieferung WHERE a.Mandant = 1 AND "
       "a.Artikelnummer = '100002'",
       "7"},
      {"debtor template for other countries keeps taxation 5",
       "SELECT Besteuerung FROM KHKKontokorrent WHERE Mandant = 1 AND KtoArt = 'D' AND KtoTyp = 2 AND Kto = '99992'",
       "5"},
      {"one-time-customer account", "SELECT Kto FROM KHKKontokorrent WHERE Mandant = 1 AND KtoArt = 'D' AND KtoTyp = 1",
       "99900"},
      {"highest account of the debtor range, templates left out",
       "SELECT MAX(Kto) As MaxKto FROM KHKKontokorrent WHERE Mandant=1 AND KtoArt='D' AND Kto LIKE '1%' AND "
       "Len(Kto)=5",
       "10003"},
      {"template address of the home debtor template",
       "SELECT KHKAdressen.Gruppe FROM KHKAdressen INNER JOIN KHKKontokorrent ON KHKAdressen.Mandant = "
       "KHKKontokorrent.Mandant AND KHKAdressen.Adresse = KHKKontokorrent.Adresse WHERE KHKKontokorrent.Mandant = 1 "
       "AND KHKKontokorrent.Kto = '99990'",
       "WEB"},
      {"credit-card payment condition",
       "SELECT Kreditkarte FROM KHKInkassoarten WHERE Inkassoart = (SELECT Inkassoart FROM KHKZahlungskonditionen "
       "WHERE Zahlungskond = 'KK')",
       "-1"},
      {"card company found by part of its name",
       "SELECT Gruppe FROM KHKGruppen WHERE Typ = 31 AND Bezeichnung LIKE '%master%'", "MC"},
      {"standard batch print process of web-shop orders",
       "SELECT DISTINCT TOP 1 p.TAN, b.IstStandard FROM KHKDruckprozesse2 p INNER JOIN KHKDruckprozesseDruckbelege2 d "
       "ON d.DruckprozessTAN = p.TAN INNER JOIN KHKDruckprozesseBelegarten2 b ON b.DruckprozessTAN = p.TAN WHERE "
       "p.Typ = 4000 AND p.Variante = '' AND d.Druckmodus = 3 AND b.Belegkennzeichen = 'VPW' ORDER BY b.IstStandard, "
       "p.TAN",
       "1"},
      {"default document type", "SELECT Bezeichnung FROM KHKVKBelegarten WHERE Kennzeichen = 'VPW'",
       "Web-Shop Bestellung"},
      {"last period of the fiscal year",
       "SELECT Wert FROM KHKMandanten WHERE Mandant = 1 AND Eigenschaft = 31 AND PartnerID = '13'", "12"},
      {"newest USD rate (German number text)",
       "SELECT TOP 1 Kurs FROM KHKWaehrungenKurse WHERE WKz = 'USD' ORDER BY Periode DESC", "1,05"},
      {"article by the supplier's order number",
       "SELECT Artikelnummer FROM KHKArtikelLieferant WHERE Mandant = 1 AND Lieferant = '70000' AND Bestellnummer = "
       "'PW-TEE-250'",
       "100002"},
      {"stock place by warehouse", "SELECT PlatzID FROM KHKLagerplaetze WHERE Mandant = 1 AND Lagerkennung = 'VS'",
       "3"},
  };
  for (const Case& c : cases) {
    // Comparing as text lets one table hold numbers, codes and names alike, for instance a tax
    // rate of 7 as "7". Only the first column of the first row counts, so the print process query
    // is judged by its TAN alone.
    EXPECT_EQ(scalar(QString::fromUtf8(c.sql)).toText(), QString::fromUtf8(c.expected)) << c.what;
  }
}

}  // namespace
}  // namespace zamo::db
