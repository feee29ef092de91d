/*
 * Checks how BuildOrderStatusExportSql turns the lines of a data configuration file into one SQL
 * statement. Each call gives its result on three ways: the returned text, the UPDATE line in
 * gsOrderStatusUpdateSql and the kind of statement in gbOrderStatusFreeSelect. Both globals
 * describe the latest call only, so a test must look at them before it builds again. The tests
 * write a small file, build from it and compare text; just the last one hands the statement to the
 * database.
 */
#include "exports/order_status_export_sql.h"

#include <gtest/gtest.h>

#include "erp/lookup_support.h"
#include "order_status_export_fixture.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

using StatusQueryTest = test::OrderStatusExportTest;

// The whole sales statement: the fixed ids, the items, every join, the filter followed by the
// Mandant and the order the XML writer groups by. The UPDATE line stays out of it.
TEST_F(StatusQueryTest, SalesStatementWithFilterAndUpdateLine) {
  // The first line has its ';' in the first column and leaves no trace in the statement. The
  // second column line brings its own alias, the first has none, so both ways of naming an item
  // are covered.
  const QString file = dataConfig(QStringLiteral("vk.cfg"),
                                  {"; Belegstatus", "KHKVKBelege.Belegnummer", "KHKVKVorgaengePositionen.Geliefert AS Menge",
                                   "WHERE KHKVKBelege.Belegkennzeichen='VVA'",
                                   "UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID"});
  // Every item's alias ends in "$" and its table: "KHKVKBelege.Belegnummer" becomes
  // Belegnummer$KHKVKBelege, and "Geliefert AS Menge" becomes Menge$KHKVKVorgaengePositionen.
  // Equal column names of two tables thus stay apart. The comparison is exact, down to the blanks
  // and the mixed "AS" and "As".
  EXPECT_EQ(BuildOrderStatusExportSql(file),
            QStringLiteral(
                "SELECT KHKVKBelegeVorgaenge.VorID AS _VorID, KHKVKBelegeVorgaenge.BelID As _BelID, "
                "KHKVKVorgaengePositionen.VorPosID As _VorPosID, KHKVKBelegePositionen.BelPosID As _BelPosID, "
                "KHKVKBelege.Belegnummer AS Belegnummer$KHKVKBelege,KHKVKVorgaengePositionen.Geliefert AS "
                "Menge$KHKVKVorgaengePositionen FROM KHKVKBelegeVorgaenge With(ReadUncommitted) INNER JOIN "
                "KHKVKVorgaenge With(ReadUncommitted) ON KHKVKBelegeVorgaenge.Mandant=KHKVKVorgaenge.Mandant AND "
                "KHKVKBelegeVorgaenge.VorID=KHKVKVorgaenge.VorID INNER JOIN KHKVKBelege With(ReadUncommitted) ON "
                "KHKVKBelegeVorgaenge.Mandant=KHKVKBelege.Mandant AND KHKVKBelegeVorgaenge.BelID=KHKVKBelege.BelID "
                "INNER JOIN KHKVKVorgaengePositionen With(ReadUncommitted) ON "
                "KHKVKVorgaenge.Mandant=KHKVKVorgaengePositionen.Mandant AND "
                "KHKVKVorgaenge.VorID=KHKVKVorgaengePositionen.VorID INNER JOIN KHKVKBelegePositionen "
                "With(ReadUncommitted) ON KHKVKBelege.Mandant=KHKVKBelegePositionen.Mandant AND "
                "KHKVKBelege.BelID=KHKVKBelegePositionen.BelID AND "
                "KHKVKVorgaengePositionen.Mandant=KHKVKBelegePositionen.Mandant AND "
                "KHKVKVorgaengePositionen.VorPosID=KHKVKBelegePositionen.VorPosID INNER JOIN KHKAdressen "
                "With(ReadUncommitted) ON KHKVKBelege.Mandant=KHKAdressen.Mandant AND "
                "KHKVKBelege.A0AdressNr=KHKAdressen.Adresse INNER JOIN KHKKontokorrent With(ReadUncommitted) ON "
                "KHKVKBelege.Mandant=KHKKontokorrent.Mandant AND KHKVKBelege.A0Empfaenger=KHKKontokorrent.Kto "
                "INNER JOIN KHKArtikel With(ReadUncommitted) ON KHKVKVorgaengePositionen.Mandant=KHKArtikel.Mandant "
                "AND KHKVKVorgaengePositionen.Artikelnummer=KHKArtikel.Artikelnummer WHERE "
                "KHKVKBelege.Belegkennzeichen='VVA' AND KHKVKBelegeVorgaenge.Mandant=1 ORDER BY KHKVKVorgaenge.VorID, "
                "KHKVKBelege.BelID, KHKVKBelegePositionen.VorPosID, KHKVKBelegePositionen.BelPosID"));
  // $1 and $BelID are still unfilled here, although the statement already carries Mandant=1: the
  // BelID differs per document and is known only once rows are read.
  EXPECT_EQ(gsOrderStatusUpdateSql, QStringLiteral("UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID"));
  EXPECT_FALSE(gbOrderStatusFreeSelect);
}

// How the lines choose the tables, the filter and the free statement.
TEST_F(StatusQueryTest, LineKinds) {
  // Purchase documents reach the address through the account (KHKKontokorrent.Adresse), so the
  // account has to be joined first. The sales joins go straight from KHKVKBelege.A0AdressNr to the
  // address.
  const QString purchaseJoins = QStringLiteral(
      "INNER JOIN KHKKontokorrent With(ReadUncommitted) ON KHKEKBelege.Mandant=KHKKontokorrent.Mandant AND "
      "KHKEKBelege.A0Empfaenger=KHKKontokorrent.Kto INNER JOIN KHKAdressen With(ReadUncommitted) ON "
      "KHKKontokorrent.Mandant=KHKAdressen.Mandant AND KHKKontokorrent.Adresse=KHKAdressen.Adresse ");
  // The parts are compared case-sensitively. An empty statement would satisfy every `absent` list,
  // so each case also needs at least one `contained` part.
  struct Case {
    const char* what;
    QStringList lines;
    QStringList contained;  // parts of the statement
    QStringList absent;
  } cases[] = {
      {"no filter line",
       {"KHKVKBelege.Belegnummer"},
       {"KHKVKVorgaengePositionen.Artikelnummer=KHKArtikel.Artikelnummer WHERE KHKVKBelegeVorgaenge.Mandant=1 ORDER BY"},
       {"AND KHKVKBelegeVorgaenge.Mandant"}},
      {"KHKEK in the filter line switches every table to the purchase ones",
       {"KHKVKBelege.Belegnummer", "WHERE KHKEKBelege.Belegkennzeichen='EBE'"},
       {"SELECT KHKEKBelegeVorgaenge.VorID AS _VorID", purchaseJoins,
        "WHERE KHKEKBelege.Belegkennzeichen='EBE' AND KHKEKBelegeVorgaenge.Mandant=1 ORDER BY KHKEKVorgaenge.VorID"},
       {"KHKVKBelegeVorgaenge", "KHKVKBelege.A0AdressNr"}},
      {"khkek in small letters does not",
       {"KHKVKBelege.Belegnummer", "UPDATE khkekbelege SET USER_Exportiert=-1"},
       {"FROM KHKVKBelegeVorgaenge"},
       {"KHKEK"}},
      {"a free SELECT drops the columns before it and fills every $1",
       {"KHKVKBelege.Belegnummer", "SELECT BelID AS BelId FROM KHKVKBelege ", "WHERE Mandant=$1 OR Mandant=$1",
        "UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE BelID=$BelID", "; Ende"},
       {"SELECT BelID AS BelId FROM KHKVKBelege WHERE Mandant=1 OR Mandant=1"},
       {"Belegnummer", "UPDATE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the free SELECT case the lines are joined as they stand: the blank ending "FROM
    // KHKVKBelege " is what separates it from WHERE.
    const QString statement = BuildOrderStatusExportSql(dataConfig(QStringLiteral("f.cfg"), c.lines));
    for (const QString& part : c.contained) EXPECT_TRUE(statement.contains(part)) << statement.toStdString();
    for (const QString& part : c.absent) EXPECT_FALSE(statement.contains(part)) << part.toStdString();
  }
  // These two checks see the globals of the last case, so the free SELECT must stay at the end of
  // the table.
  EXPECT_TRUE(gbOrderStatusFreeSelect);
  // An UPDATE line behind a free SELECT is still taken out and kept with its placeholder, not
  // appended to the statement.
  EXPECT_EQ(gsOrderStatusUpdateSql, QStringLiteral("UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE BelID=$BelID"));
}

// A file that gives no statement; the values of the profile read before do not stay.
TEST_F(StatusQueryTest, FilesWithoutStatement) {
  // One bad line rejects the whole file, even behind a good column line as in the ';' case. In the
  // last case the dot of "x.y" does not count, because it stands before KHK.
  const struct {
    const char* what;
    QStringList lines;
  } cases[] = {
      {"empty file", {}},
      {"column line without a dot", {"KHKVKBelege"}},
      {"a ';' behind blanks is no comment", {"KHKVKBelege.Belegnummer", "  ; Kommentar"}},
      {"expression without KHK", {"(1 + 2) AS Drei"}},
      {"expression without a dot behind KHK", {"(x.y + KHKVKBelege) AS Wert"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp has already cleared both globals, so without these old values the checks below would
    // pass even if the builder never touched them.
    gsOrderStatusUpdateSql = QStringLiteral("UPDATE alt");
    gbOrderStatusFreeSelect = true;
    const QString file = path(QStringLiteral("leer.cfg"));
    test::writeBytes(file, c.lines.isEmpty() ? QByteArray() : c.lines.join(QStringLiteral("\r\n")).toLatin1());
    // Qt treats a null and an empty QString as equal, so either one passes.
    EXPECT_EQ(BuildOrderStatusExportSql(file), QString());
    EXPECT_TRUE(gsOrderStatusUpdateSql.isEmpty());
    EXPECT_FALSE(gbOrderStatusFreeSelect);
  }
  // A file that does not exist gives the same empty result and no exception.
  EXPECT_EQ(BuildOrderStatusExportSql(path(QStringLiteral("fehlt.cfg"))), QString());
}

// A built statement without column lines ends with the comma behind the fixed ids: the database
// refuses it, which the writer reports.
TEST_F(StatusQueryTest, NoColumnLineGivesAStatementTheDatabaseRefuses) {
  // The builder accepts a file with only a filter, so a caller that tests for an empty result does
  // not notice the missing columns.
  const QString statement = BuildOrderStatusExportSql(dataConfig(QStringLiteral("k.cfg"), {"WHERE 1=1"}));
  EXPECT_TRUE(statement.contains(QStringLiteral("As _BelPosID, FROM"))) << statement.toStdString();
  // The error comes from opening the recordset, before any row is read.
  EXPECT_THROW(mandantDatabase().openRecordset(statement), Error);
}

}  // namespace
}  // namespace zamo
