// Purchase orders whose positions name articles the ERP does not know yet: with ProductImportXML
// the purchase import creates them from the template article (an order number ending in "***"
// gets the next free number) and orders them; an article that cannot be created stops the
// positions.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/officeline/test_hooks.h"
#include "purchase_import_fixture.h"

namespace zamo::test {
namespace {

class PurchaseArticleCreateTest : public PurchaseImportTest {
 protected:
  PurchaseArticleCreateTest() {
    cfg.ProductImportXML = true;
    cfg.ProductImportXMLTemplateArtNo = QStringLiteral("999999");
  }

  // The positions of the stored purchase documents as "status|article|quantity|price".
  QStringList orderedPositions() {
    return queryRows(QStringLiteral("SELECT b.Belegstatus, p.Artikelnummer, p.Menge, p.Einzelpreis FROM "
                                    "KHKEKBelegePositionen p JOIN KHKEKBelege b ON b.BelID = p.BelID ORDER BY b.BelID, "
                                    "p.Position"));
  }
};

TEST_F(PurchaseArticleCreateTest, UnknownArticlesAreCreatedAndOrdered) {
  // The highest article number beginning with "1" is 100010.
  ASSERT_EQ(valueOf(QStringLiteral("SELECT MAX(Artikelnummer) FROM KHKArtikel WHERE Artikelnummer LIKE '1%'")),
            QStringLiteral("100010"));
  loadPurchaseOrder(QStringLiteral("E-950"), {{QStringLiteral("OrderDate"), QStringLiteral("10.02.2026")}},
                    {{{QStringLiteral("ArticleNo"), QStringLiteral("TB-200")},
                      {QStringLiteral("ArticleText1"), QStringLiteral("Teebecher groß")},
                      {QStringLiteral("Quantity"), QStringLiteral("12")},
                      {QStringLiteral("Price"), QStringLiteral("3.80")},
                      {QStringLiteral("Supplier"), QStringLiteral("70000")},
                      {QStringLiteral("SupplierArticleNo"), QStringLiteral("PW-TB-200")},
                      {QStringLiteral("BuyPrice"), QStringLiteral("3.80")}},
                     {{QStringLiteral("ArticleNo"), QStringLiteral("1***")},
                      {QStringLiteral("ArticleText1"), QStringLiteral("Untersetzer Kork")},
                      {QStringLiteral("Quantity"), QStringLiteral("5")},
                      {QStringLiteral("Price"), QStringLiteral("0.90")}}});
  ASSERT_TRUE(importPurchase());
  EXPECT_EQ(errorLines(), QStringList());
  EXPECT_EQ(logLines().filter(QStringLiteral("Artikelimport XML")),
            (QStringList{QStringLiteral("Artikelimport XML, Artikel wurde neu angelegt: TB-200"),
                         QStringLiteral("Artikelimport XML, Artikel wurde neu angelegt: 100011")}));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelnummer, Bezeichnung1, Aktiv FROM KHKArtikel WHERE Artikelnummer IN "
                                     "('TB-200', '100011') ORDER BY Artikelnummer")),
            (QStringList{QStringLiteral("100011|Untersetzer Kork|-1"), QStringLiteral("TB-200|Teebecher groß|-1")}));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Lieferant, Bestellnummer FROM KHKArtikelLieferant WHERE Artikelnummer = "
                                     "'TB-200'")),
            QStringList{QStringLiteral("70000|PW-TB-200")});
  // The positions carry the new numbers, the "***" one its generated number.
  EXPECT_EQ(orderedPositions(), (QStringList{QStringLiteral("0|TB-200|12|3,8"), QStringLiteral("0|100011|5|0,9")}));
}

// Creation failing stops the positions in either mode: the positions after it are never read,
// and with ParkOnError the document is parked with the positions before it.
TEST_F(PurchaseArticleCreateTest, AnArticleThatCannotBeCreatedStopsThePositions) {
  const struct {
    bool park;
    const char* articleNo;
    const char* text;  // ArticleText1
    QStringList lines;
    QStringList stored;
  } cases[] = {
      {false,
       "NEU-1",
       "",
       {"FEHLER: Artikelimport XML,Artikelnummer oder Artikeltext1 fehlt , Artikelanlage nicht möglich",
        "FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen: NEU-1"},
       {}},
      // No article begins with "Z": there is no number to go on from.
      {true,
       "Z***",
       "Zange",
       {"FEHLER: Artikelimport XML, neue Artikelnummer nicht ermittelbar , Artikelanlage nicht möglich: Z***",
        "FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen: Z***",
        "WARNUNG: Beleg-Positionen konnten nicht korrekt angefügt werden, Beleg wird geparkt"},
       {"1|100001|2|2,1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.articleNo);
    cfg.ParkOnError = c.park;
    ol::resetTestHooks();
    const int articles = valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKArtikel")).toInt();
    Elements failing{{QStringLiteral("ArticleNo"), QString::fromUtf8(c.articleNo)}, {QStringLiteral("Quantity"), QStringLiteral("1")}};
    if (*c.text) failing << std::pair{QStringLiteral("ArticleText1"), QString::fromUtf8(c.text)};
    loadPurchaseOrder(QStringLiteral("E-960"), {},
                      {{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("Quantity"), QStringLiteral("2")}},
                       failing,
                       {{QStringLiteral("ArticleNo"), QStringLiteral("100002")}, {QStringLiteral("Quantity"), QStringLiteral("3")}}});
    const qsizetype before = logLines().size();
    EXPECT_EQ(importPurchase(), c.park);
    const QStringList problems = logLines().mid(before).filter(QRegularExpression(QStringLiteral("^(FEHLER|WARNUNG):")));
    EXPECT_EQ(problems, c.lines);
    // The position after the failing one is never read.
    EXPECT_FALSE(ol::callJournal().contains(QStringLiteral("bSetArtikel(100002,0)")));
    EXPECT_EQ(orderedPositions(), c.stored);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKArtikel")).toInt(), articles);
  }
}

}  // namespace
}  // namespace zamo::test
