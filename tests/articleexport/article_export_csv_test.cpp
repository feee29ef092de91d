#include "articleexport/article_export_csv.h"

#include <gtest/gtest.h>

#include "article_export_fixture.h"
#include "support/fixtures.h"

namespace zamo {
namespace {

class ArticleExportCsvTest : public test::ArticleExportTest {
 protected:
  // The query of a data configuration file, as the run builds it for CSV.
  QString query(const QStringList& lines) {
    bool group = false;
    std::int16_t mode = 0;
    return BuildArticleExportSql(QStringLiteral("CSV"), dataConfig(QStringLiteral("daten.cfg"), lines), group, mode);
  }
  bool write(const QString& select, const QString& delimiter = QStringLiteral(";"), const QString& qualifier = QString()) {
    return withMarks([&](ExportMarks& marks) {
      return ArtExportCSV(select, file, false, delimiter, qualifier, true, QString(), marks);
    });
  }
  QStringList lines() const { return test::readLines(file); }

  const QString file = exportPath(QStringLiteral("artikel.csv"));
};

// Numbers of the double, currency and decimal types get the NumberFormat (German comma), NULL
// stays empty, other types are written as text; the header has the column names before "$".
TEST_F(ArticleExportCsvTest, ValuesByColumnType) {
  const QString select = query({"KHKArtikelVarianten.Gewicht", "KHKPreislistenArtikel.Einzelpreis AS Preis",
                                "KHKArtikelVarianten.LagerbestandVerfuegbar AS Frei",
                                "KHKArtikel.Stuecklistentyp AS Typ", "KHKArtikelVarianten.Hauptlieferant AS Lieferant",
                                "WHERE KHKArtikel.Artikelnummer IN ('100001','100008') AND "
                                "(KHKPreislisten.ID IS NULL OR KHKPreislisten.ID=1)"});
  cfg.ProductExport.NumberFormat = QStringLiteral("0.000");
  EXPECT_TRUE(write(select, QStringLiteral("TAB"), QStringLiteral("'")));
  EXPECT_EQ(lines(), (QStringList{"'Gewicht'\t'Preis'\t'Frei'\t'Typ'\t'Lieferant'",
                                  "'0,350'\t'8,400'\t'115,000'\t'0'\t'70000'", "'0,350'\t'7,900'\t'115,000'\t'0'\t'70000'",
                                  "'0,950'\t'27,500'\t'0,000'\t'2'\t''", "'0,950'\t'25,900'\t'0,000'\t'2'\t''"}));
  EXPECT_EQ(logs(), QStringList{QStringLiteral("Artikel-Export (CSV): Datei '") + file +
                                QStringLiteral("',4 Artikeldatensätze wurden exportiert")});
}

// A value holding the delimiter or a quote keeps its row and column: it is quoted, its quotes
// doubled (the demo tea set's name holds quotes).
TEST_F(ArticleExportCsvTest, ValuesStayInTheirRowAndColumn) {
  gArticleExportQuery.FreeSelect = true;
  EXPECT_TRUE(write(QStringLiteral("SELECT Bezeichnung1, 'a;b' AS Zwei, Bezeichnung2 FROM KHKArtikel "
                                   "WHERE Artikelnummer='100008'")));
  EXPECT_EQ(lines(), (QStringList{"Bezeichnung1;Zwei;Bezeichnung2", "\"Tee-Set \"\"Ostfriesland\"\"\";\"a;b\";Kanne & Sieb"}));
  EXPECT_EQ(logs(), QStringList{QStringLiteral("Daten-Export (CSV): Datei '") + file +
                                QStringLiteral("',1 Artikeldatensätze wurden exportiert")});
}

// An article without a price in the joined price lists has a NULL Einzelpreis: the file shows no
// price, not a price of 0,00 that a shop would sell at.
TEST_F(ArticleExportCsvTest, NullPriceIsEmptyNotZero) {
  erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1) VALUES (1, 'OHNE-PREIS', 'Neu')"));
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) VALUES (1, 'OHNE-PREIS', 0)"));
  EXPECT_TRUE(write(query({"KHKArtikel.Artikelnummer", "KHKPreislistenArtikel.Einzelpreis AS Preis",
                           "WHERE KHKArtikel.Artikelnummer IN ('OHNE-PREIS','100006') AND "
                           "(KHKPreislisten.ID IS NULL OR KHKPreislisten.ID=1)"})));
  EXPECT_EQ(lines(), (QStringList{"Artikelnummer;Preis", "100006;4,50", "OHNE-PREIS;"}));
}

// A delimiter of several characters ("tab" in small letters is no tab character) ends every line,
// the header's too, also after an empty last value.
TEST_F(ArticleExportCsvTest, DelimiterOfSeveralCharactersEndsEveryLine) {
  gArticleExportQuery.FreeSelect = true;
  EXPECT_TRUE(write(QStringLiteral("SELECT Artikelnummer, Bezeichnung2 FROM KHKArtikel "
                                   "WHERE Artikelnummer IN ('100006','100008') ORDER BY Artikelnummer"),
                    QStringLiteral("tab")));
  EXPECT_EQ(lines(), (QStringList{"ArtikelnummertabBezeichnung2tab", "100006tabtab", "100008tabKanne & Siebtab"}));
}

// The stock markers give a trade part list the stock of its components; the purchase price names
// the price of their kind. Other articles keep their own figures. The demo's set FIG-SET holds 10
// screws, 10 nuts and a shirt: min(100/10, 20/10, 12) = 2 in stock, min(80/10, 15/10, 10) = 1.5
// available; its last purchase price is 10 x 0.10 + 10 x 0.05 = 1.50, not its own 9.99.
TEST_F(ArticleExportCsvTest, StockMarkersAndPurchasePrices) {
  const QString select = query({"KHKArtikel.Artikelnummer", "KHKArtikelVarianten.Lagerbestand AS Bestand$Lagerbestand",
                                "KHKArtikelVarianten.LagerbestandVerfuegbar AS Frei$LagerbestandVerfuegbar",
                                "KHKArtikelVarianten.LetzterEK AS EK$LetzterEK",
                                "WHERE KHKArtikel.Artikelnummer IN ('FIG-SCHRAUBE','FIG-SET')"});
  EXPECT_TRUE(write(select));
  EXPECT_EQ(lines(), (QStringList{"Artikelnummer;Bestand;Frei;EK", "FIG-SCHRAUBE;100,00;80,00;0,10",
                                  "FIG-SET;2,00;1,50;1,50"}));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A figure that cannot be had ends the file with the writer's error line instead of showing a
// made-up figure: the purchase price of a trade part list that contains itself, and an export
// function called without its variant.
TEST_F(ArticleExportCsvTest, FiguresThatFailEndTheFile) {
  addPartListsHoldingEachOther();
  const struct {
    const char* label;
    QStringList lines;
    const char* reason;
  } cases[] = {
      {"purchase price of a cycle",
       {"KHKArtikelVarianten.LetzterEK AS EK$LetzterEK", "WHERE KHKArtikel.Artikelnummer='ZYK-A'"},
       "Stückliste enthält sich selbst"},
      {"export function without arguments",
       {"('x.$Function Lagerbestand(' + KHKArtikel.Artikelnummer + ')') AS Bestand",
        "WHERE KHKArtikel.Artikelnummer='100001'"},
       "Index außerhalb des gültigen Bereichs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const qsizetype before = logs().size();
    EXPECT_FALSE(write(query(c.lines)));
    const QStringList failures = logs().mid(before);
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("FEHLER: Artikel-Export (CSV): Datei '") + file + QStringLiteral("',")))
        << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QString::fromUtf8(c.reason))) << failures[0].toStdString();
  }
}

// The UPDATE line is filled for each written line, with the record's values: an article number
// with a quote stays one text literal. The UPDATEs run once the file is complete: one that fails
// undoes the UPDATEs of its transaction with it, and the file keeps every line.
TEST_F(ArticleExportCsvTest, UpdatePerRecord) {
  erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1) VALUES (1, 'O''Neil', 'x')"));
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) VALUES (1, 'O''Neil', 0)"));
  EXPECT_TRUE(write(query({"KHKArtikel.Bezeichnung1",
                           "UPDATE KHKArtikel SET Matchcode='exportiert' WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer'",
                           "WHERE KHKArtikel.Artikelnummer IN ('O''Neil','100002')"})));
  db::Recordset marked = erp.company().openRecordset(
      QStringLiteral("SELECT Artikelnummer FROM KHKArtikel WHERE Matchcode='exportiert' ORDER BY Artikelnummer"));
  QStringList articles;
  for (; !marked.isEOF(); marked.moveNext()) articles << marked.value(0).toText();
  EXPECT_EQ(articles, (QStringList{"100002", "O'Neil"}));
  EXPECT_TRUE(journal().contains(QStringLiteral("trace: Update-Befehl wird ausgeführt: UPDATE KHKArtikel SET "
                                                "Matchcode='exportiert' WHERE Mandant=1 AND Artikelnummer='O''Neil'")));

  // A number goes in as SQL writes it, whatever its text form.
  gArticleExportQuery = ArticleExportQuery();
  gArticleExportQuery.FreeSelect = true;
  gArticleExportQuery.UpdateStatement = QStringLiteral(
      "UPDATE KHKArtikelVarianten SET Gewicht=$AuspraegungID WHERE Artikelnummer='$Artikelnummer'");
  EXPECT_TRUE(write(QStringLiteral("SELECT '100002' AS Artikelnummer, CAST(2.5 AS float) AS AuspraegungID")));
  EXPECT_EQ(lines(), (QStringList{"Artikelnummer;AuspraegungID", "100002;2,50"}));
  EXPECT_EQ(erp.company().openRecordset(QStringLiteral("SELECT Gewicht FROM KHKArtikelVarianten WHERE "
                                                       "Artikelnummer='100002'")).value(0).toDouble(), 2.5);

  // Variant 3 divides by zero: NULL, which the column refuses.
  gArticleExportQuery = ArticleExportQuery();
  gArticleExportQuery.FreeSelect = true;
  gArticleExportQuery.UpdateStatement = QStringLiteral(
      "UPDATE KHKArtikelVarianten SET Dispoformel=6/($AuspraegungID-3) WHERE Mandant=$1 AND "
      "Artikelnummer='$Artikelnummer' AND AuspraegungID=$AuspraegungID");
  EXPECT_FALSE(write(QStringLiteral("SELECT Artikelnummer, AuspraegungID FROM KHKArtikelVarianten WHERE "
                                    "Artikelnummer='100010' ORDER BY AuspraegungID")));
  EXPECT_EQ(lines(), (QStringList{"Artikelnummer;AuspraegungID", "100010;1", "100010;2", "100010;3"}));
  db::Recordset rs = erp.company().openRecordset(
      QStringLiteral("SELECT Dispoformel FROM KHKArtikelVarianten WHERE Artikelnummer='100010' ORDER BY AuspraegungID"));
  QStringList formulas;
  for (; !rs.isEOF(); rs.moveNext()) formulas << rs.value(0).toText();
  EXPECT_EQ(formulas, (QStringList{"1", "1", "1"}));
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("FEHLER: Artikel-Export: "))) << errorLines()[0].toStdString();
}

// A query without records writes no header, logs its line and fails; the new file stays empty.
TEST_F(ArticleExportCsvTest, NoRecords) {
  EXPECT_FALSE(write(query({"KHKArtikel.Bezeichnung1", "WHERE KHKArtikel.Artikelnummer='fehlt'"})));
  EXPECT_EQ(test::readBytes(file), QByteArray());
  EXPECT_EQ(logs(), QStringList{QStringLiteral("Artikel-Export (CSV): Datei '") + file +
                                QStringLiteral("', keine Datensätze für Export gefunden")});
}

// The replace patterns reach the header names, the text values and an unrecognised call, but
// neither numbers nor the figure of a call. The pattern file is read once per file: a change
// between two exports shows in the second.
TEST_F(ArticleExportCsvTest, ReplacePatternsPerFile) {
  const QString patterns = path(QStringLiteral("muster.ini"));
  test::writeBytes(patterns, "Steingut=Keramik\r\nName=Titel\r\n10=zehn\r\n1,5=x\r\n");
  gArticleExportQuery.FreeSelect = true;
  const QString select = QStringLiteral(
      "SELECT Bezeichnung1 AS Name, 'A.$Function.Lagerbestand(FIG-SCHRAUBE,0)' AS Bestand, "
      "'A.$Function.lagerbestand(Steingut,0)' AS Falsch, CAST(1.5 AS float) AS Steingut "
      "FROM KHKArtikel WHERE Artikelnummer='100001'");
  const auto writeWithPatterns = [&] {
    return withMarks([&](ExportMarks& marks) {
      return ArtExportCSV(select, file, false, QStringLiteral(";"), QString(), true, patterns, marks);
    });
  };
  EXPECT_TRUE(writeWithPatterns());
  EXPECT_EQ(lines(), (QStringList{"Titel;Bestand;Falsch;Keramik",
                                  "Kaffeebecher Keramik;100;A.$Function.lagerbestand(Keramik,0);1,50"}));

  test::writeBytes(patterns, "Kaffee=Tee\r\n");
  EXPECT_TRUE(writeWithPatterns());
  EXPECT_EQ(lines(), (QStringList{"Name;Bestand;Falsch;Steingut",
                                  "Teebecher Steingut;100;A.$Function.lagerbestand(Steingut,0);1,50"}));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo
