#include <gtest/gtest.h>

#include "article_import_test.h"
#include "articleimport/article_matching.h"
#include "transfer/order_file_reader.h"

namespace zamo::test {
namespace {

// The demo company with the product numbers of its T-shirt variants in the user field
// USER_Produktnummer (registered for "ArtikelVarianten", indexed as installations should), an
// empty product number on 100002 that must never match, and the walk's settings on: found
// articles are updated, missing ones created.
class ImportUpdateArticlesTest : public ArticleImportTest {
 protected:
  ImportUpdateArticlesTest() {
    erp.execute(QStringLiteral("ALTER TABLE KHKArtikelVarianten ADD USER_Produktnummer varchar(50) NULL"));
    erp.execute(QStringLiteral("CREATE INDEX IX_KHKArtikelVarianten_USER_Produktnummer ON KHKArtikelVarianten "
                               "(Mandant, USER_Produktnummer)"));
    erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('ArtikelVarianten', "
                               "'USER_Produktnummer', 10, 50)"));
    erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET USER_Produktnummer = 'TS-M' WHERE Artikelnummer = "
                               "'100010' AND AuspraegungID = 2"));
    erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET USER_Produktnummer = '' WHERE Artikelnummer = '100002'"));
    cfg.ProductSearchOption = 15;
    cfg.UpdateProductData = true;
    cfg.ProductImportXML = true;
  }

  // Loads an order whose positions hold these elements; no position is made current.
  void loadPositions(const QList<Elements>& positions) {
    const QString file = path(QStringLiteral("dummy.xml"));
    writeBytes(file, text::toWin1252(orderXml(QStringLiteral("8001"),
                                              {{QStringLiteral("DocType"), QStringLiteral("DUMMY")}}, positions)));
    ASSERT_TRUE(XMLInit(file, QStringLiteral("dummy.xml")));
  }

  // The variants that carry the weight 9, which every position of these tests gives: the ones
  // the walk updated or created, as "article|variant".
  QStringList weighted() {
    return queryRows(QStringLiteral("SELECT Artikelnummer, AuspraegungID FROM KHKArtikelVarianten WHERE Gewicht = 9 "
                                    "ORDER BY Artikelnummer, AuspraegungID"));
  }

  // The keys searched, by the words of their trace lines ("EANNummer", "Herstellernummer", ...).
  QStringList searches(qsizetype from) {
    QStringList keys;
    static const QRegularExpression search(QStringLiteral("^trace: Artikelimport/Update: Artikelsuche über (\\S+)"));
    for (const QString& line : lines().mid(from)) {
      const QRegularExpressionMatch match = search.match(line);
      if (match.hasMatch()) keys << match.captured(1);
    }
    return keys;
  }

  // A position of the filter tests: what the walk logs for it and which variants it weighs.
  struct FilterCase {
    const char* name;
    Elements position;  // besides ArticleText1 and Weight
    QStringList logLines;
    QStringList weighted;
  };

  // Runs each case as an order of its own under the configured filter; no error line at all.
  void expectFilterCases(const QList<FilterCase>& cases, const char* articleText) {
    for (const FilterCase& c : cases) {
      SCOPED_TRACE(c.name);
      erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET Gewicht = 0 WHERE Gewicht = 9"));
      const qsizetype logged = logLines().size();
      Elements position = c.position;
      position << std::pair(u8("ArticleText1"), u8(articleText)) << std::pair(u8("Weight"), u8("9"));
      loadPositions({position});
      EXPECT_TRUE(ImportUpdateArticles());
      EXPECT_EQ(logLines().mid(logged), c.logLines);
      EXPECT_EQ(weighted(), c.weighted);
    }
    EXPECT_EQ(problemLines(), QStringList());
  }
};

QString found(const char* hit, const char* via, const char* number) {
  return u8("Artikelimport/Update: Artikelnummer '%1' über %2' gefunden (Orginal-Angabe in XML-Datei war: '%3')")
      .arg(u8(hit), u8(via), u8(number));
}
QString updated(const char* number) { return u8("Artikelupdate XML, Artikelstammdaten wurden aktualisiert: ") + u8(number); }
QString created(const char* number) { return u8("Artikelimport XML, Artikel wurde neu angelegt: ") + u8(number); }

TEST_F(ImportUpdateArticlesTest, NumberFirstThenTheKeysInTheirOrder) {
  struct Case {
    const char* name;
    int option;
    Elements position;  // besides ArticleText1 and Weight
    QStringList searches;
    QStringList logLines;
    QStringList weighted;
    bool fieldRegistered = true;
  } cases[] = {
      {"a known number needs no key", 15, {{u8("ArticleNo"), u8("100001")}}, {}, {updated("100001")}, {u8("100001|0")}},
      {"EAN; the position's variant stays",
       15,
       {{u8("ArticleNo"), u8("X-1")}, {u8("ArticleVariantID"), u8("2")}, {u8("EANNumber"), u8("4012345000115")}},
       {u8("EANNummer")},
       {found("100010", "EAN-Nummer '4012345000115", "X-1"), updated("100010")},
       {u8("100010|2")}},
      {"manufacturer number",
       15,
       {{u8("ArticleNo"), u8("X-2")}, {u8("EANNumber"), u8("4000000000000")}, {u8("ManufactorArticleNo"), u8("KN-300-W")},
        {u8("VariantProductNumber"), u8("TS-M")}},
       {u8("EANNummer"), u8("Herstellernummer")},
       {found("100001", "Hersteller-Nr 'KN-300-W", "X-2"), updated("100001")},
       {u8("100001|0")}},
      {"supplier order number with the supplier",
       15,
       {{u8("ArticleNo"), u8("X-3")}, {u8("SupplierArticleNo"), u8("PW-TEE-250")}, {u8("Supplier"), u8("70000")}},
       {u8("Lieferanten-Artikel-Nr")},
       {found("100002", "Lieferanten-Artikel-Nr 'PW-TEE-250' und Lieferant '70000", "X-3"), updated("100002")},
       {u8("100002|0")}},
      {"a supplier order number without the supplier is no key",
       15,
       {{u8("ArticleNo"), u8("X-4")}, {u8("SupplierArticleNo"), u8("PW-TEE-250")}},
       {},
       {created("X-4")},
       {u8("X-4|0")}},
      {"product number; the row's variant",
       15,
       {{u8("ArticleNo"), u8("X-5")}, {u8("VariantProductNumber"), u8("TS-M")}},
       {u8("Varianten-Produktnummer")},
       {found("100010", "Varianten-Produktnummer 'TS-M", "X-5"), updated("100010")},
       {u8("100010|2")}},
      {"an empty product number never matches the variants without one",
       15,
       {{u8("ArticleNo"), u8("X-6")}, {u8("USER_Produktnummer"), u8("")}, {u8("VariantProductNumber"), u8("P-0")}},
       {u8("Varianten-Produktnummer")},
       {created("X-6")},
       {u8("X-6|0")}},
      {"option 2 allows the manufacturer number alone",
       2,
       {{u8("ArticleNo"), u8("X-7")}, {u8("EANNumber"), u8("4012345000023")}, {u8("ManufactorArticleNo"), u8("KN-300-W")}},
       {u8("Herstellernummer")},
       {found("100001", "Hersteller-Nr 'KN-300-W", "X-7"), updated("100001")},
       {u8("100001|0")}},
      {"option 0 allows no key", 0, {{u8("ArticleNo"), u8("X-8")}, {u8("EANNumber"), u8("4012345000023")}}, {},
       {created("X-8")}, {u8("X-8|0")}},
      {"the product number key needs its registered field",
       15,
       {{u8("ArticleNo"), u8("X-9")}, {u8("VariantProductNumber"), u8("TS-M")}},
       {},
       {created("X-9")},
       {u8("X-9|0")},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cfg.ProductSearchOption = static_cast<std::int16_t>(c.option);
    if (!c.fieldRegistered) erp.execute(QStringLiteral("DELETE FROM USysClassFields WHERE Field = 'USER_Produktnummer'"));
    erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET Gewicht = 0 WHERE Gewicht = 9"));
    const qsizetype before = lines().size();
    const qsizetype logged = logLines().size();
    Elements position = c.position;
    position << std::pair(u8("ArticleText1"), u8("Suchtest")) << std::pair(u8("Weight"), u8("9"));
    loadPositions({position});
    EXPECT_TRUE(ImportUpdateArticles());
    EXPECT_EQ(searches(before), c.searches);
    EXPECT_EQ(logLines().mid(logged), c.logLines);
    EXPECT_EQ(weighted(), c.weighted);
  }
  EXPECT_EQ(problemLines(), QStringList());
}

// The filter restricts the number and every key; a known number that it refuses is created anew
// only as a new number of its series.
TEST_F(ImportUpdateArticlesTest, TheFilterRestrictsNumberAndKeys) {
  cfg.ProductSearchFilter = u8("KHKArtikel.Hauptartikelgruppe='HAUSHALT'");
  erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1, Hauptartikelgruppe) VALUES "
                             "(1, '1000***', 'Platzhalter', 'TEXTIL')"));
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) VALUES (1, '1000***', 0)"));
  expectFilterCases({
      {"a number that passes", {{u8("ArticleNo"), u8("100001")}},
       {u8("Artikelimport/Update: Artikelnummer '100001' gefunden"), updated("100001")}, {u8("100001|0")}},
      {"a refused number is passed over silently", {{u8("ArticleNo"), u8("100002")}}, {}, {}},
      {"a refused number finds another article by a key",
       {{u8("ArticleNo"), u8("100002")}, {u8("EANNumber"), u8("4012345000016")}},
       {found("100001", "EAN-Nummer '4012345000016", "100002"), updated("100001")},
       {u8("100001|0")}},
      {"a key whose article the filter refuses", {{u8("ArticleNo"), u8("X-20")}, {u8("EANNumber"), u8("4012345000023")}},
       {created("X-20")}, {u8("X-20|0")}},
      {"a refused number of a series", {{u8("ArticleNo"), u8("1000***")}}, {created("100011")}, {u8("100011|0")}},
  }, "Filtertest");
}

// The filter is the user's SQL, but an OR in it cannot reach the rows of another Mandant: there
// 100002 and the manufacturer number M2-H are articles of the manufacturer the filter names.
TEST_F(ImportUpdateArticlesTest, AFilterWithOrFindsOnlyTheMandantsArticles) {
  erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1, Hersteller, HArtikelnummer) "
                             "VALUES (2, '100002', 'Fremd', 'Nord', NULL), (2, 'M2-1', 'Fremd', 'Nord', 'M2-H')"));
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) VALUES "
                             "(2, '100002', 0), (2, 'M2-1', 0)"));
  cfg.ProductSearchFilter = u8("KHKArtikel.Hauptartikelgruppe='HAUSHALT' OR KHKArtikel.Hersteller='Nord'");
  cfg.ProductImportXML = false;
  loadPositions({{{u8("ArticleNo"), u8("100002")}, {u8("ArticleText2"), u8("geändert")}},
                 {{u8("ArticleNo"), u8("X-30")}, {u8("ManufactorArticleNo"), u8("M2-H")}, {u8("ArticleText2"), u8("geändert")}},
                 {{u8("ArticleNo"), u8("100001")}, {u8("ArticleText2"), u8("geändert")}}});
  EXPECT_TRUE(ImportUpdateArticles());
  EXPECT_EQ(logLines(), QStringList({u8("Artikelimport/Update: Artikelnummer '100001' gefunden"), updated("100001")}));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Mandant, Artikelnummer FROM KHKArtikel WHERE Bezeichnung2 = 'geändert'")),
            QStringList{u8("1|100001")});
}

// A filter may end in a line comment, as users write SQL: the comment must not swallow what the
// search puts behind the filter, in any of the searches. 100002 is made inactive for the filter to
// refuse.
TEST_F(ImportUpdateArticlesTest, AFilterEndingInALineCommentFiltersEverySearch) {
  cfg.ProductSearchFilter = u8("KHKArtikel.Aktiv=-1 -- nur aktive");
  erp.execute(QStringLiteral("UPDATE KHKArtikel SET Aktiv = 0 WHERE Artikelnummer = '100002'"));
  expectFilterCases({
      {"number", {{u8("ArticleNo"), u8("100001")}},
       {u8("Artikelimport/Update: Artikelnummer '100001' gefunden"), updated("100001")}, {u8("100001|0")}},
      {"a number the filter refuses", {{u8("ArticleNo"), u8("100002")}}, {}, {}},
      {"EAN", {{u8("ArticleNo"), u8("X-40")}, {u8("EANNumber"), u8("4012345000016")}},
       {found("100001", "EAN-Nummer '4012345000016", "X-40"), updated("100001")}, {u8("100001|0")}},
      {"manufacturer number", {{u8("ArticleNo"), u8("X-41")}, {u8("ManufactorArticleNo"), u8("KN-300-W")}},
       {found("100001", "Hersteller-Nr 'KN-300-W", "X-41"), updated("100001")}, {u8("100001|0")}},
      {"supplier order number of a refused article",
       {{u8("ArticleNo"), u8("X-42")}, {u8("SupplierArticleNo"), u8("PW-TEE-250")}, {u8("Supplier"), u8("70000")}},
       {created("X-42")}, {u8("X-42|0")}},
      {"product number", {{u8("ArticleNo"), u8("X-43")}, {u8("VariantProductNumber"), u8("TS-M")}},
       {found("100010", "Varianten-Produktnummer 'TS-M", "X-43"), updated("100010")}, {u8("100010|2")}},
  }, "Kommentartest");
}

TEST_F(ImportUpdateArticlesTest, TheWalkRunsOnlyWhenSomethingAsksForIt) {
  cfg.UpdateProductData = false;
  cfg.ProductImportXML = false;
  loadPositions({{{u8("ArticleNo"), u8("100001")}, {u8("ArticleText2"), u8("geändert")}},
                 {{u8("ArticleNo"), u8("NEU-1")}, {u8("ArticleText1"), u8("Neu")}}});
  const qsizetype loaded = lines().size();
  EXPECT_TRUE(ImportUpdateArticles());
  EXPECT_EQ(lines().mid(loaded), QStringList());

  // A position that asks for its own update opens the walk for itself alone.
  loadPositions({{{u8("ArticleNo"), u8("100002")}, {u8("ArticleText2"), u8("geändert")}},
                 {{u8("ArticleNo"), u8("100001")}, {u8("ArticleText2"), u8("geändert")}, {u8("UpdateProductData"), u8("1")}},
                 {{u8("ArticleNo"), u8("NEU-1")}, {u8("ArticleText1"), u8("Neu")}}});
  EXPECT_TRUE(ImportUpdateArticles());
  EXPECT_EQ(logLines(), QStringList{updated("100001")});
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelnummer FROM KHKArtikel WHERE Bezeichnung2 = 'geändert' OR "
                                     "Artikelnummer = 'NEU-1'")),
            QStringList{u8("100001")});
}

TEST_F(ImportUpdateArticlesTest, FailuresEndTheWalk) {
  cfg.ProductNoFormat = true;  // the demo's mask has six digits
  // Without positions.
  loadPositions({});
  EXPECT_FALSE(ImportUpdateArticles());
  EXPECT_EQ(problemLines(), QStringList{u8("log: FEHLER: XML-Produkt-Import/Update initialisierung der Positionen fehlgeschlagen")});

  // A failed creation names the number as the position gives it; the positions after it wait.
  loadPositions({{{u8("ArticleNo"), u8("4711")}, {u8("ArticleText1"), u8("Neu")}},
                 {{u8("ArticleNo"), u8("815")}},
                 {{u8("ArticleNo"), u8("100001")}, {u8("ArticleText2"), u8("geändert")}}});
  EXPECT_FALSE(ImportUpdateArticles());
  EXPECT_EQ(logLines().mid(1),
            QStringList({created("004711"),
                         u8("FEHLER: Artikelimport XML,Artikelnummer oder Artikeltext1 fehlt , Artikelanlage nicht möglich"),
                         u8("FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen: 815")}));
  EXPECT_TRUE(traceLines().contains(u8("Artikelimport/Update: Artikel mit Artikelnummer '000815' suchen, Ergebnis:False")));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Bezeichnung2 FROM KHKArtikel WHERE Artikelnummer = '100001'")), u8("300 ml, weiß"));

  // A number known with another variant counts as new: its creation is tried and refused.
  const qsizetype logged = logLines().size();
  loadPositions({{{u8("ArticleNo"), u8("100002")}, {u8("ArticleVariantID"), u8("7")}, {u8("ArticleText1"), u8("Neu")}}});
  EXPECT_FALSE(ImportUpdateArticles());
  const QStringList failed = logLines().mid(logged);
  ASSERT_EQ(failed.size(), 2);
  EXPECT_TRUE(failed.at(0).startsWith(u8("FEHLER: Artikelimport (ImportXMLArticle) "))) << failed.at(0).toStdString();
  EXPECT_EQ(failed.at(1), u8("FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen: 100002"));

  // A filter the database refuses is the walk's own error; so is one that carries a second
  // statement, which never runs.
  const QString articles = valueOf(QStringLiteral("SELECT count(*) FROM KHKArtikel"));
  for (const char* filter : {"KeineSpalte=1", "1=1); DELETE FROM KHKArtikel; SELECT 1 WHERE (1=1"}) {
    SCOPED_TRACE(filter);
    cfg.ProductSearchFilter = u8(filter);
    loadPositions({{{u8("ArticleNo"), u8("100001")}}});
    EXPECT_FALSE(ImportUpdateArticles());
    EXPECT_TRUE(logLines().last().startsWith(u8("FEHLER: Artikelimport (ImportUpdateArticles) "))) << logLines().last().toStdString();
  }
  EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM KHKArtikel")), articles);
}

}  // namespace
}  // namespace zamo::test
