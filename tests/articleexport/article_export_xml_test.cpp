#include "articleexport/article_export_xml.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTimer>

#include "article_xml_fixture.h"
#include "articleexport/article_export.h"
#include "transfer/export_file_lists.h"

namespace zamo {
namespace {

using ArticleXmlWriterTest = test::ArticleXmlTest;

// The demo's article XML profile through the run: the catalogue in part files of five records
// through the shop's stylesheet, each compared whole; the earlier single file and part files of
// the name are gone, and the pictures found are listed once each for the upload.
TEST_F(ArticleXmlWriterTest, DemoCatalogueInTwoPartFilesThroughTheShopStylesheet) {
  profile(1, demoConfig(QStringLiteral("artikel-xml.cfg")), exportPath(QStringLiteral("artikel.xml")),
          QStringLiteral("XML"));
  cfg.ProductExport.XMLEncoding[1] = QStringLiteral("UTF-8");
  cfg.ProductExport.XSLFile[1] = demoConfig(QStringLiteral("artikel-shop.xsl"));
  cfg.ProductExport.XMLSplitFile[1] = 5;
  cfg.NoUploadFilecheck[1] = 3;
  for (const char* earlier : {"artikel.xml", "artikel_Split003.xml"}) {
    test::writeBytes(exportPath(QString::fromLatin1(earlier)), "alt");
  }

  EXPECT_TRUE(ArtExport(false));
  const QStringList parts{"artikel_Split001.xml", "artikel_Split002.xml"};
  EXPECT_EQ(exportedFiles(), parts);
  for (const QString& part : parts) {
    EXPECT_EQ(xml(part), QString::fromUtf8(test::readBytes(test::fixturePath(QStringLiteral("articleexport/") + part))))
        << part.toStdString();
  }
  EXPECT_EQ(gsArtExportFiles[1], exportPath(QStringLiteral("artikel.xml")));
  const QStringList lines = logs();
  EXPECT_EQ(lines.mid(1, 4), (QStringList{summary(QStringLiteral("Split-Datei"), parts[0], 5, 5),
                                          renamed(QStringLiteral("artikel.xml"), parts[0]),
                                          summary(QStringLiteral("Datei"), parts[1], 4, 7),
                                          renamed(QStringLiteral("artikel.xml"), parts[1])}));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
  // Each product's picture lookup ran once, though the T-shirt has three records.
  QStringList listed = gaUploadFiles.row(1);
  listed.removeAll(QString());
  EXPECT_EQ(listed, (QStringList{"100001.jpg", "100001_2.jpg", "100005.jpg", "100008.jpg", "100010.jpg",
                                 "var-100010-1.jpg", "var-100010-2.jpg"}));
}

// A stylesheet that does not parse: its error lines, the two diagnostic copies in the log folder
// and the writer's own error line; the file of the run before stays as it was, and no temporary
// file is left.
TEST_F(ArticleXmlWriterTest, FailingStylesheetKeepsTheLastGoodFile) {
  const QString config = dataConfig(QStringLiteral("k.cfg"), {"KHKArtikel.Artikelnummer",
                                                              "WHERE KHKArtikel.Artikelnummer='100001'"});
  profile(1, config, exportPath(QStringLiteral("katalog.xml")), QStringLiteral("XML"));
  cfg.ProductExport.XMLEncoding[1] = QStringLiteral("UTF-8");
  EXPECT_TRUE(ArtExport(false));
  const QByteArray good = test::readBytes(exportPath(QStringLiteral("katalog.xml")));
  EXPECT_EQ(QString::fromUtf8(good),
            document(QStringLiteral("<Product><DATA_Artikelnummer>100001</DATA_Artikelnummer><NODE_Variant/></Product>")));

  const QString xsl = path(QStringLiteral("kaputt.xsl"));
  test::writeBytes(xsl, "<xsl:stylesheet");
  cfg.ProductExport.XSLFile[1] = xsl;
  cfg.XMLLogDir = path(QStringLiteral("logs"));
  QDir().mkpath(cfg.XMLLogDir);
  const qsizetype before = logs().size();
  EXPECT_TRUE(ArtExport(false));

  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("katalog.xml"))), good);
  EXPECT_EQ(exportedFiles(), QStringList{"katalog.xml"});
  EXPECT_EQ(logs().mid(before).filter(QStringLiteral("FEHLER:")),
            (QStringList{QStringLiteral("FEHLER: XSL-Datei fehlerhaft, Datei: ") + xsl,
                         QStringLiteral("FEHLER: XSL-Transformation fehlgeschlagen, Datei: ") +
                             exportPath(QStringLiteral("katalog.xml")),
                         QStringLiteral("FEHLER: Artikel-Export (XML): Datei '") + exportPath(QStringLiteral("katalog.xml")) +
                             QStringLiteral("',Temp-Datei '") + exportPath(QStringLiteral("_tmp_katalog.xml")) +
                             QStringLiteral("' wurde nicht geschrieben (XSL-Transformation fehlgeschlagen)")}));
  EXPECT_EQ(QDir(cfg.XMLLogDir).entryList(QDir::Files),
            (QStringList{"katalog_AfterXSL_Error.xml", "katalog_BeforeXSL_Error.xml"}));
}

// The output of the run before stays until its successor has its name. While part k of the new
// set is written, the earlier parts from k on and the earlier file under the target's own name
// are there as they were; once the last part has its name, the earlier part that the new set does
// not reach and that file go, each with its line. A profile that fails on its way (here the
// archive copy of its first part) removes none of them.
TEST_F(ArticleXmlWriterTest, EarlierPartFilesStayUntilTheNewSetHasItsNames) {
  const QString config = dataConfig(QStringLiteral("k.cfg"), {"KHKArtikel.Artikelnummer",
                                                              "WHERE KHKArtikel.Artikelnummer IN "
                                                              "('100001','100002','100003','100005','100006')"});
  const QStringList earlier{"artikel_Split001.xml", "artikel_Split002.xml", "artikel_Split003.xml",
                            "artikel_Split004.xml", "artikel.xml"};
  // Each earlier file as it is now: "o" the earlier file, "n" a new one, "-" none.
  const auto state = [&] {
    QString s;
    for (const QString& name : earlier) {
      const QByteArray bytes = test::readBytes(exportPath(name));
      s += !QFileInfo::exists(exportPath(name)) ? u'-' : bytes == "alt " + name.toUtf8() ? u'o' : u'n';
    }
    return s;
  };
  const struct {
    const char* what;
    QString archiveFile;
    QString after;
    QStringList removals;
  } cases[] = {
      {"the new set of three parts", QString(), QStringLiteral("nnn--"),
       {QStringLiteral("Alte Split-Datei entfernt: '") + exportPath(QStringLiteral("artikel_Split004.xml")) + u'\'',
        QStringLiteral("Alte Exportdatei ohne Split entfernt: '") + exportPath(QStringLiteral("artikel.xml")) + u'\''}},
      {"a profile that fails after its first part", path(QStringLiteral("fehlt/archiv.xml")), QStringLiteral("noooo"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetExportFileLists();
    QDir(exportPath(QString())).removeRecursively();
    QDir().mkpath(exportPath(QString()));
    for (const QString& name : earlier) test::writeBytes(exportPath(name), "alt " + name.toUtf8());
    profile(1, config, exportPath(QStringLiteral("artikel.xml")), QStringLiteral("XML"));
    cfg.ProductExport.XMLEncoding[1] = QStringLiteral("UTF-8");
    cfg.ProductExport.XMLSplitFile[1] = 2;
    cfg.ProductExport.ArchiveFile[1] = c.archiveFile;
    const qsizetype before = logs().size();
    // The writer lets events run once per record: each time, what the folder holds.
    QStringList looks;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (looks.isEmpty() || looks.last() != state()) looks << state();
    });
    watch.start();

    ArtExport(false);
    watch.stop();
    EXPECT_EQ(state(), c.after);
    EXPECT_EQ(logs().mid(before).filter(QStringLiteral(" entfernt: ")), c.removals);
    if (c.removals.isEmpty()) continue;
    // The run lets events run once more after the profile.
    EXPECT_EQ(looks, (QStringList{"ooooo", "noooo", "nnooo", "nnn--"}));
    EXPECT_EQ(exportedFiles(), (QStringList{"artikel_Split001.xml", "artikel_Split002.xml", "artikel_Split003.xml"}));
  }
}

// A split size with a file name that holds no ".xml" (letter case counting) has no part-file
// names: the records go whole into one file under the profile's own name, listed like any other.
TEST_F(ArticleXmlWriterTest, SplitSizeWithoutXmlInTheNameWritesOneFile) {
  for (const QString& name : {QStringLiteral("katalog.dat"), QStringLiteral("Katalog.Xml")}) {
    SCOPED_TRACE(name.toStdString());
    QDir(exportPath(QString())).removeRecursively();
    QDir().mkpath(exportPath(QString()));
    resetExportFileLists();
    profile(1, dataConfig(QStringLiteral("k.cfg"), {"KHKArtikel.Artikelnummer",
                                                    "WHERE KHKArtikel.Artikelnummer IN "
                                                    "('100001','100002','100003','100005','100006')"}),
            exportPath(name), QStringLiteral("XML"));
    cfg.ProductExport.XMLEncoding[1] = QStringLiteral("UTF-8");
    cfg.ProductExport.XMLSplitFile[1] = 2;
    const qsizetype before = logs().size();

    EXPECT_TRUE(ArtExport(false));
    EXPECT_EQ(exportedFiles(), QStringList{name});
    EXPECT_EQ(xml(name).count(QStringLiteral("<Product>")), 5);
    EXPECT_EQ(logs().mid(before).filter(QStringLiteral("Artikel-Export (XML)")),
              QStringList{summary(QStringLiteral("Datei"), name, 5, 5)});
    EXPECT_EQ(articleExportFilesOf(1), QStringList{exportPath(name)});
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
  }
}

// A free SELECT: one Product per record with every column in column order. Numbers (also a number
// column named like a picture column) by NumberFormat; a picture column by its files; "$Function"
// (exact case) evaluated with the record's arguments; text through the replace patterns, as CDATA
// for single-byte text columns only. The UPDATE runs once per record with its values in place.
TEST_F(ArticleXmlWriterTest, FreeSelectWritesEveryColumnByItsRule) {
  const QString patterns = path(QStringLiteral("muster.ini"));
  test::writeBytes(patterns, "Steingut=Stoneware\r\n");
  gArticleExportQuery.UpdateStatement =
      QStringLiteral("UPDATE KHKArtikel SET Bezeichnung2='exportiert' WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer'");
  const QString select = freeSelect(QStringLiteral(
      "SELECT a.Artikelnummer, a.Matchcode AS Bezeichnung, v.LetzterEK AS Preis, v.Gewicht AS DATASHEETS, "
      "'$DataDir1' || a.Artikelnummer || '*.jpg' AS Images, a.Stuecklistentyp, "
      "'KHKArtikel.$Function.LetzterEK(' || a.Artikelnummer || ',0)' AS EK, 'x.$function.LetzterEK(1,0)' AS Klein "
      "FROM KHKArtikel a JOIN KHKArtikelVarianten v ON v.Mandant=a.Mandant AND v.Artikelnummer=a.Artikelnummer "
      "WHERE a.Mandant=1 AND a.Artikelnummer IN ('100001','100008') ORDER BY a.Artikelnummer"));
  test::ArticleXmlTest::Options options;
  options.cdata = true;
  options.patternFile = patterns;

  EXPECT_TRUE(write(select, QStringLiteral("daten.xml"), options));
  EXPECT_EQ(xml(QStringLiteral("daten.xml")),
            document(QStringLiteral(
                "<Product><DATA_Artikelnummer><![CDATA[100001]]></DATA_Artikelnummer>"
                "<DATA_Bezeichnung><![CDATA[Kaffeebecher Stoneware]]></DATA_Bezeichnung><DATA_Preis>2,10</DATA_Preis>"
                "<DATA_DATASHEETS>0,35</DATA_DATASHEETS><DATA_Images>100001.jpg,100001_2.jpg</DATA_Images>"
                "<DATA_Stuecklistentyp>0</DATA_Stuecklistentyp><DATA_EK>2,10</DATA_EK>"
                "<DATA_Klein><![CDATA[x.$function.LetzterEK(1,0)]]></DATA_Klein></Product>"
                "<Product><DATA_Artikelnummer><![CDATA[100008]]></DATA_Artikelnummer>"
                "<DATA_Bezeichnung><![CDATA[Tee-Set \"Ostfriesland\"]]></DATA_Bezeichnung><DATA_Preis>12,20</DATA_Preis>"
                "<DATA_DATASHEETS>0,95</DATA_DATASHEETS><DATA_Images>100008.jpg</DATA_Images>"
                "<DATA_Stuecklistentyp>2</DATA_Stuecklistentyp><DATA_EK>12,20</DATA_EK>"
                "<DATA_Klein><![CDATA[x.$function.LetzterEK(1,0)]]></DATA_Klein></Product>")));
  EXPECT_EQ(logs(), (QStringList{summary(QStringLiteral("Datei"), QStringLiteral("daten.xml"), 2, 2,
                                         QStringLiteral("Daten-Export (XML): ")),
                                 renamed(QStringLiteral("daten.xml"), QStringLiteral("daten.xml"))}));
  EXPECT_EQ(erp.company()
                .openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKArtikel WHERE Bezeichnung2='exportiert'"))
                .value(0)
                .toInt32(),
            2);
}

// A money column that is NULL (no price in the joined list) gives an empty element, not 0,00.
TEST_F(ArticleXmlWriterTest, NullPriceIsEmptyNotZero) {
  const QString select = freeSelect(QStringLiteral(
      "SELECT a.Artikelnummer, p.Einzelpreis FROM KHKArtikel a LEFT JOIN KHKPreislistenArtikel p "
      "ON p.Mandant=a.Mandant AND p.Artikelnummer=a.Artikelnummer AND p.ListeID=1 AND p.AbMenge=0 "
      "WHERE a.Mandant=1 AND a.Artikelnummer IN ('100006','FIG-SCHRAUBE') ORDER BY a.Artikelnummer"));
  EXPECT_TRUE(write(select, QStringLiteral("preise.xml")));
  EXPECT_EQ(xml(QStringLiteral("preise.xml")),
            document(QStringLiteral("<Product><DATA_Artikelnummer>100006</DATA_Artikelnummer>"
                                    "<DATA_Einzelpreis>4,50</DATA_Einzelpreis></Product>"
                                    "<Product><DATA_Artikelnummer>FIG-SCHRAUBE</DATA_Artikelnummer>"
                                    "<DATA_Einzelpreis/></Product>")));
}

// Part files by record count: the part-file check writes each full part ("Split-Datei"), the end
// of the records the last one ("Datei"), the grand total running on; ".XML" names its parts the
// same way. The archive copy of a single file drops "$&$", that of a part gets its number.
TEST_F(ArticleXmlWriterTest, PartFilesAndArchiveCopies) {
  const struct {
    const char* what;
    int records;
    std::int32_t split;
    const char* target;
    QStringList files;
    QList<int> productsPerFile;
    QStringList lines;  // summary and archive lines: kind|file|records|total, or "archive|file|copy"
  } cases[] = {
      {"one file", 3, 0, "Artikel.xml", {"Artikel.xml"}, {3},
       {"Datei|Artikel.xml|3|3", "archive|Datei|Artikel.xml|Artikel_20260203.xml"}},
      {"five records in parts of two", 5, 2, "Artikel.xml",
       {"Artikel_Split001.xml", "Artikel_Split002.xml", "Artikel_Split003.xml"}, {2, 2, 1},
       {"Split-Datei|Artikel_Split001.xml|2|2", "archive|Split-Datei|Artikel_Split001.xml|Artikel_20260203$&$_Split001.xml",
        "Split-Datei|Artikel_Split002.xml|2|4", "archive|Split-Datei|Artikel_Split002.xml|Artikel_20260203$&$_Split002.xml",
        "Datei|Artikel_Split003.xml|1|5", "archive|Datei|Artikel_Split003.xml|Artikel_20260203$&$_Split003.xml"}},
      {"four records in parts of two, upper-case extension", 4, 2, "Artikel.XML",
       {"Artikel_Split001.XML", "Artikel_Split002.XML"}, {2, 2},
       {"Split-Datei|Artikel_Split001.XML|2|2", "archive|Split-Datei|Artikel_Split001.XML|Artikel_20260203$&$_Split001.XML",
        "Split-Datei|Artikel_Split002.XML|2|4", "archive|Split-Datei|Artikel_Split002.XML|Artikel_20260203$&$_Split002.XML"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(exportPath(QString())).removeRecursively();
    QDir().mkpath(exportPath(QStringLiteral("archiv")));
    const qsizetype before = logs().size();
    const QString target = QString::fromLatin1(c.target);
    test::ArticleXmlTest::Options options;
    options.split = c.split;
    options.archiveFile = exportPath(QStringLiteral("archiv/Artikel_$date$$&$") + target.right(4));
    const QString select = freeSelect(QStringLiteral("SELECT Artikelnummer FROM KHKArtikel WHERE Mandant=1 "
                                                     "ORDER BY Artikelnummer LIMIT %1").arg(c.records));

    EXPECT_TRUE(write(select, target, options));
    QStringList files = exportedFiles();
    files.removeAll(QStringLiteral("archiv"));
    EXPECT_EQ(files, c.files);
    for (qsizetype i = 0; i < files.size() && i < c.productsPerFile.size(); ++i) {
      EXPECT_EQ(xml(files[i]).count(QStringLiteral("<Product>")), c.productsPerFile[i]) << files[i].toStdString();
    }
    QStringList expected;
    for (const QString& line : c.lines) {
      const QStringList f = line.split(u'|');
      if (f[0] == QLatin1String("archive")) {
        expected << QStringLiteral("Dateiarchivierung - ") + f[1] + u' ' + exportPath(f[2]) +
                        QStringLiteral(" wird archiviert nach ") + exportPath(QStringLiteral("archiv/") + f[3]);
        EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("archiv/") + f[3])), test::readBytes(exportPath(f[2])));
      } else {
        expected << summary(f[0], f[1], f[2].toInt(), f[3].toInt(), QStringLiteral("Daten-Export (XML): "));
      }
    }
    EXPECT_EQ(logs().mid(before).filter(QRegularExpression(QStringLiteral("^(Daten-Export|Dateiarchivierung)"))), expected);
  }
}

// What ends a call early. Without records: its line (no error), and no earlier file of the name,
// nor an earlier part file of it, is left to pass for this run's; each removal has a line of its
// own. A column that makes no element name, and a negative split size:
// the writer's error line, and the earlier file stays. Neither leaves a temporary file.
TEST_F(ArticleXmlWriterTest, NoRecordsAndFailures) {
  const QString file = exportPath(QStringLiteral("alt.xml"));
  const struct {
    const char* what;
    QString select;
    std::int32_t split;
    QString line;
    bool earlierFileStays;
  } cases[] = {
      {"no records", QStringLiteral("SELECT Artikelnummer FROM KHKArtikel WHERE Artikelnummer='fehlt'"), 0,
       QStringLiteral("Artikel-Export (XML): Datei '") + file + QStringLiteral("', keine Datensätze für Export gefunden"),
       false},
      {"no element name", QStringLiteral("SELECT Artikelnummer AS \"1 a\" FROM KHKArtikel"), 0,
       QStringLiteral("FEHLER: Daten-Export (XML): Datei '") + file + QStringLiteral("',"), true},
      {"negative split size", QStringLiteral("SELECT Artikelnummer FROM KHKArtikel"), -1,
       QStringLiteral("FEHLER: Daten-Export (XML): Datei '") + file +
           QStringLiteral("',XMLSplitFile ist negativ (-1): kein XML-Dokument"),
       true},
  };
  const QString part = exportPath(QStringLiteral("alt_Split002.xml"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::writeBytes(file, "alt");
    test::writeBytes(part, "alt");
    const qsizetype before = logs().size();
    test::ArticleXmlTest::Options options;
    options.split = c.split;
    EXPECT_FALSE(write(freeSelect(c.select), QStringLiteral("alt.xml"), options));
    const QStringList lines = logs().mid(before);
    ASSERT_EQ(lines.size(), c.earlierFileStays ? 1 : 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(c.line)) << lines[0].toStdString();
    if (!c.earlierFileStays) {
      EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("Exportdatei eines früheren Laufs entfernt: '") + file + u'\'',
                                           QStringLiteral("Alte Split-Datei entfernt: '") + part + u'\''}));
    }
    EXPECT_EQ(exportedFiles(), c.earlierFileStays ? (QStringList{"alt.xml", "alt_Split002.xml"}) : QStringList());
  }
}

}  // namespace
}  // namespace zamo
