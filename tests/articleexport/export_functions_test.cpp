#include "articleexport/export_functions.h"

#include <gtest/gtest.h>

#include <tuple>

#include "erp/lookup_support.h"
#include "figure_fixture.h"
#include "platform/values/error.h"
#include "platform/officeline/ol_database.h"
#include "platform/xml/document.h"

namespace zamo {
namespace {

enum class Where { Csv, XmlArgument, XmlRecord };

const char* whereName(Where where) {
  switch (where) {
    case Where::Csv: return "CSV";
    case Where::XmlArgument: return "XML argument mode";
    default: return "XML record mode";
  }
}

// The demo's figures through the export functions. The replace pattern file turns "FIG-" into
// "Artikel-", so a value that is no call shows that it went through the patterns. In record mode
// the record names the nut (FIG-MUTTER, variant 0).
class ExportFunctionTest : public test::FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    test::writeBytes(patternFile(), "FIG-=Artikel-\r\n");
    article(QStringLiteral("MINUS"), 0, true, -3);
    article(QStringLiteral("KOMMA"), 0, true, 12.6);
    cfg.ProductExport.NumberFormat = QStringLiteral("0.00");
    // The screw is in the top category of shop 2, the nut in that of shop 3.
    for (const auto& [shop, id, name, articleNo] : {std::tuple{2, 70, "FIG-Oben", "FIG-SCHRAUBE"},
                                                    std::tuple{3, 80, "Drei", "FIG-MUTTER"}}) {
      erp.execute(QStringLiteral("INSERT INTO BrmVelmoCategories (Mandant, ShopID, CategoriesID, ParentID, "
                                 "CategoriesNameIntern) VALUES (1, ?, ?, -1, 'OBEN')"),
                  {Variant(shop), Variant(id)});
      erp.execute(QStringLiteral("INSERT INTO BrmVelmoCategoriesDescription (Mandant, ShopID, CategoriesID, "
                                 "LanguageCode, CategoriesName) VALUES (1, ?, ?, 'D', ?)"),
                  {Variant(shop), Variant(id), Variant(name)});
      erp.execute(QStringLiteral("INSERT INTO BrmVelmoCategoriesArtikel (Mandant, ShopID, Artikelnummer, "
                                 "ShopCategories, Sort) VALUES (1, ?, ?, ?, 0)"),
                  {Variant(shop), Variant(articleNo), Variant(QString::number(id))});
    }
  }

  QString patternFile() const { return path(QStringLiteral("muster.ini")); }

  // The value as the place writes it: the CSV text, or the XML element's text, its child nodes
  // shown as "<name>text</name>".
  QString evaluate(Where where, const QString& value) {
    if (where == Where::Csv) return EvalExportFunctionCSV(value, patternFile());
    db::Recordset record = mandantDatabase().openRecordset(
        QStringLiteral("SELECT 'FIG-MUTTER' AS _ArtID, 0 AS _VarID, 'FIG-SCHRAUBE' AS Artikelnummer"));
    xml::Document document;
    xml::Element element = document.createElement(QStringLiteral("DATA_Wert"));
    EvalExportFunctionXML(document, element, value,
                          where == Where::XmlRecord ? ExportFunctionMode::Record : ExportFunctionMode::Argument, record,
                          true, patternFile());
    QString shown;
    for (const xml::Node& child : element.childNodes()) {
      shown += child.isElement() ? child.xml() : child.value();
    }
    return shown;
  }
};

struct FunctionCase {
  Where where;
  const char* value;
  const char* expected;
};

TEST_F(ExportFunctionTest, CallsInEveryMode) {
  const Where csv = Where::Csv, arg = Where::XmlArgument, rec = Where::XmlRecord;
  const FunctionCase cases[] = {
      // Stock functions: arguments, defaults, filters and the number formats of each place.
      {csv, "KHKArtikel.$Function.Lagerbestand(FIG-SCHRAUBE,0)", "100"},
      {arg, "KHKArtikel.$Function.Lagerbestand(FIG-SCHRAUBE,0)", "100,00"},
      {rec, "KHKArtikel.$Function.Lagerbestand(x,0)", "20,00"},
      {csv, "$Function:Lagerbestand(FIG-SCHRAUBE,0,HL)", "85"},
      {csv, "A.$Function.Lagerbestand(FIG-SCHRAUBE,0,HL,x)", "100"},
      {csv, "A.$Function.LagerbestandVerfuegbar(FIG-MUTTER,0)", "15"},
      {rec, "A.$Function.LagerbestandVerfuegbar(x,0,HL)", "30,00"},
      {csv, "A.$Function.Dispobestand(FIG-SCHRAUBE,0)", "65"},
      {csv, "A.$Function.Dispobestand(FIG-SCHRAUBE,0,7)", "95"},
      {csv, "A.$Function.Dispobestand(FIG-SCHRAUBE,0,3660,HL)", "70"},
      {csv, "A.$Function.Dispobestand(FIG-SCHRAUBE,0,7,HL,x)", "95"},
      {arg, "A.$Function.DispobestandVK(FIG-SCHRAUBE,0)", "45,00"},
      {csv, "A.$Function.Lagerbestand(MINUS,0)", "-3"},
      {csv, "A.$Function.Lagerbestand0(MINUS,0)", "0"},
      {arg, "A.$Function.Lagerbestand0(MINUS,0)", "0,00"},
      {csv, "A.$Function.Lagerbestand(KOMMA,0)", "13"},
      {arg, "A.$Function.Lagerbestand(KOMMA,0)", "12,60"},
      {csv, "A.$Function.Lagerbestand(FIG-SCHEIBE,0)", "999999"},
      // Replenishment and purchase prices with NumberFormat; the bare names in record mode only.
      {csv, "A.$Function.Wiederbeschaffungszeit(FIG-BAUSATZ,0)", "12,00"},
      {arg, "A.$Function.Mindestbestellmenge(FIG-SCHRAUBE,0)", "100,00"},
      {rec, "A.$Function.Wiederbeschaffungszeit", "12,00"},
      {rec, "A.$Function.Mindestbestellmenge", "50,00"},
      {csv, "A.$Function.HauptlieferantEK(FIG-SCHRAUBE,0,x)", "0,12"},
      {arg, "A.$Function.LetzterEK(FIG-SET,0)", "1,50"},
      // Category nodes in XML, their values through the profile's patterns; the record mode's
      // argument text is the shop id.
      {arg, "A.$Function.Categories(FIG-SCHRAUBE,2)",
       "<NODE_Category><DATA_CategoriesID>70</DATA_CategoriesID><DATA_ParentID>-1</DATA_ParentID>"
       "<DATA_CategoriesMatchcode>OBEN</DATA_CategoriesMatchcode><DATA_CategoriesName>Artikel-Oben</DATA_CategoriesName>"
       "<DATA_SortOrder>0</DATA_SortOrder><DATA_ProductsSorting/><DATA_Status>1</DATA_Status><DATA_Options/>"
       "<DATA_Template/><DATA_CategoriesNameFullPath>/</DATA_CategoriesNameFullPath></NODE_Category>"},
      {rec, "A.$Function.CategoriesDescriptions(3)",
       "<NODE_CategoryDescription><DATA_CategoriesID>80</DATA_CategoriesID><DATA_LanguageCode><![CDATA[D]]>"
       "</DATA_LanguageCode><DATA_CategoriesName><![CDATA[Drei]]></DATA_CategoriesName><DATA_CategoriesTitle/>"
       "<DATA_CategoriesDescription/><DATA_CategoriesMetaTitle/><DATA_CategoriesMetaDescription/>"
       "<DATA_CategoriesMetaKeywords/></NODE_CategoryDescription>"},
      // No call: the whole value through the replace patterns.
      {csv, "FIG-SCHRAUBE", "Artikel-SCHRAUBE"},
      {csv, "A.$function.Lagerbestand(FIG-SCHRAUBE,0)", "A.$function.Lagerbestand(Artikel-SCHRAUBE,0)"},
      {arg, "A.$Function.lagerbestand(FIG-SCHRAUBE,0)", "A.$Function.lagerbestand(Artikel-SCHRAUBE,0)"},
      {csv, "A.$Function.Categories(FIG-SCHRAUBE,2)", "A.$Function.Categories(Artikel-SCHRAUBE,2)"},
      {csv, "A.$Function.Wiederbeschaffungszeit", "A.$Function.Wiederbeschaffungszeit"},
      {arg, "A.$Function.Mindestbestellmenge", "A.$Function.Mindestbestellmenge"},
      {rec, "A.$Function.Wiederbeschaffungszeit(FIG-SCHRAUBE,0)", "A.$Function.Wiederbeschaffungszeit(Artikel-SCHRAUBE,0)"},
      {rec, "A.$Function.LetzterEK(FIG-SCHRAUBE,0)", "A.$Function.LetzterEK(Artikel-SCHRAUBE,0)"},
      // The call text is taken behind the first ".$", even when another one follows.
      {csv, "A.$B.$Function.Lagerbestand(FIG-SCHRAUBE,0)", "A.$B.$Function.Lagerbestand(Artikel-SCHRAUBE,0)"},
  };
  for (const FunctionCase& c : cases) {
    EXPECT_EQ(evaluate(c.where, QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
        << whereName(c.where) << ": " << c.value;
  }
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// The XML writer splits at StockFunctionSeperator, the CSV writer always at ",".
TEST_F(ExportFunctionTest, ArgumentSeparatorOfTheXmlWriter) {
  cfg.StockFunctionSeperator = QStringLiteral(";");
  EXPECT_EQ(evaluate(Where::XmlArgument, QStringLiteral("A.$Function.Lagerbestand(FIG-SCHRAUBE;0;HL)")),
            QStringLiteral("85,00"));
  EXPECT_EQ(evaluate(Where::Csv, QStringLiteral("A.$Function.Lagerbestand(FIG-SCHRAUBE,0,HL)")), QStringLiteral("85"));
  EXPECT_THROW(evaluate(Where::Csv, QStringLiteral("A.$Function.Lagerbestand(FIG-SCHRAUBE;0)")), Error);
}

// Calls that cannot be evaluated raise to the writer, which ends its file.
TEST_F(ExportFunctionTest, FaultyCallsRaise) {
  const struct {
    Where where;
    const char* value;
    int number;
  } cases[] = {
      {Where::Csv, "A.$Function.Lagerbestand(FIG-SCHRAUBE)", 9},
      {Where::XmlArgument, "A.$Function.Categories(2)", 9},
      {Where::XmlRecord, "A.$Function.Lagerbestand(x)", 9},
      {Where::Csv, "A.$Function.LetzterEK(FIG-SCHRAUBE,abc)", 13},
      {Where::XmlRecord, "A.$Function.Lagerbestand(x,abc)", 13},
      {Where::Csv, "A.$Function.Dispobestand(FIG-SCHRAUBE,0,99999)", 6},
      {Where::XmlArgument, "A.$Function.Lagerbestand(", 5},
  };
  for (const auto& c : cases) {
    try {
      evaluate(c.where, QString::fromUtf8(c.value));
      ADD_FAILURE() << whereName(c.where) << ": " << c.value << " raised nothing";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), c.number) << whereName(c.where) << ": " << c.value;
    }
  }
}

// Only the CSV writer traces the dispo figure of "DispobestandVK(", once and before clamping.
TEST_F(ExportFunctionTest, DispoTraceLineOfTheCsvWriter) {
  erp.execute(QStringLiteral("INSERT INTO KHKDispoArtikel (Mandant, ID, Artikelnummer, AuspraegungID, Menge, "
                             "Liefertermin, Type) VALUES (1, 1, 'MINUS', 0, -2, '2026-02-04 00:00:00', 0)"));
  EXPECT_EQ(evaluate(Where::Csv, QStringLiteral("A.$Function.DispobestandVK0(MINUS,0)")), QStringLiteral("0"));
  EXPECT_EQ(evaluate(Where::XmlArgument, QStringLiteral("A.$Function.DispobestandVK0(MINUS,0)")), QStringLiteral("0,00"));
  EXPECT_EQ(traces().filter(QStringLiteral("Dispobestand: ")), QStringList{QStringLiteral("Dispobestand: -5")});
}

}  // namespace
}  // namespace zamo
