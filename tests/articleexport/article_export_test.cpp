#include "articleexport/article_export.h"

#include <gtest/gtest.h>

#include <QDir>

#include "article_export_fixture.h"
#include "foundation/run_state.h"
#include "foundation/ui_hooks.h"
#include "support/fixtures.h"

namespace zamo {
namespace {

const QString kStart = QStringLiteral("Start Artikel-Export ---------------------------------------------");
const QString kEnd = QStringLiteral("Ende Artikel-Export  ---------------------------------------------");

class ArticleExportRunTest : public test::ArticleExportTest {
 protected:
  // The "Artikel-Export OK" line of a target in the export folder.
  QString okLine(const QString& name, const QString& exportName = QStringLiteral("Artikel-Export")) const {
    return exportName + QStringLiteral(" OK: Temp-Datei '") + exportPath(QStringLiteral("_tmp_") + name) +
           QStringLiteral("' unbenannt nach '") + exportPath(name) + u'\'';
  }
  QString exported(const QString& name, int records, const QString& kind = QStringLiteral("Artikel-Export (CSV)")) const {
    return kind + QStringLiteral(": Datei '") + exportPath(QStringLiteral("_tmp_") + name) + QStringLiteral("',") +
           QString::number(records) + QStringLiteral(" Artikeldatensätze wurden exportiert");
  }
};

// The demo's catalogue by its column file and by its free SELECT, and its article group tree; each
// file compared whole, the run's lines, the export file list and the window's field.
TEST_F(ArticleExportRunTest, DemoCatalogueAndProductGroups) {
  profile(1, demoConfig(QStringLiteral("artikel.cfg")), exportPath(QStringLiteral("artikel_$date$.csv")),
          QStringLiteral("CSV"));
  cfg.ProductExport.TextSeperatorCSV[1] = QStringLiteral("\"");
  profile(2, demoConfig(QStringLiteral("warengruppen.cfg")), exportPath(QStringLiteral("warengruppen.xml")),
          QStringLiteral("XML"));
  cfg.ProductExport.XMLEncoding[2] = QStringLiteral("UTF-8");
  profile(3, demoConfig(QStringLiteral("artikel-preise.cfg")), exportPath(QStringLiteral("artikel-preise.csv")),
          QStringLiteral("csv"));
  QStringList shown;

  EXPECT_TRUE(ArtExport(false, [&shown](const QString& text) { shown << text; }));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Artikel-Export läuft ..."), QString()}));
  const QStringList files{"artikel_20260203.csv", "warengruppen.xml", "artikel-preise.csv"};
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(gsArtExportFiles[n], exportPath(files[n - 1]));
  EXPECT_EQ(test::readBytes(exportPath(files[0])), test::readBytes(test::fixturePath(QStringLiteral("articleexport/artikel.csv"))));
  EXPECT_EQ(test::readBytes(exportPath(files[1])),
            test::readBytes(test::fixturePath(QStringLiteral("articleexport/warengruppen.xml"))));
  EXPECT_EQ(test::readBytes(exportPath(files[2])),
            test::readBytes(test::fixturePath(QStringLiteral("articleexport/artikel-preise.csv"))));
  EXPECT_EQ(exportedFiles(), (QStringList{"artikel-preise.csv", "artikel_20260203.csv", "warengruppen.xml"}));
  EXPECT_EQ(logs(), (QStringList{kStart, exported(files[0], 14), okLine(files[0]),
                                 okLine(files[1], QStringLiteral("Artikelgruppen-Export")),
                                 QStringLiteral("Artikelgruppen-Export (XML): Datei '") + exportPath(files[1]) +
                                     QStringLiteral("',3 Artikelgruppendatensätze wurden exportiert"),
                                 exported(files[2], 19, QStringLiteral("Daten-Export (CSV)")), okLine(files[2]), kEnd}));
  EXPECT_EQ(journal().filter(QStringLiteral("trace: Artikelexport CSV-RecordSource: SELECT ")).size(), 2);
  EXPECT_EQ(journal().filter(QStringLiteral("trace: Artikelexport XML-RecordSource: SELECT A1.Artikelgruppe")).size(), 1);
}

// A column the ERP does not have fails the file when the query opens: one error line, and neither
// the temporary file nor an earlier file stays under the export name.
TEST_F(ArticleExportRunTest, UnknownColumnLeavesNoFile) {
  test::writeBytes(exportPath(QStringLiteral("art.csv")), "alt");
  profile(1, dataConfig(QStringLiteral("art.cfg"), {"KHKArtikel.Bezeichnung1", "KHKArtikel.Gibtsnicht"}),
          exportPath(QStringLiteral("art.csv")), QStringLiteral("CSV"));
  EXPECT_TRUE(ArtExport(false));
  ASSERT_EQ(errorLines().size(), 1) << logs().join(u'\n').toStdString();
  EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("FEHLER: Artikel-Export (CSV): Datei '") +
                                         exportPath(QStringLiteral("_tmp_art.csv")) + QStringLiteral("',")));
  EXPECT_TRUE(exportedFiles().isEmpty()) << exportedFiles().join(u' ').toStdString();
  EXPECT_EQ(gsArtExportFiles[1], QString());
}

// The export file list names only what a profile wrote whole in this run. A profile that failed
// may keep its last good file (an article XML profile whose stylesheet failed, a CSV file whose
// rename failed), but that file is not this run's and is not listed. An UPDATE that the database
// refuses fails only the marks, which run once the file has its name: that file is this run's.
TEST_F(ArticleExportRunTest, OnlyFilesWrittenWholeAreListed) {
  const QStringList oneArticle{"KHKArtikel.Artikelnummer", "WHERE KHKArtikel.Artikelnummer='100001'"};
  const QString xsl = path(QStringLiteral("kaputt.xsl"));
  test::writeBytes(xsl, "<xsl:stylesheet");
  cfg.XMLLogDir = path(QStringLiteral("logs"));
  QDir().mkpath(cfg.XMLLogDir);
  const struct {
    const char* what;
    const char* format;
    QStringList lines;
    const char* file;
    bool brokenStylesheet;
    bool listed;
  } cases[] = {
      {"CSV written", "CSV", oneArticle, "gut.csv", false, true},
      // What stands at the target cannot be replaced by a file: a folder holding the old file.
      {"CSV whose rename fails", "CSV", oneArticle, "ordner.csv", false, false},
      {"XML whose UPDATE is refused", "XML",
       oneArticle + QStringList{QStringLiteral("UPDATE KHKArtikel SET Bezeichnung2='") + QString(51, u'x') +
                                QStringLiteral("' WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer'")},
       "update.xml", false, true},
      {"XML whose stylesheet fails", "XML", oneArticle, "xsl.xml", true, false},
      {"XML written", "XML", oneArticle, "gut.xml", false, true},
  };
  QDir().mkpath(exportPath(QStringLiteral("ordner.csv")));
  test::writeBytes(exportPath(QStringLiteral("ordner.csv/alt.csv")), "alt");
  int n = 0;
  for (const auto& c : cases) {
    ++n;
    const QString file = QString::fromLatin1(c.file);
    profile(n, dataConfig(QStringLiteral("p%1.cfg").arg(n), c.lines), exportPath(file), QString::fromLatin1(c.format));
    if (c.brokenStylesheet) cfg.ProductExport.XSLFile[n] = xsl;
    if (!c.listed && !file.startsWith(QLatin1String("ordner"))) test::writeBytes(exportPath(file), "alt");
  }

  EXPECT_TRUE(ArtExport(false));
  n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const QString file = exportPath(QString::fromLatin1(c.file));
    EXPECT_EQ(gsArtExportFiles[n], c.listed ? file : QString());
    EXPECT_TRUE(gsArtExportSplitFiles[n].isEmpty());
    if (c.listed) {
      EXPECT_TRUE(test::readBytes(file).contains("100001"));
    } else if (QFileInfo(file).isDir()) {
      EXPECT_EQ(test::readBytes(file + QStringLiteral("/alt.csv")), QByteArray("alt"));
    } else {
      // The last good file stays where it was.
      EXPECT_EQ(test::readBytes(file), QByteArray("alt"));
    }
  }
  EXPECT_EQ(errorLines().size(), 5) << errorLines().join(u'\n').toStdString();
}

// Earlier files go by the shape of the export name: dated files of the profile and its temporary
// files of earlier runs, not files that only share the plain mask or another profile's temporary
// file. "ARCHIV" keeps the dated files; the part files of a split XML profile go, also in a folder
// whose name has a dot.
TEST_F(ArticleExportRunTest, EarlierFilesByTheNamesShape) {
  QDir().mkpath(exportPath(QStringLiteral("alt.2025")));
  for (const char* name : {"art_20260101.csv", "art_notizen.csv", "_tmp_art_20260102.csv", "_tmp_kunden.csv",
                           "arch_20260101.csv", "alt.2025/teile.xml", "alt.2025/teile_Split001.xml",
                           "alt.2025/teile_Split002.xml"}) {
    test::writeBytes(exportPath(QString::fromLatin1(name)), "alt");
  }
  const QStringList columns{"KHKArtikel.Bezeichnung1", "WHERE KHKArtikel.Artikelnummer='100001'"};
  profile(1, dataConfig(QStringLiteral("art.cfg"), columns), exportPath(QStringLiteral("art_$date$.csv")),
          QStringLiteral("CSV"));
  profile(2, dataConfig(QStringLiteral("Archiv/arch.cfg"), columns), exportPath(QStringLiteral("arch_$date$.csv")),
          QStringLiteral("CSV"));
  profile(3, dataConfig(QStringLiteral("teile.cfg"), columns), exportPath(QStringLiteral("alt.2025/teile.xml")),
          QStringLiteral("xml"));
  cfg.ProductExport.XMLSplitFile[3] = 100;

  EXPECT_TRUE(ArtExport(false));
  EXPECT_EQ(exportedFiles(), (QStringList{"_tmp_kunden.csv", "alt.2025", "arch_20260101.csv", "arch_20260203.csv",
                                          "art_20260203.csv", "art_notizen.csv"}));
  // The split XML profile leaves its new part file only, whatever dots its folder's name holds.
  EXPECT_EQ(QDir(exportPath(QStringLiteral("alt.2025"))).entryList(QDir::Files), QStringList{"teile_Split001.xml"});
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// What each profile gets by its settings; a later profile runs after one that failed.
TEST_F(ArticleExportRunTest, ProfilesByTheirSettings) {
  const QStringList columns{"KHKArtikel.Bezeichnung1", "WHERE KHKArtikel.Artikelnummer='100001'"};
  profile(1, path(QStringLiteral("fehlt.cfg")), exportPath(QStringLiteral("a.csv")), QStringLiteral("CSV"));
  profile(2, dataConfig(QStringLiteral("b.cfg"), columns), exportPath(QStringLiteral("b.txt")), QStringLiteral("TXT"));
  profile(3, dataConfig(QStringLiteral("noheader/c.cfg"), columns), exportPath(QStringLiteral("c.csv")),
          QStringLiteral("CSV"));
  cfg.ProductExport.ArchiveFile[3] = exportPath(QStringLiteral("c_$date$.bak"));
  profile(4, QString(), exportPath(QStringLiteral("d.csv")), QStringLiteral("CSV"));
  // An article-group CSV mode in an XML profile writes a CSV file under the profile's one name.
  profile(5, dataConfig(QStringLiteral("e.cfg"), {":KHKARTIKELGRUPPEN_CSV1:", "KHKArtikelgruppen.Artikelgruppe",
                                                  "KHKArtikelgruppen.Bezeichnung", "KHKArtikelgruppen.Vaterartikelgruppe AS Vater",
                                                  "WHERE KHKArtikelgruppen.Hauptartikelgruppe='HAUSHALT'"}),
          exportPath(QStringLiteral("e_$date$.csv")), QStringLiteral("XML"));

  EXPECT_TRUE(ArtExport(false));
  EXPECT_EQ(test::readLines(exportPath(QStringLiteral("c.csv"))), QStringList{"Kaffeebecher Steingut"});
  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("c_20260203.bak"))), test::readBytes(exportPath(QStringLiteral("c.csv"))));
  EXPECT_EQ(test::readLines(exportPath(QStringLiteral("e_20260203.csv"))),
            (QStringList{"Bezeichnung;Vater", "Haushaltswaren;", "Küchenbedarf;HAUSHALT", "Tee-Sets;KUECHE"}));
  EXPECT_EQ(exportedFiles(), (QStringList{"c.csv", "c_20260203.bak", "e_20260203.csv"}));
  EXPECT_EQ(gsArtExportFiles[1], QString());
  EXPECT_EQ(gsArtExportFiles[2], QString());
  EXPECT_EQ(gsArtExportFiles[4], QString());
  EXPECT_EQ(gsArtExportFiles[5], exportPath(QStringLiteral("e_20260203.csv")));
  EXPECT_EQ(errorLines(), (QStringList{QStringLiteral("FEHLER: Artikelexport, Export-Konfigurationsdatei '") +
                                           path(QStringLiteral("fehlt.cfg")) + QStringLiteral("' nicht vorhanden"),
                                       "FEHLER: Artikelexport, Exportformat nicht definiert oder unbekannt TXT"}));
  EXPECT_TRUE(logs().contains(exported(QStringLiteral("e_20260203.csv"), 3, QStringLiteral("Artikelgruppen-Export (CSV)"))));
}

// The run's guard, the category synchronisation and a stop request.
TEST_F(ArticleExportRunTest, GuardSynchronisationAndStop) {
  // Profile 101 lacks its data configuration file: the stock run does nothing at all.
  cfg.ProductExport.ExportFile[101] = exportPath(QStringLiteral("lager.csv"));
  EXPECT_FALSE(ArtExport(true));
  EXPECT_TRUE(logs().isEmpty());

  const QString config = dataConfig(QStringLiteral("x.cfg"), {"KHKArtikel.Bezeichnung1"});
  profile(101, config, exportPath(QStringLiteral("lager1.xml")), QStringLiteral("XML"));
  profile(102, config, exportPath(QStringLiteral("lager2.xml")), QStringLiteral("XML"));
  cfg.CategoriesSync = true;
  // The stop comes while the first profile's file gets its name.
  gbProgramRunning = true;
  uiHooks().addLogRow = [](const QString&, const QString& message) {
    if (message.startsWith(QLatin1String("Artikel-Export OK"))) gbStopRequested = true;
  };
  EXPECT_FALSE(ArtExport(true));
  resetUiHooks();
  gbProgramRunning = false;
  gbStopRequested = false;
  EXPECT_EQ(exportedFiles(), QStringList{"lager1.xml"});
  EXPECT_EQ(logs().first(2), (QStringList{"Start Artikel-Export Lager-Update --------------------------------",
                                          "Artikel-Kategorien-Synchronisation wurde ausgeführt"}));
  EXPECT_EQ(logs().last(), okLine(QStringLiteral("lager1.xml")));
  EXPECT_EQ(erp.company().openRecordset(QStringLiteral("SELECT Artikelnummer FROM BrmVelmoCategoriesArtikel "
                                                       "WHERE ShopCategories='12'")).recordCount(),
            4);

  // Without a shop category that names an article group the synchronisation fails; the run goes on.
  erp.execute(QStringLiteral("UPDATE BrmVelmoCategories SET Artikelgruppe=NULL"));
  const qsizetype before = logs().size();
  EXPECT_TRUE(ArtExport(true));
  const QStringList lines = logs().mid(before);
  EXPECT_EQ(lines.first(2), (QStringList{"Start Artikel-Export Lager-Update --------------------------------",
                                         "FEHLER: Artikel-Kategorien-Synchronisation fehlgeschlagen"}));
  EXPECT_EQ(lines.last(), QStringLiteral("Ende Artikel-Export Lager-Update ---------------------------------"));
  EXPECT_EQ(exportedFiles(), (QStringList{"lager1.xml", "lager2.xml"}));
}

}  // namespace
}  // namespace zamo
