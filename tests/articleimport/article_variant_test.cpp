/*
 * Checks how UpdateVariant turns the elements of a position into a variant row: updating an
 * existing row, creating a missing one from the defaults of article 999999, and refusing bad
 * values. Each case loads a position, calls the function with variant ID 0 and compares the ID it
 * leaves, the complete rows of the article and the problem lines.
 */
#include <gtest/gtest.h>

#include "article_import_test.h"
#include "articleimport/article_variant.h"

namespace zamo::test {
namespace {

class ArticleVariantTest : public ArticleImportTest {
 protected:
  ArticleVariantTest() {
    // Defaults of the template for the variants 7 (a supplier) and 8 (a customer as supplier).
    erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID, Hauptlieferant, "
                               "Dispoformel) VALUES (1, '999999', 7, '70000', 4), (1, '999999', 8, '10000', 2)"));
  }

  // The variant rows of an article as "variant|EAN|weight|calculated|last|average purchase
  // price|stock|main supplier|dispo formula", NULL as "-".
  QStringList variants(const QString& articleNo) {
    // Showing NULL as "-" keeps it apart from an empty string: the new row of variant 8 has an
    // empty EAN but no main supplier at all.
    return queryRows(QStringLiteral("SELECT AuspraegungID, EANNummer, Gewicht, KalkulatorischerEK, LetzterEK, MittlererEK, "
                                    "Lagerbestand, Hauptlieferant, Dispoformel FROM KHKArtikelVarianten WHERE "
                                    "Artikelnummer = '%1' ORDER BY AuspraegungID")
                         .arg(articleNo),
                     QStringLiteral("-"));
  }
};

// The cases run in order on one database: the fourth expects the price 2,4 that the first one
// wrote to 100001. In an existing row BuyPrice changes only the calculated price, while in a new
// row it fills all three, as with 4,8 for variant 7. The EAN is cut to 13 digits, so
// 40123450000999 becomes 4012345000099. Values of the position win over the template: variant 8
// gets dispo formula 3 instead of 2.
TEST_F(ArticleVariantTest, VariantDataOfThePosition) {
  struct Case {
    const char* name;
    const char* articleNo;
    Elements position;
    std::int32_t variantAfter;
    QStringList rows;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"only a purchase price keeps weight, EAN and supplier", "100001", {{u8("BuyPrice"), u8("2.40")}}, 0,
       {u8("0|4012345000016|0,35|2,4|2,1|2,05|120|70000|1")}, nullptr},
      {"a disposition method alone changes nothing", "100002", {{u8("DispoMethod"), u8("5")}}, 0,
       {u8("0|4012345000023|0,3|3,2|3,2|3,2|40|70000|1")}, nullptr},
      {"every element", "100002",
       {{u8("BuyPrice"), u8("3,3")},
        {u8("Weight"), u8("0.25")},
        {u8("EANNumber"), u8("40123450000999")},
        {u8("MainSupplier"), u8("89990")},
        {u8("DispoMethod"), u8("2")}},
       0, {u8("0|4012345000099|0,25|3,3|3,2|3,2|40|89990|2")}, nullptr},
      {"a main supplier that is no supplier is left out", "100001",
       {{u8("Weight"), u8("0.4")}, {u8("MainSupplier"), u8("10000")}}, 0,
       {u8("0|4012345000016|0,4|2,4|2,1|2,05|120|70000|1")},
       "WARNUNG: Artikelimport XML, Hauptlieferant '10000' existiert nicht, Eintrag nicht möglich"},
      {"a missing variant is created with the template's defaults", "300000",
       {{u8("ArticleVariantID"), u8("7")}, {u8("BuyPrice"), u8("4.8")}, {u8("EANNumber"), u8("4012345000139")}}, 7,
       {u8("7|4012345000139|0|4,8|4,8|4,8|0|70000|4")}, nullptr},
      {"the template's supplier must be a supplier too; a new row without EAN has an empty one", "300001",
       {{u8("ArticleVariantID"), u8("8")}, {u8("Weight"), u8("0.1")}, {u8("DispoMethod"), u8("3")}}, 8,
       {u8("8||0,1|0|0|0|0|-|3")},
       "WARNUNG: Artikelimport XML, Hauptlieferant '10000' existiert nicht, Eintrag nicht möglich"},
      {"variant 0 is never created", "300002", {{u8("BuyPrice"), u8("1")}}, 0, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadPosition(c.position);
    const qsizetype before = problemLines().size();
    // Set to 0 for each case, so a 7 or 8 afterwards can only come from the position's
    // ArticleVariantID.
    std::int32_t variantId = 0;
    EXPECT_TRUE(UpdateVariant(u8(c.articleNo), variantId));
    EXPECT_EQ(variantId, c.variantAfter);
    EXPECT_EQ(variants(u8(c.articleNo)), c.rows);
    // A supplier that is left out is reported as a warning only; the call above still has to
    // return true.
    EXPECT_EQ(problemLines().mid(before), c.warning ? QStringList{u8("log: ") + u8(c.warning)} : QStringList());
  }
}

// The weight of 9 is valid, yet it must not be saved either: the row keeps 0,35 and its old price,
// so a bad price leaves no half-written variant.
TEST_F(ArticleVariantTest, PurchasePriceThatIsNoNumberStopsTheUpdate) {
  loadPosition({{u8("BuyPrice"), u8("teuer")}, {u8("Weight"), u8("9")}});
  std::int32_t variantId = 0;
  EXPECT_FALSE(UpdateVariant(u8("100001"), variantId));
  ASSERT_EQ(problemLines().size(), 1);
  EXPECT_TRUE(problemLines().at(0).startsWith(u8("log: FEHLER: Artikelimport (UpdateVariant) 13/"))) << problemLines().at(0).toStdString();
  EXPECT_EQ(variants(u8("100001")), QStringList{u8("0|4012345000016|0,35|2,1|2,1|2,05|120|70000|1")});
}

}  // namespace
}  // namespace zamo::test
