/*
 * Checks the text of the SELECT that BuildArticleExportSql makes from a data configuration file,
 * either whole or by telling fragments. Besides its return value, a build reports through the two
 * variables passed as group and mode and through the global gArticleExportQuery, so the tests look
 * at these after the call whose effect they want. An empty text stands for a failed build, and the
 * tests then count the lines of the error file. The statements are compared as text here and are
 * not run against the database.
 */
#include "articleexport/article_export_sql.h"

#include <gtest/gtest.h>

#include "article_export_fixture.h"
#include "articleexport/pricelist_filter.h"

namespace zamo {
namespace {

// The start of each column file statement. Comparison is by character, so the mixed spelling
// ("As", "KHKArtikelvarianten") counts. It ends in a comma because the fourth and fifth fixed
// fields, _PLID and _ArtKdID, follow and depend on the prices asked for.
const QString kHead = QStringLiteral(
    "SELECT KHKArtikel.Artikelnummer AS _ArtID, KHKArtikel.Stuecklistentyp AS _SLTyp,"
    "KHKArtikelvarianten.AuspraegungID As _VarID,");
// The joins present even when no column needs another table. The double blank before LEFT JOIN and
// the blank at the end belong to the expected text; the filter follows directly.
const QString kFrom = QStringLiteral(
    " FROM KHKArtikel INNER JOIN KHKArtikelvarianten ON KHKArtikel.Mandant=KHKArtikelvarianten.Mandant AND "
    "KHKArtikel.Artikelnummer=KHKArtikelvarianten.Artikelnummer  LEFT JOIN KHKVariantenAuspraegungen ON "
    "KHKArtikelVarianten.Mandant=KHKVariantenAuspraegungen.Mandant AND "
    "KHKArtikelVarianten.AuspraegungID=KHKVariantenAuspraegungen.AuspraegungID ");
// Has no comma at the end: a CSV build with sub-node tables appends its further sort fields, each
// with a comma in front.
const QString kOrder = QStringLiteral(" ORDER BY KHKArtikel.Artikelnummer,KHKArtikelvarianten.AuspraegungID");

class ArticleExportSqlTest : public test::ArticleExportTest {
 protected:
  // Writes the lines as a configuration file and builds from it. The call overwrites group, mode
  // and the global query fields, so check them before the next build.
  QString build(const QString& format, const QStringList& lines) {
    return BuildArticleExportSql(format, dataConfig(QStringLiteral("daten.cfg"), lines), group, mode);
  }
  // Start values that a column file must change (to false and 0), so a build that left them
  // untouched would be noticed.
  bool group = true;
  std::int16_t mode = 9;
};

// Without a filter line the builder writes its own WHERE for the Mandant; with one it appends the
// Mandant by AND and keeps the line's spelling, here a lower-case "where". A column without an
// alias is named after its field and table: KHKArtikel.Bezeichnung1 becomes
// Bezeichnung1$KHKArtikel.
TEST_F(ArticleExportSqlTest, ColumnFileWithAndWithoutFilter) {
  EXPECT_EQ(build(QStringLiteral("CSV"), {"; Artikel", "KHKArtikel.Bezeichnung1"}),
            kHead + QStringLiteral("0 As _PLID,'NoCustomerPrices' AS _ArtKdID,") +
                QStringLiteral("KHKArtikel.Bezeichnung1 AS Bezeichnung1$KHKArtikel") + kFrom +
                QStringLiteral("WHERE KHKArtikel.Mandant=1") + kOrder);
  EXPECT_FALSE(group);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(build(QStringLiteral("CSV"), {"KHKArtikel.Bezeichnung1", "where KHKArtikel.Aktiv=-1"}),
            kHead + QStringLiteral("0 As _PLID,'NoCustomerPrices' AS _ArtKdID,") +
                QStringLiteral("KHKArtikel.Bezeichnung1 AS Bezeichnung1$KHKArtikel") + kFrom +
                QStringLiteral("where KHKArtikel.Aktiv=-1 AND KHKArtikel.Mandant=1") + kOrder);
  // Only comments: the five fixed fields over every article of the Mandant.
  EXPECT_EQ(build(QStringLiteral("XML"), {";", "   "}),
            kHead + QStringLiteral("0 As _PLID,'NoCustomerPrices' AS _ArtKdID") + kFrom +
                QStringLiteral("WHERE KHKArtikel.Mandant=1") + kOrder);
}

// The sub-node tables: for CSV their columns stay and their tables are joined; for XML their
// lines are listed for the XML writer and left out of the statement.
TEST_F(ArticleExportSqlTest, SubNodeTablesByFormat) {
  // One column for each kind of sub-node, then a bracketed expression whose table,
  // KHKArtikelgruppen, has to be found inside the brackets to be joined.
  const QStringList lines{"KHKArtikel.Bezeichnung1", "KHKArtikelKunden.Einzelpreis AS KdPreis",
                          "KHKPreislistenArtikel.Einzelpreis", "KHKArtikelBezeichnung.Langtext",
                          "KHKVariantenTexte.Bezeichnung AS Merkmal", "(KHKArtikelgruppen.Bezeichnung) AS Gruppe"};
  const QString csv = build(QStringLiteral("CSV"), lines);
  // Columns of both price tables turn the constants 0 and 'NoCustomerPrices' into real key fields.
  EXPECT_TRUE(csv.contains(QLatin1String("KHKPreislisten.ID As _PLID,KHKArtikelKunden.Kunde AS _ArtKdID,")));
  EXPECT_TRUE(csv.contains(QLatin1String("KHKArtikelKunden.Einzelpreis AS KdPreis$KHKArtikelKunden,")));
  EXPECT_TRUE(csv.contains(QLatin1String(" LEFT JOIN KHKArtikelKunden ON ")));
  EXPECT_TRUE(csv.contains(QLatin1String(" LEFT JOIN KHKPreislistenArtikel ON ")));
  EXPECT_TRUE(csv.contains(QLatin1String(" LEFT JOIN KHKArtikelBezeichnung ON ")));
  EXPECT_TRUE(csv.contains(QLatin1String(" LEFT JOIN KHKVarianten ON ")));
  EXPECT_TRUE(csv.contains(QLatin1String(" INNER JOIN KHKArtikelgruppen ON ")));
  // The added sort fields come after article and variant, so the several rows that the joins give
  // one variant stay together.
  EXPECT_TRUE(csv.endsWith(kOrder + QStringLiteral(",KHKArtikelBezeichnung.Sprache,KHKPreislisten.ID,"
                                                   "KHKPreislistenArtikel.AbMenge,KHKArtikelKunden.Kunde")));
  // A reference to the global, not a copy: the checks after the XML build below read that build's
  // values through it.
  const ArticleExportQuery& query = gArticleExportQuery;
  EXPECT_TRUE(query.HasCustomerPrices && query.HasPricelists && query.HasDescriptions && query.HasLangtext &&
              query.HasVariantTexts);
  EXPECT_FALSE(query.HasDimensionstext || query.HasPartlist || query.HasShopTexts);

  const QString xml = build(QStringLiteral("XML"), lines);
  EXPECT_TRUE(xml.contains(QLatin1String("0 As _PLID,'NoCustomerPrices' AS _ArtKdID,KHKArtikel.Bezeichnung1 AS")));
  // Searching the whole statement covers columns, joins and sort fields at once; "KHKPreislisten"
  // also matches KHKPreislistenArtikel.
  for (const char* absent : {"KHKArtikelKunden", "KHKPreislisten", "KHKArtikelBezeichnung"}) {
    EXPECT_FALSE(xml.contains(QLatin1String(absent))) << absent;
  }
  EXPECT_TRUE(xml.endsWith(kOrder));
  // The listed columns keep the wording of their lines, without the $table suffix of the CSV
  // aliases, and each ends in a comma.
  EXPECT_EQ(query.CustomerPriceColumns, QStringLiteral("KHKArtikelKunden.Einzelpreis AS KdPreis,"));
  EXPECT_EQ(query.PricelistColumns, QStringLiteral("KHKPreislistenArtikel.Einzelpreis,"));
  EXPECT_EQ(query.DescriptionColumns, QStringLiteral("KHKArtikelBezeichnung.Langtext,"));
}

// The price list filter of the setting: without a bar the lists are required (INNER JOIN and
// IN), with the leading bar they are joined for articles without an entry too. Every name is
// one text literal, a quote in it doubled.
TEST_F(ArticleExportSqlTest, PricelistFilter) {
  // The names are split at the comma and not trimmed: "VK1, VK'2" gives 'VK1' and ' VK''2', the
  // second with its leading blank.
  cfg.PricelistFilterXML = QStringLiteral("VK1, VK'2");
  // No column here names a price list table, so the joins come from the setting alone.
  const QString required = build(QStringLiteral("XML"), {"KHKArtikel.Bezeichnung1"});
  EXPECT_TRUE(required.contains(QLatin1String(" INNER JOIN KHKPreislistenArtikel ON ")));
  EXPECT_TRUE(required.contains(QLatin1String(" INNER JOIN KHKPreislisten ON ")));
  EXPECT_TRUE(required.contains(
      QLatin1String("WHERE KHKArtikel.Mandant=1 AND KHKPreislisten.Bezeichnung IN ('VK1',' VK''2') ORDER BY")));
  cfg.PricelistFilterXML = QStringLiteral("|VK1");
  const QString kept = build(QStringLiteral("XML"), {"KHKArtikel.Bezeichnung1"});
  EXPECT_TRUE(kept.contains(QLatin1String(" LEFT JOIN KHKPreislisten ON ")));
  EXPECT_FALSE(kept.contains(QLatin1String(" IN (")));
}

// Just one bar at the very start is taken off: "||VK1" keeps its second bar, and "VK1|VK2" stays
// as it is.
TEST_F(ArticleExportSqlTest, StripPricelistFilterBar) {
  const struct {
    const char* filter;
    const char* stripped;
  } cases[] = {{"", ""}, {"|", ""}, {"|VK1,VK2", "VK1,VK2"}, {"VK1|VK2", "VK1|VK2"}, {"||VK1", "|VK1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(StripPricelistFilterBar(QString::fromLatin1(c.filter)), QString::fromLatin1(c.stripped)) << c.filter;
  }
}

// A free SELECT is joined without separators; "$1" becomes the Mandant number, "$2" the ShopID
// without its trailing "-" (as a text literal's content). The UPDATE line is kept aside.
TEST_F(ArticleExportSqlTest, FreeSelectWithPlaceholders) {
  cfg.ShopID = QStringLiteral("DEMO-");
  // The second line brings its own leading blank; without it the table name and WHERE would run
  // together. In the UPDATE line $Artikelnummer stays unfilled, since it is replaced per record.
  EXPECT_EQ(build(QStringLiteral("CSV"), {"SELECT * FROM KHKArtikel", " WHERE Mandant=$1 AND Matchcode<>'$2'",
                                          "UPDATE KHKArtikel SET Aktiv=-1 WHERE Artikelnummer='$Artikelnummer'"}),
            QStringLiteral("SELECT * FROM KHKArtikel WHERE Mandant=1 AND Matchcode<>'DEMO'"));
  EXPECT_TRUE(gArticleExportQuery.FreeSelect);
  EXPECT_EQ(gArticleExportQuery.UpdateStatement,
            QStringLiteral("UPDATE KHKArtikel SET Aktiv=-1 WHERE Artikelnummer='$Artikelnummer'"));
  // The ShopID is no number: where only a number may stand, the build fails.
  EXPECT_TRUE(build(QStringLiteral("CSV"), {"SELECT * FROM KHKArtikel WHERE Mandant=$2"}).isEmpty());
  // The successful build above wrote no line, so this one belongs to the failed build.
  EXPECT_EQ(errorFileLines().size(), 1);
}

TEST_F(ArticleExportSqlTest, ArticleGroupFiles) {
  // The marker is accepted in either case, and its number gives the mode. CSV2 joins the group
  // table to itself for three levels: A1 holds the groups whose parent is 'EMPTY', A2 their
  // children, A3 their grandchildren.
  EXPECT_EQ(build(QStringLiteral("CSV"), {":khkartikelgruppen_csv2:", "A1.Bezeichnung", "A2.Bezeichnung AS Name2"}),
            QStringLiteral("SELECT A1.Artikelgruppe AS _AG1, A2.Artikelgruppe AS _AG2 , A3.Artikelgruppe AS _AG3, "
                           "'Dummy4' AS Dummy4, A1.Bezeichnung AS Bezeichnung$A1,A2.Bezeichnung AS Name2$A2 FROM "
                           "(KHKArtikelgruppen AS A1 LEFT JOIN KHKArtikelgruppen AS A2 ON (A1.Artikelgruppe = "
                           "A2.VaterArtikelgruppe) AND (A1.Hauptartikelgruppe = A2.Hauptartikelgruppe) AND (A1.Mandant = "
                           "A2.Mandant)) LEFT JOIN KHKArtikelgruppen AS A3 ON (A2.Artikelgruppe = A3.VaterArtikelgruppe) "
                           "AND (A2.Hauptartikelgruppe = A3.Hauptartikelgruppe) AND (A2.Mandant = A3.Mandant) WHERE "
                           "A1.Mandant=1 AND A1.Vaterartikelgruppe='EMPTY' ORDER BY A1.Artikelgruppe, A2.Artikelgruppe, "
                           "A3.Artikelgruppe"));
  EXPECT_TRUE(group);
  EXPECT_EQ(mode, 2);
  // CSV1 reads the group table once, without self joins. The mode comes from the marker and not
  // from the format, which is XML here.
  EXPECT_EQ(build(QStringLiteral("XML"), {":KHKARTIKELGRUPPEN_CSV1:", "KHKArtikelgruppen.Bezeichnung",
                                          "WHERE KHKArtikelgruppen.Gruppenebene=1"}),
            QStringLiteral("SELECT Artikelgruppe AS _Artikelgruppe, Hauptartikelgruppe AS _Hauptartikelgruppe , "
                           "Vaterartikelgruppe AS _Vaterartikelgruppe, 'Dummy4' AS Dummy4, KHKArtikelgruppen.Bezeichnung "
                           "AS Bezeichnung$KHKArtikelgruppen FROM KHKArtikelgruppen WHERE KHKArtikelgruppen.Gruppenebene=1 "
                           "AND KHKArtikelgruppen.Mandant=1 ORDER BY KHKArtikelgruppen.Hauptartikelgruppe,"
                           "KHKArtikelgruppen.Artikelgruppe"));
  EXPECT_EQ(mode, 1);
}

// Each failing build gives the empty text and one line in the error file.
TEST_F(ArticleExportSqlTest, FailingBuildsWriteTheErrorFile) {
  // Unlike a column file, which may consist of comments alone, a group file needs at least one
  // column; a filter is not enough.
  const struct {
    const char* label;
    QStringList lines;
  } cases[] = {
      {"column without dot", {"KHKArtikel"}},
      {"expression without KHK", {"(1+2) AS Drei"}},
      {"marker on the last line", {":KHKARTIKELGRUPPEN_XML:"}},
      {"group file without column", {":KHKARTIKELGRUPPEN_XML:", "WHERE A1.Bezeichnung<>''"}},
  };
  test::writeBytes(path(QStringLiteral("leer.cfg")), QByteArray());
  EXPECT_TRUE(BuildArticleExportSql(QStringLiteral("CSV"), path(QStringLiteral("leer.cfg")), group, mode).isEmpty());
  // The expected length of the error file, starting with the line for the empty file above. Each
  // case raises it by one, so a build that wrote no line or two would fail the count.
  qsizetype lines = 1;
  ASSERT_EQ(errorFileLines().size(), lines);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(build(QStringLiteral("CSV"), c.lines).isEmpty());
    const QStringList errors = errorFileLines();
    ASSERT_EQ(errors.size(), ++lines);
    EXPECT_TRUE(errors.last().contains(QLatin1String("Fehler Artikel-Query-Select ,"))) << errors.last().toStdString();
  }
  // A missing file gives the empty text and writes nothing.
  EXPECT_TRUE(BuildArticleExportSql(QStringLiteral("CSV"), path(QStringLiteral("fehlt.cfg")), group, mode).isEmpty());
  EXPECT_EQ(errorFileLines().size(), lines);
}

}  // namespace
}  // namespace zamo
