// Orders whose positions name articles the ERP does not know yet: with ProductImportXML the sales
// document import creates them from the template article and books the positions on them.
#include <gtest/gtest.h>

#include "orderimport/sales_document_import.h"
#include "sales_import_fixture.h"

namespace zamo::test {
namespace {

// Runs whole orders through the import and compares the resulting ERP tables and log lines. The
// settings are made in the constructor, which runs anew for each test and before its body, so a
// test can still change them before it imports.
class ArticleCreate : public SalesImportTest {
 protected:
  ArticleCreate() {
    cfg.ProductImportXML = true;
    cfg.ProductGroupImportXML = true;
    cfg.ProductImportXMLTemplateArtNo = QStringLiteral("999999");
  }

  void SetUp() override {
    SalesImportTest::SetUp();
    addShopOrderIdField();
  }

  // Loads one order with a fixed date and customer and imports it at once. The return value is
  // that of the import, so a test can expect failure as well as success.
  bool importOrder(const QString& transactionId, const QList<Elements>& positions) {
    loadSalesOrder(transactionId, {{u8("OrderDate"), u8("12.02.2026")}, {u8("DebNo"), u8("10000")}}, positions);
    QString account = QStringLiteral("10000");
    return CreateVKBelegFromOrder(account, false, false, false);
  }

  // The positions of the stored documents as "document|article|variant|quantity|price".
  QStringList bookedPositions() {
    // Sorting by document and then by position keeps the order of the rows fixed, which the list
    // comparisons rely on.
    return queryRows(QStringLiteral("SELECT b.Belegnummer, p.Artikelnummer, p.AuspraegungID, p.Menge, p.Einzelpreis FROM "
                                    "KHKVKBelegePositionen p JOIN KHKVKBelege b ON b.BelID = p.BelID ORDER BY b.BelID, "
                                    "p.Position"));
  }

  static QString u8(const char* text) { return QString::fromUtf8(text); }
};

// The first order has to create the article with all its dependent records; the second, for the
// same article, must leave the article table unchanged.
TEST_F(ArticleCreate, UnknownArticleIsCreatedAndTheNextOrderFindsIt) {
  const Elements teaMug = {{u8("LineNo"), u8("1")},
                           {u8("ArticleNo"), u8("TB-100")},
                           {u8("ArticleText1"), u8("Teebecher Steingut")},
                           {u8("ArticleText4"), u8("Becher für Tee, 350 ml.")},
                           {u8("ArtGroup"), u8("TEE")},
                           {u8("ArtGroupMain"), u8("HAUSHALT")},
                           {u8("ArtGroupDescription"), u8("Teezubehör")},
                           {u8("Quantity"), u8("2")},
                           {u8("Pricelist"), u8("VK1")},
                           {u8("Price"), u8("9.90")},
                           {u8("Supplier"), u8("70000")},
                           {u8("BuyPrice"), u8("4.20")},
                           {u8("SupplierArticleNo"), u8("PW-TB-100")},
                           {u8("Weight"), u8("0.4")},
                           {u8("EANNumber"), u8("4012345000900")}};
  ASSERT_TRUE(importOrder(u8("9001"), {teaMug}));
  EXPECT_EQ(errorLines(), QStringList());
  EXPECT_TRUE(logLines().contains(u8("Artikelimport XML, Artikel wurde neu angelegt: TB-100")));

  // The first three values come from the position. EMPTY, 8400 and -1 have no element in the
  // order.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Bezeichnung1, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, "
                                     "SachkontoVK, Aktiv FROM KHKArtikel WHERE Artikelnummer = 'TB-100'")),
            QStringList{u8("Teebecher Steingut|HAUSHALT|TEE|EMPTY|8400|-1")});
  // The group is not just referred to by the article but has a record of its own, named by
  // ArtGroupDescription.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Gruppenebene, Bezeichnung FROM KHKArtikelgruppen WHERE Artikelgruppe = 'TEE'")),
            QStringList{u8("1|Teezubehör")});
  // BuyPrice is stored twice, here as KalkulatorischerEK and below as the supplier's price. The
  // rows show numbers with a decimal comma and without trailing zeros, so 4.20 reads 4,2.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT AuspraegungID, EANNummer, Gewicht, KalkulatorischerEK FROM "
                                     "KHKArtikelVarianten WHERE Artikelnummer = 'TB-100'")),
            QStringList{u8("0|4012345000900|0,4|4,2")});
  // The price list named VK1 in the order is stored by its number 1.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT ListeID, Einzelpreis FROM KHKPreislistenArtikel WHERE Artikelnummer = 'TB-100'")),
            QStringList{u8("1|9,9")});
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Lieferant, Einzelpreis, Bestellnummer, Einkaufsmengeneinheit FROM "
                                     "KHKArtikelLieferant WHERE Artikelnummer = 'TB-100'")),
            QStringList{u8("70000|4,2|PW-TB-100|Stk")});
  // ArticleText4 becomes the long text under the language D, while ArticleText1 is the article's
  // Bezeichnung1 above.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Sprache, Langtext FROM KHKArtikelBezeichnung WHERE Artikelnummer = 'TB-100'")),
            QStringList{u8("D|Becher für Tee, 350 ml.")});
  EXPECT_EQ(bookedPositions(), QStringList{u8("10001|TB-100|0|2|9,9")});

  // The next order finds the article and creates nothing.
  const int articles = rows(QStringLiteral("KHKArtikel"));
  // The log still holds the creation line of the first order, so the check below must look just at
  // the lines added from here on.
  const qsizetype logged = logLines().size();
  Elements again = teaMug;
  // The second order differs in its quantity only, which makes its booked position distinguishable
  // from the first one.
  for (auto& [name, value] : again) {
    if (name == QLatin1String("Quantity")) value = u8("1");
  }
  ASSERT_TRUE(importOrder(u8("9002"), {again}));
  EXPECT_EQ(rows(QStringLiteral("KHKArtikel")), articles);
  EXPECT_EQ(logLines().mid(logged).filter(u8("neu angelegt")), QStringList());
  EXPECT_EQ(bookedPositions(), (QStringList{u8("10001|TB-100|0|2|9,9"), u8("10002|TB-100|0|1|9,9")}));
  EXPECT_EQ(errorLines(), QStringList());
}

// Without a template number no article can be created, and the order must fail as a whole: no
// document and no article may be left behind.
TEST_F(ArticleCreate, ArticleThatCannotBeCreatedFailsTheOrder) {
  cfg.ProductImportXMLTemplateArtNo.clear();
  EXPECT_FALSE(importOrder(u8("9003"), {{{u8("ArticleNo"), u8("777777")}, {u8("ArticleText1"), u8("Neu")}}}));
  const QStringList errors = errorLines();
  // Two lines are expected, one with the cause and one with the number of the article that failed.
  // The full list is printed if either is absent.
  EXPECT_TRUE(errors.contains(u8("log: FEHLER: Artikelimport XML, Vorlage-Artikelnummer nicht definiert, Artikelanlage nicht "
                                 "möglich")))
      << errors.join(u'\n').toStdString();
  EXPECT_TRUE(errors.contains(u8("log: FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen: 777777")))
      << errors.join(u'\n').toStdString();
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
  // The condition is part of the table text, so this counts the rows of this one article.
  EXPECT_EQ(rows(QStringLiteral("KHKArtikel WHERE Artikelnummer = '777777'")), 0);
}

// The order says 4711, but the article is stored as 004711. The number has to be formatted before
// the lookup as well as before the creation, or the second order would not find the article.
TEST_F(ArticleCreate, FormattedNumberIsCreatedAndFoundAgain) {
  cfg.ProductNoFormat = true;
  const Elements position = {{u8("ArticleNo"), u8("4711")}, {u8("ArticleText1"), u8("Duftkerze")}, {u8("Price"), u8("3")},
                             {u8("Quantity"), u8("1")}};
  ASSERT_TRUE(importOrder(u8("9004"), {position}));
  ASSERT_TRUE(importOrder(u8("9005"), {position}));
  // The demo's mask has six places.
  EXPECT_EQ(bookedPositions(), (QStringList{u8("10001|004711|0|1|3"), u8("10002|004711|0|1|3")}));
  // The filter runs over the log of both orders, so a single line proves that the article was
  // created once.
  EXPECT_EQ(logLines().filter(u8("neu angelegt")), QStringList{u8("Artikelimport XML, Artikel wurde neu angelegt: 004711")});
  EXPECT_EQ(errorLines(), QStringList());
}

}  // namespace
}  // namespace zamo::test
