/*
 * Checks how an order position gets its article: the search by number and other keys, the checks
 * on the article found, and the creation of a missing one from a template or by the product
 * configurator. The first test calls the search alone; the others go through prepare, which loads
 * the order position, runs PreparePositionArticle on a new document and keeps the results in
 * members. Settings, database rows, injected faults and the fake configurator have to be in place
 * before that call. Log and trace lines are part of the expected result, because they tell why an
 * article was replaced or refused.
 */
#include <gtest/gtest.h>

#include "articleimport/product_configurator.h"
#include "orderimport/position_article.h"
#include "platform/officeline/document_positions.h"
#include "platform/values/error.h"
#include "positions_test.h"
#include "support/outside_modules.h"

namespace zamo::test {
namespace {

class PositionArticleTest : public PositionsTest {
 protected:
  // Loads a one-position order of the elements and prepares a new position of a new document for
  // its ArticleNo (with the variant id given); the results land in the members.
  bool prepare(const Elements& elements, std::int32_t variant = 0) {
    loadPosition(elements);
    document = newDocument();
    position = newPosition(*document);
    // Goes in as the order gives it and comes back as the article really used: 100003 turns into
    // its replacement 100001, and 1000*** into a new number.
    articleNo = gsXMLPosData(QStringLiteral("ArticleNo"), true, false);
    variantId = variant;
    appended = false;
    errorText.clear();
    return PreparePositionArticle(*document, position, articleNo, variantId, appended, errorText);
  }

  // Each call of prepare sets all of these members afresh, so a test can call it repeatedly and
  // reads the result of the last call. The journal and the ERP data carry on from call to call.
  std::unique_ptr<ol::Document> document;
  std::shared_ptr<ol::DocumentPosition> position;
  QString articleNo;
  std::int32_t variantId = 0;
  bool appended = false;
  QString errorText;
};

const char* const kFoundPrefix = "Artikelnummer '";

// The option is a sum of bits: 1 allows the EAN, 2 the manufacturer number, 4 the supplier number
// and 8 the product number, so 9 is EAN plus product number and 15 all four. An article number the
// ERP knows comes first: 100001 stays, although the EAN beside it belongs to 100010.
TEST_F(PositionArticleTest, SearchFollowsProductSearchOption) {
  struct Case {
    const char* name;
    int option;
    // With the format on, the number is trimmed and filled up before the search, so " 42 " becomes
    // 000042. The log line of a hit then names the padded number as the order's.
    bool format;
    Elements position;
    // An EAN or product number brings its own variant, as in 100010|2, while a supplier number
    // keeps the order's. With variant 3 the manufacturer number is passed over, and the supplier
    // number then gives 100002|3.
    const char* expected;  // article|variant
    const char* original;  // the order's number in the log line of a hit; nullptr: no line
  } cases[] = {
      {"own number", 15, false, {{u8("ArticleNo"), u8("100001")}, {u8("EANNumber"), u8("4012345000115")}}, "100001|0", nullptr},
      {"own number with variant", 15, false, {{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("2")}},
       "100010|2", nullptr},
      {"no keys allowed", 0, false, {{u8("ArticleNo"), u8("999000")}, {u8("EANNumber"), u8("4012345000016")}},
       "999000|0", nullptr},
      {"EAN of a variant", 1, false, {{u8("ArticleNo"), u8("999000")}, {u8("EANNumber"), u8("4012345000115")}},
       "100010|2", "999000"},
      {"manufacturer number", 2, false, {{u8("ArticleNo"), u8("999000")}, {u8("ManufactorArticleNo"), u8("KN-300-W")}},
       "100001|0", "999000"},
      {"manufacturer number needs variant 0, supplier number keeps the variant",
       15,
       false,
       {{u8("ArticleNo"), u8("999000")},
        {u8("ArticleVariantID"), u8("3")},
        {u8("ManufactorArticleNo"), u8("KN-300-W")},
        {u8("SupplierArticleNo"), u8("PW-TEE-250")},
        {u8("Supplier"), u8("70000")}},
       "100002|3",
       "999000"},
      {"supplier number needs the supplier", 4, false,
       {{u8("ArticleNo"), u8("999000")}, {u8("SupplierArticleNo"), u8("PW-KB300-W")}}, "999000|0", nullptr},
      {"supplier number", 4, false,
       {{u8("ArticleNo"), u8("999000")}, {u8("SupplierArticleNo"), u8("PW-KB300-W")}, {u8("Supplier"), u8("70000")}},
       "100001|0", "999000"},
      {"product number replaces an EAN hit", 9, false,
       {{u8("ArticleNo"), u8("999000")}, {u8("EANNumber"), u8("4012345000016")}, {u8("VariantProductNumber"), u8("TS-M")}},
       "100010|2", "999000"},
      {"product number in its own element", 8, false, {{u8("ArticleNo"), u8("999000")}, {u8("USER_Produktnummer"), u8("TS-M")}},
       "100010|2", "999000"},
      // The element not given must not match variants with an empty product number (100002).
      {"unknown product number", 8, false, {{u8("ArticleNo"), u8("999000")}, {u8("USER_Produktnummer"), u8("XX-1")}},
       "999000|0", nullptr},
      {"unknown product number keeps an EAN hit", 9, false,
       {{u8("ArticleNo"), u8("999000")}, {u8("EANNumber"), u8("4012345000016")}, {u8("VariantProductNumber"), u8("XX-1")}},
       "100001|0", "999000"},
      {"padded to the article number mask", 15, true, {{u8("ArticleNo"), u8(" 42 ")}}, "000042|0", nullptr},
      {"padded number found by EAN", 15, true, {{u8("ArticleNo"), u8("42")}, {u8("EANNumber"), u8("4012345000023")}},
       "100002|0", "000042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cfg.ProductSearchOption = static_cast<std::int16_t>(c.option);
    cfg.ProductNoFormat = c.format;
    loadPosition(c.position);
    // The log runs on over all cases, so only the lines written after this point belong to the
    // current one.
    const qsizetype logged = logLines().size();
    // Left empty on purpose: the search reads the order's number from the loaded position itself,
    // and only the variant is handed in.
    QString articleNo;
    std::int32_t variantId = gsXMLPosData(QStringLiteral("ArticleVariantID"), true, false).toInt();
    FindPositionArticle(articleNo, variantId);
    EXPECT_EQ(articleNo + u'|' + QString::number(variantId), u8(c.expected));
    const QStringList lines = logLines().mid(logged);
    if (c.original) {
      EXPECT_EQ(lines, QStringList{u8(kFoundPrefix) + articleNo +
                                   u8("' über EAN-Nummer/Hersteller-Nr/Lieferanten-Nr/Produktnummer gefunden (Orginal-Angabe "
                                      "in XML-Datei war: '") +
                                   u8(c.original) + u8("')")});
    } else {
      // No line does not mean that the article exists: 999000 comes back unchanged and unlogged
      // when no key leads to an article.
      EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
    }
  }
}

TEST_F(PositionArticleTest, PreparationChecksTheArticle) {
  struct Case {
    const char* name;
    const char* articleNo;
    // The replaced article is asked for with variant 5, so the 0 in its result can only come from
    // the replacement.
    std::int32_t variant;
    bool ok;
    const char* result;     // article|variant|kind on success, the error text on failure
    // The error text and the written line are worded differently, so both are compared in full. An
    // article that is not sold and has no replacement is reported in the trace, the other refusals
    // in the log.
    const char* line;       // the line written, "log: " or "trace: " in front
  } cases[] = {
      {"usable", "100010", 2, true, "100010|2|1", nullptr},
      {"not in the ERP", "555555", 5, false, "Belegpositionen, Artikelnummer nicht vorhanden oder nicht Aktiv: 555555",
       "log: FEHLER: Belegpositionen, Artikelnummer ist nicht vorhanden oder nicht Aktiv: 555555"},
      {"inactive", "100020", 5, false, "Belegpositionen, Artikelnummer nicht vorhanden oder nicht Aktiv: 100020",
       "log: FEHLER: Belegpositionen, Artikelnummer ist nicht vorhanden oder nicht Aktiv: 100020"},
      {"not sold, no replacement", "100040", 5, false,
       "Belegpositionen, kein Verkaufsartikel und Ersatzartikelnummer nicht definiert: 100040",
       "trace: FEHLER: Belegpositionen, Artikelnummer ist kein Verkaufsartikel (mehr) und hat keine Ersatzartikelnummer "
       "definiert: 100040"},
      // The replacement comes with variant 0, whatever variant the order named.
      {"replaced", "100003", 5, true, "100001|0|1",
       "log: WARNUNG: Belegpositionen (Artikel-Nr:100003), verwende Ersatz-Artikelnummer: 100001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The journal is used instead of the log because it holds trace lines too, which the case of
    // the unsold article needs.
    const qsizetype before = journal().size();
    EXPECT_EQ(prepare({{u8("ArticleNo"), u8(c.articleNo)}}, c.variant), c.ok);
    if (c.ok) {
      EXPECT_EQ(QStringLiteral("%1|%2|%3").arg(position->article().articleNumber).arg(variantId).arg(position->fields().kind),
                u8(c.result));
      // The caller's number has to follow a replacement, or the steps after this one would go on
      // with the old article.
      EXPECT_EQ(articleNo, position->article().articleNumber);
    } else {
      EXPECT_EQ(errorText, u8(c.result));
    }
    // Keeps only lines whose text starts with a word in capitals and a colon, such as FEHLER: or
    // WARNUNG:, so that ordinary log and trace lines do not disturb the comparison.
    const QStringList lines = journal().mid(before).filter(QRegularExpression(QStringLiteral("^(log|trace): [A-Z]+:")));
    EXPECT_EQ(lines, c.line ? QStringList{u8(c.line)} : QStringList());
  }
}

TEST_F(PositionArticleTest, ArticleTheErpRefusesIsLoggedWithItsReasons) {
  // Article 100001 passes the checks on its own, so the refusal here comes from setting it on the
  // position. The fault must be armed before prepare runs.
  ol::injectFault(ol::FaultPoint::SetPositionArticle, ol::Fault::refusing({u8("Artikel gesperrt")}));
  EXPECT_FALSE(prepare({{u8("ArticleNo"), u8("100001")}}));
  EXPECT_EQ(errorText, u8("Artikel nicht erfassbar, evtl. Artikelnummer nicht vorhanden oder inaktiv: 100001"));
  // The ERP's own reason comes first, then the import's line with the article number.
  EXPECT_EQ(errorLines(),
            (QStringList{u8("log: FEHLER: Artikel gesperrt"),
                         u8("log: FEHLER: Belegpositionen Artikel setzen, evtl. Artikelnummer nicht vorhanden oder "
                            "inaktiv: 100001")}));
}

// A base-list chain that runs in a circle leaves the position without a list price: that must
// not pass unnoticed.
TEST_F(PositionArticleTest, PriceListCycleIsAnErrorLine) {
  // A price of the article's own would end the search at once. Without one the search follows the
  // base lists, and making list 2 the base of list 1 closes the circle.
  erp.execute(QStringLiteral("DELETE FROM KHKPreislistenArtikel WHERE Artikelnummer = 'TASSE-1'"));
  erp.execute(QStringLiteral("UPDATE KHKPreislisten SET Basisliste = 2 WHERE ID = 1"));
  // The circle does not fail the preparation: the position is still usable, and the error line is
  // the only sign of the missing price.
  EXPECT_TRUE(prepare({{u8("ArticleNo"), u8("TASSE-1")}})) << errorText.toStdString();
  // ASSERT_EQ stops the test here, so at(0) below is not reached with an empty list.
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines().at(0).startsWith(QStringLiteral("log: FEHLER: "))) << errorLines().at(0).toStdString();
}

// The pieces that create, update or configure articles are asked only where the order needs them.
class ArticleCreationTest : public PositionArticleTest {
 protected:
  void addArticle(const QString& number) {
    erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1, Basismengeneinheit) VALUES "
                               "(1, ?, 'Neu', 'Stk')"),
                {Variant(number)});
    erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) VALUES (1, ?, 0)"),
                {Variant(number)});
  }
};

TEST_F(ArticleCreationTest, MissingArticleIsCreatedWithItsNewNumber) {
  // Creating and updating are both switched on, to show that an article just created is not
  // updated as well. Creation also needs the template article.
  cfg.ProductImportXML = true;
  cfg.UpdateProductData = true;
  cfg.ProductImportXMLTemplateArtNo = QStringLiteral("999999");
  // The series 1000.. ends with 100060 among the demo's and the fixture's articles.
  EXPECT_TRUE(prepare({{u8("ArticleNo"), u8("1000***")}, {u8("ArticleText1"), u8("Neu")}})) << errorText.toStdString();
  // The stars stand for the running part of the number: the highest in the series is 100060, so
  // the new article gets 100061, and the caller's variable is changed along with the position.
  EXPECT_EQ(articleNo, QStringLiteral("100061"));
  EXPECT_EQ(position->article().articleNumber, QStringLiteral("100061"));
  EXPECT_TRUE(logLines().contains(u8("Artikelimport XML, Artikel wurde neu angelegt: 100061")));
  // A new article is not updated; an existing one is.
  EXPECT_TRUE(logLines().filter(u8("Artikelstammdaten wurden aktualisiert")).isEmpty());
  EXPECT_TRUE(prepare({{u8("ArticleNo"), u8("100001")}, {u8("ArticleText2"), u8("geändert")}}));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Bezeichnung2 FROM KHKArtikel WHERE Artikelnummer = '100001'")), u8("geändert"));
  // The log covers both calls, so this single line also confirms that the new article was not
  // updated.
  EXPECT_EQ(logLines().filter(u8("Artikelstammdaten wurden aktualisiert")),
            QStringList{u8("Artikelupdate XML, Artikelstammdaten wurden aktualisiert: 100001")});
}

// The configurator module (the fake of the tests) configures the missing article of a PKExecute
// position; its function, chosen by the position, decides what it does.
TEST_F(ArticleCreationTest, ConfiguratorBuildsAMissingArticle) {
  // The Default section names what to run when the position does not say. The Parameters section
  // maps an order element to a module parameter: ArticleNo arrives as Artikelnummer, as the Echo
  // case shows with PK-4.
  installFakeConfigurator(u8("[Default]\r\nAnwendung=Moebel\r\nModul=Schrank\r\nBaustein=Anlegen\r\n"
                             "[Parameters]\r\nPKParXMLNodeName1=ArticleNo\r\nPKParName1=Artikelnummer\r\n"));
  struct Case {
    const char* name;
    const char* function;   // PKFunction of the position; empty: Baustein of ZAMOPK.INI
    // Each case needs a number of its own: an article created by an earlier case would be found,
    // and the configurator would not be asked.
    const char* articleNo;  // not in the ERP before
    bool ok;
    bool appendsItself;
    const char* moduleLine;  // the line after "PK: Anwendung:..."
  } cases[] = {
      {"appended by the configurator", "Anfuegen", "PK-1", true, true, "PK: Artikel PK-1 konfiguriert"},
      {"appended by the import", "", "PK-2", true, false, "PK: Artikel PK-2 konfiguriert"},
      {"refused", "Ablehnen", "PK-3", false, false, "FEHLER: PK: Konfiguration abgelehnt: PK-3"},
      {"answers success without an article", "Echo", "PK-4", false, false,
       "PK: Mandant=1 Beleg=1 Position=1 Anwendung=Moebel Modul=Schrank Modus=0 Debug=0 "
       "Parameter=1:Artikelnummer:S:PK-4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString number = u8(c.articleNo);
    const qsizetype before = logLines().size();
    EXPECT_EQ(prepare({{u8("ArticleNo"), number}, {u8("PKExecute"), u8("True")}, {u8("PKFunction"), u8(c.function)}}),
              c.ok);
    // True means that the configurator has already put the position into the document, so the
    // caller must not add it again. For PK-2 the count stays 0 and adding is left to the caller.
    EXPECT_EQ(appended, c.appendsItself);
    EXPECT_EQ(PKPositionAppended(), c.appendsItself);
    EXPECT_EQ(document->positions().count(), c.appendsItself ? 1 : 0);
    const QStringList lines = logLines().mid(before);
    // The checks below read up to lines[4], so a shorter log has to end the test here.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], u8("PK: Produktkonfiguration für Artikel: '") + number + u'\'');
    EXPECT_EQ(lines[1], u8("PK: Initialisierung OK"));
    // PKFunction of the position comes before the Baustein of the INI file; with the empty one of
    // PK-2 the file's Anlegen is used.
    EXPECT_EQ(lines[3], u8("PK: Anwendung:Moebel, Modul:Schrank, Baustein:") +
                            (*c.function != 0 ? u8(c.function) : u8("Anlegen")));
    EXPECT_EQ(lines[4], u8(c.moduleLine));
    EXPECT_EQ(lines.contains(u8("PK: Artikel-Position wurde durch PK an Beleg angefügt")), c.appendsItself);
    if (!c.ok) {
      // A refusal and a success without an article end in the same text, so the module's answer
      // alone is not enough for the position to pass.
      EXPECT_EQ(errorText, u8("Artikelanlage über Produktkonfigurator, Artikelanlage fehlgeschlagen: ") + number);
      EXPECT_EQ(lines.last(), u8("FEHLER: Artikelanlage über Produktkonfigurator, Artikelanlage fehlgeschlagen: ") + number);
    }
  }
}

// Without the module file the position fails with the bridge's warning and the import's error;
// an error the module raises reaches the position import's caller.
TEST_F(ArticleCreationTest, MissingOrRaisingConfiguratorFailsThePosition) {
  // Has to run before the fake is installed, as this part needs the module to be absent. PKExecute
  // accepts 1 as well as True.
  EXPECT_FALSE(prepare({{u8("ArticleNo"), u8("PK-9")}, {u8("PKExecute"), u8("1")}}));
  EXPECT_EQ(logLines().mid(logLines().size() - 2),
            (QStringList{u8("WARNUNG: PK: ZAMO-Produktkonfigurator-Modul nicht gefunden"),
                         u8("FEHLER: Artikelanlage über Produktkonfigurator, Artikelanlage fehlgeschlagen: PK-9")}));

  // The position gives no PKFunction, so the Baustein set here decides that the module raises its
  // error.
  installFakeConfigurator(u8("[Default]\r\nBaustein=Ausnahme\r\n"));
  // A try block instead of EXPECT_THROW, because the number and the description of the error are
  // checked as well.
  try {
    prepare({{u8("ArticleNo"), u8("PK-9")}, {u8("PKExecute"), u8("1")}});
    ADD_FAILURE() << "the module's error was swallowed";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), 1001);
    EXPECT_EQ(error.description(), u8("Konfigurator-Ausnahme"));
  }
  // After an exception the flag must read false, or a caller could take the position for one
  // already in the document.
  EXPECT_FALSE(PKPositionAppended());
}

}  // namespace
}  // namespace zamo::test
