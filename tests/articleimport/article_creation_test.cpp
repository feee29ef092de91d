/*
 * Runs ImportXMLArticle on a demo database and compares the stored rows, the log lines and the
 * returned number with values worked out by hand. A test first adjusts cfg or the tables, then
 * loads a position with loadPosition, and only then calls ImportXMLArticle, which takes no
 * arguments and so depends on that shared state. The returned number is empty when no article was
 * created. Rows are compared as text, with the columns joined by "|" and a comma as the decimal
 * sign.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "article_import_test.h"
#include "articleimport/article_creation.h"

namespace zamo::test {
namespace {

class ImportXMLArticleTest : public ArticleImportTest {
 protected:
  int articleCount() { return valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKArtikel")).toInt(); }
};

TEST_F(ImportXMLArticleTest, CopiesTheTemplateAndLaysThePositionOverIt) {
  // Gives the template telling values before the copy. Kostentraeger 'KT9' and Laenge 3 are absent
  // from the expected list, so they must arrive unchanged; Bezeichnung2, Dimensionstext and
  // IstFavorit must be cleared, and Aktiv 0 must turn into -1. On empty columns a missed copy or
  // reset would not show.
  erp.execute(QStringLiteral("UPDATE KHKArtikel SET Bezeichnung2 = 'Vorlage', Dimensionstext = 'Maße', Lagerfuehrung = -1, "
                             "Kostentraeger = 'KT9', Laenge = 3, IstFavorit = -1, Aktiv = 0 WHERE Artikelnummer = '999999'"));
  // Ten characters more than the 50 that Matchcode and Bezeichnung1 keep. The position has no
  // Matchcode element, so this text supplies both columns.
  const QString text1 = QString(60, u'T');
  // 12.5 and 7,25 show that both decimal signs are read; PriceUnit 1000 is stored as 4 and
  // SNOption True as 3. SellUnit fills the base, sales and stock unit alike. Both manufacturer
  // values are cut to 20 characters without trimming, so "Porzellanmanufaktur " keeps its last
  // blank.
  loadPosition({{u8("ArticleNo"), u8("NEU-1")},
                {u8("ArticleText1"), text1},
                {u8("SellUnit"), u8("Krt")},
                {u8("Store"), u8("False")},
                {u8("PriceUnit"), u8("1000")},
                {u8("SNOption"), u8("True")},
                {u8("CostCentre"), u8("KST1")},
                {u8("VatClass"), u8("2")},
                {u8("VatCode"), u8("3")},
                {u8("Width"), u8("12.5")},
                {u8("Height"), u8("7,25")},
                {u8("Manufactor"), u8("Porzellanmanufaktur Nord")},
                {u8("ManufactorArticleNo"), u8("PM-0123456789-0123456789")}});
  EXPECT_EQ(ImportXMLArticle(), u8("NEU-1"));

  // What the position sets; every other column is the template's, the time stamp aside.
  const QStringList expected = {u8("Artikelnummer=NEU-1"),
                                u8("Matchcode=") + QString(50, u'T'),
                                u8("Bezeichnung1=") + QString(50, u'T'),
                                u8("Bezeichnung2="),
                                u8("Dimensionstext="),
                                u8("Basismengeneinheit=Krt"),
                                u8("Verkaufsmengeneinheit=Krt"),
                                u8("Lagermengeneinheit=Krt"),
                                u8("Lagerfuehrung=0"),
                                u8("PreiseinheitVK=4"),
                                u8("Nachweispflicht=3"),
                                u8("Kostenstelle=KST1"),
                                u8("Steuerklasse=2"),
                                u8("Erloescode=3"),
                                u8("Breite=12,5"),
                                u8("Hoehe=7,25"),
                                u8("Hersteller=Porzellanmanufaktur "),
                                u8("HArtikelnummer=PM-0123456789-012345"),
                                u8("IstVorlage=0"),
                                u8("IstFavorit=0"),
                                u8("Aktiv=-1")};
  const QStringList created = articleColumns(u8("NEU-1"));
  const QStringList templateColumns = articleColumns(u8("999999"));
  // An ASSERT, because the loop reads both lists with one index and at(i) must not run past the
  // end of the shorter one.
  ASSERT_EQ(created.size(), templateColumns.size());
  for (qsizetype i = 0; i < created.size(); ++i) {
    const QString name = created.at(i).section(u'=', 0, 0);
    if (name == QLatin1String("Timestamp")) continue;
    const auto set = std::find_if(expected.begin(), expected.end(),
                                  [&](const QString& e) { return e.section(u'=', 0, 0) == name; });
    // Falling back to the template's entry means that a column added to KHKArtikel is checked here
    // without a change to the test.
    EXPECT_EQ(created.at(i), set != expected.end() ? *set : templateColumns.at(i)) << name.toStdString();
  }
  EXPECT_EQ(problemLines(), QStringList());
}

// A power of ten in PriceUnit becomes its number of digits, so 10 gives 2 and 100000 gives 6,
// while 7 gives 1. Store turns 1 and Wahr into -1, SNOption turns 1 into 3, and both give 0 when
// empty. An empty Matchcode falls back to the article text; a given one loses its leading blanks.
TEST_F(ImportXMLArticleTest, ElementConversions) {
  struct Case {
    const char* priceUnit;
    const char* store;
    const char* snOption;
    const char* expected;  // PreiseinheitVK|Lagerfuehrung|Nachweispflicht|Matchcode
    const char* matchcode;
  } cases[] = {
      {"1", "", "", "1|0|0|Becher", ""},
      {"7", "1", "0", "1|-1|0|Becher", ""},
      {"10", "Wahr", "Falsch", "2|-1|0|BECHER-KURZ", "  BECHER-KURZ"},
      {"100000", "", "1", "6|0|3|Becher", ""},
  };
  // Each case creates an article of its own, since the import fails for a number that is already
  // taken.
  int n = 0;
  for (const Case& c : cases) {
    const QString number = QStringLiteral("KONV-%1").arg(++n);
    SCOPED_TRACE(number.toStdString());
    loadPosition({{u8("ArticleNo"), number},
                  {u8("ArticleText1"), u8("Becher")},
                  {u8("PriceUnit"), u8(c.priceUnit)},
                  {u8("Store"), u8(c.store)},
                  {u8("SNOption"), u8(c.snOption)},
                  {u8("Matchcode"), u8(c.matchcode)}});
    EXPECT_EQ(ImportXMLArticle(), number);
    EXPECT_EQ(queryRows(QStringLiteral("SELECT PreiseinheitVK, Lagerfuehrung, Nachweispflicht, Matchcode FROM KHKArtikel "
                                       "WHERE Artikelnummer = '%1'")
                            .arg(number)),
              QStringList{u8(c.expected)});
  }
}

// One position gives each follow-up step something to write, and the tables are then read under
// the new number. The rows must carry 100011, the number the article was stored under, and not the
// pattern 1000*** from the position.
TEST_F(ImportXMLArticleTest, WritersFollowTheStoredArticle) {
  cfg.ProductGroupImportXML = true;
  erp.execute(QStringLiteral("ALTER TABLE KHKArtikel ADD USER_Farbe varchar(20) NULL"));
  erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('Artikel', 'USER_Farbe', 10, 20)"));
  // The three stars ask for the next number of the series: 100010 + 1. A price list may be given
  // by its ID, as the 1 in Pricelist, or by its name, as VK-Brutto, which ends up as list 2.
  loadPosition({{u8("ArticleNo"), u8("1000***")},
                {u8("ArticleText1"), u8("Teebecher")},
                {u8("SellUnit"), u8("Krt")},
                {u8("ArtGroup"), u8("TEE")},
                {u8("ArtGroupMain"), u8("HAUSHALT")},
                {u8("ArtGroupFather"), u8("KUECHE")},
                {u8("ArtGroupDescription"), u8("Teezubehör")},
                {u8("Pricelist"), u8("1")},
                {u8("Price"), u8("9.90")},
                {u8("Pricelist3"), u8("VK-Brutto")},
                {u8("Price3"), u8("11.90")},
                {u8("Pricelist4"), u8("VK1")},
                {u8("Supplier"), u8("70000")},
                {u8("BuyPrice"), u8("4.20")},
                {u8("SupplierArticleNo"), u8("PW-TB-1")},
                {u8("Weight"), u8("0.3")},
                {u8("EANNumber"), u8("4012345000207")},
                {u8("ArticleText4"), u8("Becher für Tee.\nMit Deckel.")},
                {u8("USER_Farbe"), u8("grün")}});
  // The series 1000.. holds 100001 to 100010 in the demo.
  EXPECT_EQ(ImportXMLArticle(), u8("100011"));

  EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelgruppe, Vaterartikelgruppe, Hauptartikelgruppe, USER_Farbe FROM "
                                     "KHKArtikel WHERE Artikelnummer = '100011'")),
            QStringList{u8("TEE|KUECHE|HAUSHALT|grün")});
  // TEE lies below KUECHE and KUECHE below HAUSHALT, hence level 3.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Bezeichnung, Gruppenebene FROM KHKArtikelgruppen WHERE Artikelgruppe = 'TEE'")),
            QStringList{u8("Teezubehör|3")});
  // The base variant with the template's disposition formula, then the position's data.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT AuspraegungID, EANNummer, Gewicht, KalkulatorischerEK, Dispoformel FROM "
                                     "KHKArtikelVarianten WHERE Artikelnummer = '100011'")),
            QStringList{u8("0|4012345000207|0,3|4,2|1")});
  // The second pair is missing, the third counts; a list without its price does not.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT ListeID, AbMenge, Einzelpreis FROM KHKPreislistenArtikel WHERE "
                                     "Artikelnummer = '100011' ORDER BY ListeID")),
            (QStringList{u8("1|0|9,9"), u8("2|0|11,9")}));
  // The purchase unit is the template's base unit, whatever unit the article is sold in.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Lieferant, Einzelpreis, Bestellnummer, Einkaufsmengeneinheit FROM "
                                     "KHKArtikelLieferant WHERE Artikelnummer = '100011'")),
            QStringList{u8("70000|4,2|PW-TB-1|Stk")});
  // The line break inside the text must survive. The position names no language, and the row is
  // stored under D.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Sprache, Langtext FROM KHKArtikelBezeichnung WHERE Artikelnummer = '100011'")),
            QStringList{u8("D|Becher für Tee.\nMit Deckel.")});

  // Only TEE has a description in the position, so the message shows the codes of the father and
  // the main group in place of theirs.
  EXPECT_EQ(logLines(), QStringList{u8("Neue Artikelgruppe wurde angelegt: TEE/KUECHE/HAUSHALT (Teezubehör/KUECHE/HAUSHALT)")});
  const QString prefix = u8("Artikelimport(ImportXMLArticle) ");
  // The list fixes the order of the steps: the article comes first, then its groups, supplier,
  // variant, prices, purchase data, long text and user fields. The filter drops trace lines of
  // other functions.
  EXPECT_EQ(traceLines().filter(prefix),
            (QStringList{prefix + u8("verwende Vorlage-Artikel: 999999"), prefix + u8("neuen Artikel '100011' anlegen..."),
                         prefix + u8("Artikelgruppen prüfen/verarbeiten"), prefix + u8("Hauptlieferanten prüfen/verarbeiten"),
                         prefix + u8("Variantendaten updaten"), prefix + u8("VK-Preise verarbeiten"),
                         prefix + u8("Beschaffungsdaten verarbeiten"), prefix + u8("Langtext verarbeiten"),
                         prefix + u8("USER-Felder verarbeiten")}));
}

// A position that names its variant: the variant data make that variant's row; the prices and the
// purchase data go to the article's base variant 0 all the same.
TEST_F(ImportXMLArticleTest, ArticleOfANamedVariant) {
  loadPosition({{u8("ArticleNo"), u8("NEU-V")},
                {u8("ArticleText1"), u8("Becher")},
                {u8("ArticleVariantID"), u8("7")},
                {u8("BuyPrice"), u8("4.20")},
                {u8("EANNumber"), u8("4012345000306")},
                {u8("Pricelist"), u8("1")},
                {u8("Price"), u8("9.90")},
                {u8("Supplier"), u8("70000")}});
  EXPECT_EQ(ImportXMLArticle(), u8("NEU-V"));
  // Row 0 is created although the position names only variant 7, and it alone carries the
  // Dispoformel 1. The buying price 4.20 lands in both price columns of row 7 and leaves those of
  // row 0 at 0.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT AuspraegungID, EANNummer, KalkulatorischerEK, LetzterEK, Dispoformel FROM "
                                     "KHKArtikelVarianten WHERE Artikelnummer = 'NEU-V' ORDER BY AuspraegungID"),
                      u8("-")),
            (QStringList{u8("0||0|0|1"), u8("7|4012345000306|4,2|4,2|0")}));
  // The query does not filter on AuspraegungID, so an extra price row for variant 7 would make the
  // list longer and fail the test.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT AuspraegungID, ListeID, Einzelpreis FROM KHKPreislistenArtikel WHERE "
                                     "Artikelnummer = 'NEU-V'")),
            QStringList{u8("0|1|9,9")});
  EXPECT_EQ(queryRows(QStringLiteral("SELECT AuspraegungID, Lieferant, Einzelpreis FROM KHKArtikelLieferant WHERE "
                                     "Artikelnummer = 'NEU-V'")),
            QStringList{u8("0|70000|4,2")});
  EXPECT_EQ(problemLines(), QStringList());
}

TEST_F(ImportXMLArticleTest, CreatedUnderTheFormattedNumber) {
  cfg.ProductNoFormat = true;
  // The blanks go first, then zeros fill the mask: " 42 " becomes 42 and then 000042.
  loadPosition({{u8("ArticleNo"), u8(" 42 ")}, {u8("ArticleText1"), u8("Becher")}});
  // The demo's mask has six places.
  EXPECT_EQ(ImportXMLArticle(), u8("000042"));
  // LIKE '%42' would also catch a row under the bare 42, so this proves that the variant carries
  // the formatted number too.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelnummer FROM KHKArtikelVarianten WHERE Artikelnummer LIKE '%42'")),
            QStringList{u8("000042")});
}

// A refused group costs the article only its group: the import goes on, returns the number and
// leaves Artikelgruppe unset, so that the article names no group that does not exist.
TEST_F(ImportXMLArticleTest, GroupThatCannotBeCreatedIsNotCarried) {
  cfg.ProductGroupImportXML = true;
  refuseInserts(QStringLiteral("KHKArtikelgruppen"));
  loadPosition({{u8("ArticleNo"), u8("NEU-2")}, {u8("ArticleText1"), u8("Becher")}, {u8("ArtGroup"), u8("FEHLT")}});
  EXPECT_EQ(ImportXMLArticle(), u8("NEU-2"));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelgruppe FROM KHKArtikel WHERE Artikelnummer = 'NEU-2'"), u8("-")),
            QStringList{u8("-")});
  ASSERT_EQ(logLines().size(), 1);
  EXPECT_TRUE(logLines().at(0).startsWith(u8("FEHLER: Artikelimport (CreateArticleGroups) "))) << logLines().at(0).toStdString();
}

// Each case spoils one precondition; the import must then return an empty string, log exactly one
// error and leave the number of articles as it was. ZZ*** fails because no number of that series
// exists to count on from.
TEST_F(ImportXMLArticleTest, NoArticleWithoutWhatItNeeds) {
  // VORLAGE2 exists, but under Mandant 2. A search by number alone would find it, so this row
  // proves that the Mandant is part of the template lookup.
  erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1) VALUES (2, 'VORLAGE2', 'Fremd')"));
  struct Case {
    const char* name;
    const char* templateNo;
    Elements position;
    const char* line;
  } cases[] = {
      {"no template configured", "", {{u8("ArticleNo"), u8("NEU-3")}, {u8("ArticleText1"), u8("Becher")}},
       "FEHLER: Artikelimport XML, Vorlage-Artikelnummer nicht definiert, Artikelanlage nicht möglich"},
      {"template of another Mandant", "VORLAGE2", {{u8("ArticleNo"), u8("NEU-3")}, {u8("ArticleText1"), u8("Becher")}},
       "FEHLER: Artikelimport XML, Vorlage-Artikelnummer nicht gefunden 'VORLAGE2', Artikelanlage nicht möglich"},
      {"no text", "999999", {{u8("ArticleNo"), u8("NEU-3")}},
       "FEHLER: Artikelimport XML,Artikelnummer oder Artikeltext1 fehlt , Artikelanlage nicht möglich"},
      {"no number", "999999", {{u8("ArticleText1"), u8("Becher")}},
       "FEHLER: Artikelimport XML,Artikelnummer oder Artikeltext1 fehlt , Artikelanlage nicht möglich"},
      {"no series to count on", "999999", {{u8("ArticleNo"), u8("ZZ***")}, {u8("ArticleText1"), u8("Becher")}},
       "FEHLER: Artikelimport XML, neue Artikelnummer nicht ermittelbar , Artikelanlage nicht möglich: ZZ***"},
      {"number taken", "999999", {{u8("ArticleNo"), u8("100001")}, {u8("ArticleText1"), u8("Becher")}},
       "FEHLER: Artikelimport (ImportXMLArticle) "},
  };
  // Counted after VORLAGE2 is inserted, or each comparison below would be one off.
  const int before = articleCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cfg.ProductImportXMLTemplateArtNo = u8(c.templateNo);
    loadPosition(c.position);
    // The log still holds the lines of earlier cases; its length at this point lets mid() cut out
    // what this import adds.
    const qsizetype logged = logLines().size();
    EXPECT_EQ(ImportXMLArticle(), QString());
    const QStringList lines = logLines().mid(logged);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).startsWith(u8(c.line))) << lines.at(0).toStdString();
    EXPECT_EQ(articleCount(), before);
  }
}

}  // namespace
}  // namespace zamo::test
