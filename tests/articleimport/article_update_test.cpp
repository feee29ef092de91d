/*
 * Runs UpdateXMLArticle against the fixture's database and checks what it leaves behind. A test
 * loads a position as a list of elements, calls the update for one article number, then reads the
 * tables back and compares the log and trace lines. The update saves the article row first and
 * only then lets the writers for variant, prices, purchase data, long text and user fields run, so
 * the tests check both the row and whether later tables were reached. Inside a test the database
 * is shared by all its cases, so rows changed by one case are what the next one starts from.
 */
#include <gtest/gtest.h>

#include "article_import_test.h"
#include "articleimport/article_update.h"

namespace zamo::test {
namespace {

// Keeps the variant ID in a member because UpdateXMLArticle can replace the ID it is given; a test
// reads the member after the call to see the ID the caller ends up with.
class UpdateXMLArticleTest : public ArticleImportTest {
 protected:
  // The columns of the row that differ from `before`.
  QStringList changedColumns(const QStringList& before, const QString& articleNo) {
    const QStringList after = articleColumns(articleNo);
    QStringList changed;
    // Compares by position, so both lists must come from the same column order. Columns beyond the
    // end of `before` count as changed, and that check has to come first to keep before.at(i) in
    // range.
    for (qsizetype i = 0; i < after.size(); ++i) {
      if (i >= before.size() || after.at(i) != before.at(i)) changed << after.at(i);
    }
    return changed;
  }

  // Sets the member again on each call, so an ID left by an earlier update never leaks into the
  // next one.
  bool update(const QString& articleNo, std::int32_t variantId = 0) {
    m_variantId = variantId;
    return UpdateXMLArticle(articleNo, m_variantId);
  }

  std::int32_t m_variantId = 0;
};

// Only the given elements reach the row, cut where the columns are descriptions or manufacturer
// data; the update knows no clearing marker.
TEST_F(UpdateXMLArticleTest, WritesTheColumnsOfTheGivenElementsOnly) {
  // Has to be read before the update, since it is the only record of the old values.
  const QStringList before = articleColumns(u8("100001"));
  // Both decimal signs are used on purpose: "12.5" and "7,25" must both arrive as numbers.
  // "#EMPTY#" must land in its column as plain text.
  loadPosition({{u8("ArticleText1"), QString(55, u'T')},
                {u8("ArticleText3"), u8("#EMPTY#")},
                {u8("SellUnit"), u8("Krt")},
                {u8("PriceUnit"), u8("1000")},
                {u8("CostCentre"), u8("KST1")},
                {u8("CostObjective"), u8("KT2")},
                {u8("VatClass"), u8("2")},
                {u8("VatCode"), u8("3")},
                {u8("Length"), u8("12.5")},
                {u8("Width"), u8("7,25")},
                {u8("Height"), u8("2")},
                {u8("Manufactor"), u8("Porzellanmanufaktur Nord")},
                {u8("ManufactorArticleNo"), u8("PM-0123456789-0123456789")},
                {u8("ProcurementActive"), u8("Falsch")}});
  EXPECT_TRUE(update(u8("100001")));
  // The list follows the column order of the row, not the order of the elements. One element can
  // fill several columns: ArticleText1 also becomes the Matchcode because none is given, and
  // SellUnit sets all three unit columns. The 55 letters are cut to 50, and both manufacturer
  // values to 20 characters, which leaves "Porzellanmanufaktur " with its trailing space.
  // PriceUnit 1000 is stored as 4. Any column that changes without being listed here fails the
  // test.
  EXPECT_EQ(changedColumns(before, u8("100001")),
            QStringList({u8("Matchcode=") + QString(50, u'T'), u8("Bezeichnung1=") + QString(50, u'T'),
                         u8("Dimensionstext=#EMPTY#"), u8("Basismengeneinheit=Krt"), u8("Verkaufsmengeneinheit=Krt"),
                         u8("Lagermengeneinheit=Krt"), u8("PreiseinheitVK=4"), u8("Kostenstelle=KST1"),
                         u8("Kostentraeger=KT2"), u8("Steuerklasse=2"), u8("Erloescode=3"), u8("Laenge=12,5"),
                         u8("Breite=7,25"), u8("Hoehe=2"), u8("Hersteller=Porzellanmanufaktur "),
                         u8("HArtikelnummer=PM-0123456789-012345"), u8("IstBestellartikel=0")}));
  // Cutting a value that is too long is not reported as a problem.
  EXPECT_EQ(problemLines(), QStringList());
}

// An empty string in a case stands for a text that must leave its column alone: with text2 empty,
// Bezeichnung2 stays "300 ml, weiß". The Matchcode depends on the first text, so "BECHER" by
// itself changes nothing, "Becher" by itself fills both columns, and "Becher" with "BE-1" fills
// each with its own value.
TEST_F(UpdateXMLArticleTest, DescriptionRules) {
  struct Case {
    const char* name;
    const char* text1;
    const char* matchcode;
    const char* text2;
    const char* expected;  // Bezeichnung1|Matchcode|Bezeichnung2
  } cases[] = {
      {"a matchcode without a first text is not written", "", "BECHER", "", "Kaffeebecher Steingut|Kaffeebecher "
                                                                              "Steingut|300 ml, weiß"},
      {"the first text is the matchcode's default", "Becher", "", "", "Becher|Becher|300 ml, weiß"},
      {"a given matchcode", "Becher", "BE-1", "groß", "Becher|BE-1|groß"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use the same article, so its three columns are put back first; otherwise a case
    // would see the texts written by the one before.
    erp.execute(QStringLiteral("UPDATE KHKArtikel SET Bezeichnung1 = 'Kaffeebecher Steingut', Matchcode = "
                               "'Kaffeebecher Steingut', Bezeichnung2 = '300 ml, weiß' WHERE Artikelnummer = '100001'"));
    loadPosition({{u8("ArticleText1"), u8(c.text1)}, {u8("Matchcode"), u8(c.matchcode)}, {u8("ArticleText2"), u8(c.text2)}});
    EXPECT_TRUE(update(u8("100001")));
    EXPECT_EQ(queryRows(QStringLiteral("SELECT Bezeichnung1, Matchcode, Bezeichnung2 FROM KHKArtikel WHERE Artikelnummer "
                                       "= '100001'")),
              QStringList{u8(c.expected)});
  }
}

// Aktiv -1 needs no test; 0 only for a variant without stock, available stock and planned
// movements, else the article stays active with a warning and the rest is saved.
TEST_F(UpdateXMLArticleTest, ActiveFlagAndTheStockTest) {
  // The article number is appended for each case, so the whole line is compared and not just its
  // beginning.
  const QString warning =
      u8("WARNUNG: Artikelupdate XML, Artikel kann nicht inaktiv gesetzt werden, da noch Bestand oder Dispoeinträge "
         "vorhanden: ");
  // The setups add up, as nothing undoes them between cases. The last case therefore has to zero
  // the available stock of 0.5 and delete the movement that earlier cases left on 100003 before
  // the flag can become 0. Its stock of -1 shows that a negative stock does not block the change.
  struct Case {
    const char* name;
    const char* articleNo;
    std::int32_t variantId;
    const char* setup;  // SQL run before, or nullptr
    const char* active;
    const char* aktiv;  // Aktiv afterwards
    bool warns;
  } cases[] = {
      {"true sets it without a test", "100001", 0, "UPDATE KHKArtikel SET Aktiv = 0 WHERE Artikelnummer = '100001'",
       "True", "-1", false},
      {"stock", "100001", 0, nullptr, "False", "-1", true},
      {"available stock only", "100003", 0,
       "UPDATE KHKArtikelVarianten SET LagerbestandVerfuegbar = 0.5 WHERE Artikelnummer = '100003'", "0", "-1", true},
      {"a planned movement", "100003", 0,
       "INSERT INTO KHKDispoArtikel (Mandant, ID, Artikelnummer, AuspraegungID, Menge, Liefertermin, Type) VALUES "
       "(1, 1, '100003', 0, -2, '2026-03-01 00:00:00', 0)",
       "Falsch", "-1", true},
      {"no variant row", "100010", 0, nullptr, "False", "-1", true},
      {"a movement of another variant does not count", "100010", 3,
       "INSERT INTO KHKDispoArtikel (Mandant, ID, Artikelnummer, AuspraegungID, Menge, Type) VALUES "
       "(1, 2, '100010', 1, 5, 1)",
       "False", "0", false},
      {"negative stock without movements", "100003", 0,
       "UPDATE KHKArtikelVarianten SET Lagerbestand = -1, LagerbestandVerfuegbar = 0 WHERE Artikelnummer = '100003'; "
       "DELETE FROM KHKDispoArtikel",
       "False", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setup) erp.execute(QString::fromUtf8(c.setup));
    // Remembers how many log lines exist, so that only those of this case are compared below.
    const qsizetype logged = logLines().size();
    // The second text travels with the flag to show that the rest of the row is saved even when
    // deactivation is refused.
    loadPosition({{u8("Active"), u8(c.active)}, {u8("ArticleText2"), u8("neu")}});
    // A refused deactivation is only a warning, so the update still reports success.
    EXPECT_TRUE(update(u8(c.articleNo), c.variantId));
    EXPECT_EQ(queryRows(QStringLiteral("SELECT Aktiv, Bezeichnung2 FROM KHKArtikel WHERE Artikelnummer = '%1'")
                            .arg(u8(c.articleNo))),
              QStringList{u8(c.aktiv) + u8("|neu")});
    EXPECT_EQ(logLines().mid(logged), c.warns ? QStringList{warning + u8(c.articleNo)} : QStringList());
  }
}

// After the row the writers follow in their order: the variant (whose id 0 the position's
// ArticleVariantID replaces, for the caller too), the prices, the purchase data in the stored base
// unit, the long text and the user-defined fields.
TEST_F(UpdateXMLArticleTest, WritersFollowWithTheVariantTheyLeave) {
  // The column is added to the table and also registered for the class Artikel, which gives the
  // user field in the position a target to be written to.
  erp.execute(QStringLiteral("ALTER TABLE KHKArtikel ADD USER_Farbe varchar(20) NULL"));
  erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('Artikel', 'USER_Farbe', 10, 20)"));
  // The price pairs skip number 2, so the pair numbered 3 shows that a gap does not end the search
  // for prices.
  loadPosition({{u8("ArticleVariantID"), u8("5")},
                {u8("BuyPrice"), u8("3.10")},
                {u8("Pricelist"), u8("VK1")},
                {u8("Price"), u8("11.90")},
                {u8("Pricelist3"), u8("VK-Brutto")},
                {u8("Price3"), u8("13")},
                {u8("Supplier"), u8("70000")},
                {u8("ArticleText4"), u8("Langer Text")},
                {u8("USER_Farbe"), u8("blau")}});
  // Starts with variant 0, so the 5 in the position has to take over.
  EXPECT_TRUE(update(u8("100002")));
  EXPECT_EQ(m_variantId, 5);
  // Variant 0 keeps its 3,2 here and its 6,5 in the price list below; the new values go to variant
  // 5 alone.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT AuspraegungID, KalkulatorischerEK FROM KHKArtikelVarianten WHERE "
                                     "Artikelnummer = '100002' ORDER BY AuspraegungID")),
            QStringList({u8("0|3,2"), u8("5|3,1")}));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT ListeID, AuspraegungID, Einzelpreis FROM KHKPreislistenArtikel WHERE "
                                     "Artikelnummer = '100002' ORDER BY ListeID, AuspraegungID")),
            QStringList({u8("1|0|6,5"), u8("1|5|11,9"), u8("2|5|13")}));
  // The position names no unit, so "Stk" for variant 5 can only come from the article row.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT AuspraegungID, Einzelpreis, Einkaufsmengeneinheit FROM KHKArtikelLieferant "
                                     "WHERE Artikelnummer = '100002' ORDER BY AuspraegungID")),
            QStringList({u8("0|0|"), u8("5|3,1|Stk")}));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Langtext FROM KHKArtikelBezeichnung WHERE Artikelnummer = '100002' AND "
                                   "Sprache = 'D'")),
            u8("Langer Text"));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT USER_Farbe FROM KHKArtikel WHERE Artikelnummer = '100002'")), u8("blau"));
  // The trace shows where the ID changes: the variant step still logs 0, and the price step after
  // it logs 5. The long text step has no line here because its trace starts with a different
  // prefix.
  EXPECT_EQ(traceLines().filter(QRegularExpression(QStringLiteral("^Artikelupdate \\(UpdateXMLArticle\\)"))),
            QStringList({u8("Artikelupdate (UpdateXMLArticle): 100002"),
                         u8("Artikelupdate (UpdateXMLArticle) Artikelgruppen prüfen/anlegen: 100002"),
                         u8("Artikelupdate (UpdateXMLArticle) Variantendaten updaten: 100002, AuspraegungID=0"),
                         u8("Artikelupdate (UpdateXMLArticle) Preisliste/Preis updaten/einfügen: 100002, AuspraegungID=5"),
                         u8("Artikelupdate (UpdateXMLArticle) Lieferant/Einkauf updaten/einfügen: 100002, "
                            "AuspraegungID=5, Lieferant: 70000"),
                         u8("Artikelupdate (UpdateXMLArticle) Benutzerfelder einfügen/updaten: 100002")}));
  EXPECT_EQ(problemLines(), QStringList());
}

// A missing article and a failing save both stop the update before any writer runs.
TEST_F(UpdateXMLArticleTest, FailuresStopBeforeTheWriters) {
  struct Case {
    const char* name;
    const char* articleNo;
    const char* sellUnit;
    const char* line;
  } cases[] = {
      {"no such article", "100099", "Stk",
       "log: FEHLER: Artikelupdate XML, Artikelnummer nicht gefunden, Update nicht möglich: 100099"},
      {"a unit longer than its column", "100002", "Stück-Karton-12", "log: FEHLER: Artikelimport (UpdateXMLArticle) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype logged = lines().size();
    // The price of 99 serves as a marker: a row with it in any price list would mean that the
    // price writer had run.
    loadPosition({{u8("SellUnit"), u8(c.sellUnit)}, {u8("Pricelist"), u8("VK1")}, {u8("Price"), u8("99")}});
    EXPECT_FALSE(update(u8(c.articleNo)));
    // Looks at log and trace together, so a failure reported in both would count twice and break
    // the check for exactly one line.
    const QStringList problems = lines().mid(logged).filter(QRegularExpression(QStringLiteral("^(log|trace): FEHLER")));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().startsWith(u8(c.line))) << problems.first().toStdString();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKPreislistenArtikel WHERE Einzelpreis = 99")), u8("0"));
  }
  // The failed save must not have left the long unit in the row.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Basismengeneinheit FROM KHKArtikel WHERE Artikelnummer = '100002'")), u8("Stk"));
}

// A database that cannot answer the stock test keeps the article active.
TEST_F(UpdateXMLArticleTest, AFailingStockTestKeepsTheArticleActive) {
  // Without this table the query for planned movements fails, which has to count as "not allowed"
  // and not as "no movements".
  erp.execute(QStringLiteral("DROP TABLE KHKDispoArtikel"));
  loadPosition({{u8("Active"), u8("False")}});
  EXPECT_TRUE(update(u8("100003")));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Aktiv FROM KHKArtikel WHERE Artikelnummer = '100003'")), u8("-1"));
  // Two lines are expected in this order: the error of the failed test, then the same warning that
  // existing stock would cause. The update itself still returns true, so the failed test does not
  // stop it.
  const QStringList problems = problemLines();
  ASSERT_EQ(problems.size(), 2);
  EXPECT_TRUE(problems.at(0).startsWith(u8("log: FEHLER: Artikelimport (UpdateActiveAllowed) "))) << problems.at(0).toStdString();
  EXPECT_TRUE(problems.at(1).startsWith(u8("log: WARNUNG: Artikelupdate XML, Artikel kann nicht inaktiv gesetzt werden")));
}

}  // namespace
}  // namespace zamo::test
