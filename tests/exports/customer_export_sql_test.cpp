/*
 * Checks the text of the customer SQL statement built from a data configuration file, and that the
 * demo's statement runs. Column and WHERE lines are fitted into a fixed frame of head, joins,
 * filter and sort order, whose pieces the constants below repeat. A file with a SELECT line
 * supplies the whole statement itself and sets gbCustomerFreeSelect, which the fixture clears
 * before each test. Files that cannot be turned into a statement must give an empty string.
 */
#include "exports/customer_export_sql.h"

#include <gtest/gtest.h>

#include "customer_export_fixture.h"
#include "erp/lookup_support.h"
#include "platform/officeline/ol_database.h"

namespace zamo {
namespace {

// Ends without a comma because each column line brings its own in front; a file without columns
// therefore leaves just these two ids.
const QString kHead = QStringLiteral("SELECT KHKAdressen.Adresse As AdrID,KHKKontokorrent.Kto As KtoID");
// The blank at the end counts: before a join, which starts with a blank too, the statement holds
// two, before WHERE only one.
const QString kFrom = QStringLiteral(
    " FROM KHKAdressen INNER JOIN KHKKontokorrent ON KHKKontokorrent.Mandant=KHKAdressen.Mandant AND "
    "KHKKontokorrent.Adresse=KHKAdressen.Adresse ");
// Expected only when a line names the contact table, in whatever case.
const QString kContacts = QStringLiteral(
    " LEFT JOIN KHKAnsprechpartner ON KHKAdressen.Mandant=KHKAnsprechpartner.Mandant AND "
    "KHKAdressen.Adresse=KHKAnsprechpartner.Adresse ");
const QString kPrices = QStringLiteral(
    " LEFT JOIN KHKPreislisten ON KHKKontokorrent.Mandant=KHKPreislisten.Mandant AND "
    "KHKKontokorrent.Preisliste=KHKPreislisten.ID ");
const QString kDiscounts = QStringLiteral(
    " LEFT JOIN KHKRabattlisten ON KHKKontokorrent.Mandant=KHKRabattlisten.Mandant AND "
    "KHKKontokorrent.Rabattliste=KHKRabattlisten.ID ");
const QString kPayment = QStringLiteral(
    " LEFT JOIN KHKZahlungskonditionen ON KHKKontokorrent.Zahlungskond=KHKZahlungskonditionen.Zahlungskond ");
// Can start with AND because a Mandant condition always stands before it, with or without a filter
// line.
const QString kTail = QStringLiteral(" AND KHKKontokorrent.KtoArt='D' ORDER BY KHKKontokorrent.Kto, KHKAdressen.Adresse");

using BuilderTest = test::CustomerExportTest;

// Statements are compared as whole text, so blanks and join order matter. An output column is
// named after its AS name, or else its field, then $ and the table without brackets:
// [KHKAdressen].Name1 becomes Name1$KHKAdressen. In the last case the bare WHERE replaces the
// earlier filter, yet that earlier line still brings in the price list join.
TEST_F(BuilderTest, ColumnLinesJoinsAndFilter) {
  struct Case {
    const char* what;
    QStringList lines;
    QString statement;
  } cases[] = {
      {"three columns and a filter",
       {"KHKAdressen.Name1", "KHKAdressen.Matchcode AS Suchname", "KHKAnsprechpartner.Vorname",
        "WHERE KHKAdressen.Land='DE'"},
       QStringLiteral("SELECT KHKAdressen.Adresse As AdrID,KHKKontokorrent.Kto As KtoID,KHKAdressen.Name1 AS "
                      "Name1$KHKAdressen,KHKAdressen.Matchcode AS Suchname$KHKAdressen,KHKAnsprechpartner.Vorname AS "
                      "Vorname$KHKAnsprechpartner FROM KHKAdressen INNER JOIN KHKKontokorrent ON "
                      "KHKKontokorrent.Mandant=KHKAdressen.Mandant AND KHKKontokorrent.Adresse=KHKAdressen.Adresse  "
                      "LEFT JOIN KHKAnsprechpartner ON KHKAdressen.Mandant=KHKAnsprechpartner.Mandant AND "
                      "KHKAdressen.Adresse=KHKAnsprechpartner.Adresse WHERE KHKAdressen.Land='DE' AND "
                      "KHKAdressen.Mandant=1 AND KHKKontokorrent.KtoArt='D' ORDER BY KHKKontokorrent.Kto, "
                      "KHKAdressen.Adresse")},
      {"comments only", {"; nur Kommentare", "", "   "}, kHead + kFrom + "WHERE KHKAdressen.Mandant=1" + kTail},
      {"lower case: the join switches, the table keeps its spelling, the filter gets AND",
       {"khkansprechpartner.Vorname", "where KHKAdressen.Land='AT'"},
       kHead + ",khkansprechpartner.Vorname AS Vorname$khkansprechpartner" + kFrom + kContacts +
           "where KHKAdressen.Land='AT' AND KHKAdressen.Mandant=1" + kTail},
      {"brackets, an expression, joins in table order, a WHERE line switching one, the last filter counting",
       {"[KHKAdressen].Name1", "(KHKAdressen.Name1 + ' ' + KHKAdressen.Name2) AS Name",
        "KHKZahlungskonditionen.Bezeichnung AS Zahlung", "KHKRabattlisten.Bezeichnung AS Rabatt",
        "WHERE KHKPreislisten.ID=1", "WHERE"},
       kHead +
           ",[KHKAdressen].Name1 AS Name1$KHKAdressen,(KHKAdressen.Name1 + ' ' + KHKAdressen.Name2) AS "
           "Name$KHKAdressen,KHKZahlungskonditionen.Bezeichnung AS Zahlung$KHKZahlungskonditionen,"
           "KHKRabattlisten.Bezeichnung AS Rabatt$KHKRabattlisten" +
           kFrom + kPrices + kDiscounts + kPayment + "WHERE KHKAdressen.Mandant=1" + kTail},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildCustomerExportSql(dataConfig(QStringLiteral("k.cfg"), c.lines)), c.statement) << c.what;
    // SetUp cleared the flag, so this shows that column files do not set it.
    EXPECT_FALSE(gbCustomerFreeSelect) << c.what;
  }
}

// The statement of the demo's own file runs on the demo company: one row per customer account and
// contact, sorted by account.
TEST_F(BuilderTest, TheDemoStatementRuns) {
  db::Recordset rs = mandantDatabase().openRecordset(BuildCustomerExportSql(demoConfig()));
  QStringList accounts;
  for (; !rs.isEOF(); rs.moveNext()) accounts << rs.value(QStringLiteral("KtoID")).toText();
  // Comparing the list in order covers the sorting as well as the number of rows.
  EXPECT_EQ(accounts, (QStringList{"10000", "10001", "10002", "10003"}));
  // Fields 0 and 1 are AdrID and KtoID, so index 2 is the first configured column.
  EXPECT_EQ(rs.fields()[2].name(), QStringLiteral("Kundennummer$KHKKontokorrent"));
}

// The later select wins, in lower case too, and drops all lines before it. Comment lines after it
// are skipped, and $1 becomes 1 even inside quotes. Lines are joined with nothing between them,
// hence "Mandant=1UPDATE x"; the blank before FROM comes from the end of the select line.
TEST_F(BuilderTest, FreeSelectTakesEveryLineFromTheLastSelectOn) {
  const QString file = dataConfig(QStringLiteral("frei.cfg"),
                                  {"KHKAnsprechpartner.Vorname", "WHERE x", "SELECT 1", "select Name1 AS Name, '$1' AS M ",
                                   "; Kommentar", "FROM KHKAdressen WHERE Mandant=$1", "UPDATE x"});
  EXPECT_EQ(BuildCustomerExportSql(file),
            QStringLiteral("select Name1 AS Name, '1' AS M FROM KHKAdressen WHERE Mandant=1UPDATE x"));
  EXPECT_TRUE(gbCustomerFreeSelect);
}

TEST_F(BuilderTest, FilesThatGiveNoStatement) {
  const struct {
    const char* what;
    QStringList lines;
  } cases[] = {
      {"a column line without a dot", {"KHKAdressen.Name1", "KHKAdressen"}},
      {"a semicolon behind blanks is no comment", {"  ;KHKAdressen"}},
      {"an expression without KHK", {"(Name1 + Name2) AS N"}},
      {"an expression without a dot behind KHK", {"(Name1.x + KHKAdressen) AS N"}},
  };
  for (const auto& c : cases) {
    // One bad line voids the whole statement, even after a good column. Were the indented
    // semicolon read as a comment, the default statement would come back instead of an empty one.
    EXPECT_TRUE(BuildCustomerExportSql(dataConfig(QStringLiteral("f.cfg"), c.lines)).isEmpty()) << c.what;
  }
  // A file of zero bytes differs from one holding only comments, which still gives the default
  // statement.
  test::writeBytes(path(QStringLiteral("leer.cfg")), QByteArray());
  EXPECT_TRUE(BuildCustomerExportSql(path(QStringLiteral("leer.cfg"))).isEmpty());
  // This file was never written; a missing file gives the same empty result.
  EXPECT_TRUE(BuildCustomerExportSql(path(QStringLiteral("fehlt.cfg"))).isEmpty());
}

}  // namespace
}  // namespace zamo
