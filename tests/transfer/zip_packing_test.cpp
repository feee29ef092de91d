#include "transfer/zip_packing.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "support/zip_contents.h"
#include "transfer/upload_fixture.h"

namespace zamo {
namespace {

using test::ZipContent;

class ZipPackingTest : public test::UploadTest {};

TEST_F(ZipPackingTest, NothingConfiguredPacksNothing) {
  cfg.DataDir[1] = exportPath(QStringLiteral("*.jpg"));  // without its archive setting
  exportFile(QStringLiteral("a.jpg"), "a");
  QList<PackedDataFiles> packed;
  EXPECT_TRUE(ZipExportFiles(&packed));
  EXPECT_TRUE(packed.isEmpty());
  EXPECT_EQ(traces(), (QStringList{QStringLiteral("ZIPPING...."), QStringLiteral("ZIPPING - Ende")}));
  EXPECT_TRUE(logs().isEmpty());
  EXPECT_EQ(QDir(exportPath(QString())).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
}

// The archive holds exactly the files the lists name: a part file or any other file beside them
// that this run did not write stays out.
TEST_F(ZipPackingTest, TheExportFilesOfTheRunReplaceTheArchive) {
  const QString archive = exportPath(QStringLiteral("zip/export.zip"));
  cfg.ZIPFilename = archive;
  exportFile(QStringLiteral("zip/export.zip"), "last run's archive, whatever it held");
  gsCustomerExportFiles[3] = exportFile(QStringLiteral("kunden/kunden.csv"), "K1;K2");
  gsCustomerExportFiles[4] = exportPath(QStringLiteral("kunden/fehlt.csv"));
  gsArtExportFiles[1] = exportFile(QStringLiteral("artikel.xml"), "<OLProducts/>");
  gsArtExportFiles[2] = exportPath(QStringLiteral("teile/teile.xml"));  // split: parts 1 and 3 listed
  const QString part1 = exportFile(QStringLiteral("teile/teile_Split001.xml"), "<p1/>");
  exportFile(QStringLiteral("teile/teile_Split002.xml"), "<p2 of an earlier run/>");
  const QString part3 = exportFile(QStringLiteral("teile/teile_Split003.xml"), "<p3/>");
  gsArtExportSplitFiles[2] = QStringList{part1, part3};
  exportFile(QStringLiteral("katalog.xml"), "<OLProducts of an earlier run/>");
  gsOrderStatusExportFiles[1] = exportFile(QStringLiteral("status.xml"), "<OLOrderStatus/>");

  EXPECT_TRUE(ZipExportFiles());
  EXPECT_EQ(test::zipContents(archive),
            (QList<ZipContent>{{QStringLiteral("kunden.csv"), "K1;K2", true},
                               {QStringLiteral("artikel.xml"), "<OLProducts/>", true},
                               {QStringLiteral("teile_Split001.xml"), "<p1/>", true},
                               {QStringLiteral("teile_Split003.xml"), "<p3/>", true},
                               {QStringLiteral("status.xml"), "<OLOrderStatus/>", true}}));
  const QString to = QStringLiteral(") gezippt nach '") + archive + QStringLiteral("' OK");
  EXPECT_EQ(logs(), (QStringList{QStringLiteral("ZIP - Kundenexport-Datei (") + gsCustomerExportFiles[3] + to,
                                 QStringLiteral("ZIP - Artikelexport-Datei (") + gsArtExportFiles[1] + to,
                                 QStringLiteral("ZIP - Split-Artikelexport-Datei (") + part1 + to,
                                 QStringLiteral("ZIP - Split-Artikelexport-Datei (") + part3 + to,
                                 QStringLiteral("ZIP - Vorgangs-/Belegexport-Datei (") + gsOrderStatusExportFiles[1] + to}));
  EXPECT_EQ(traces().filter(QStringLiteral("ZIP Split-Artikel-Datei: ")),
            (QStringList{QStringLiteral("ZIP Split-Artikel-Datei: ") + part1,
                         QStringLiteral("ZIP Split-Artikel-Datei: ") + part3}));
}

TEST_F(ZipPackingTest, AnArchiveThatCannotBeWrittenFailsEachOfItsFiles) {
  const QString archive = exportPath(QStringLiteral("missing/export.zip"));
  cfg.ZIPFilename = archive;
  gsCustomerExportFiles[1] = exportFile(QStringLiteral("kunden.csv"), "k");
  gsArtExportFiles[1] = exportFile(QStringLiteral("artikel.csv"), "a");
  EXPECT_TRUE(ZipExportFiles());
  EXPECT_EQ(logs(), (QStringList{QStringLiteral("ERROR: ZIP - 15/Couldn't Open a File to Write"),
                                 QStringLiteral("FEHLER: ZIP - Kundenexport-Datei (") + gsCustomerExportFiles[1] +
                                     QStringLiteral(") nach '") + archive + QStringLiteral("' konnte nicht gezippt werden"),
                                 QStringLiteral("FEHLER: ZIP - Artikelexport-Datei (") + gsArtExportFiles[1] +
                                     QStringLiteral(") nach '") + archive + QStringLiteral("' konnte nicht gezippt werden")}));
  EXPECT_EQ(gnErrorCount, 3);
  EXPECT_FALSE(QFileInfo::exists(exportPath(QStringLiteral("missing"))));
}

TEST_F(ZipPackingTest, DataFoldersPackOnlyNewAndChangedFilesAndRecordNothing) {
  const QString archive = exportPath(QStringLiteral("bilder.zip"));
  cfg.DataDir[2] = exportPath(QStringLiteral("bilder/*.jpg"));
  cfg.ZIPFilenameData[2] = archive;
  const QString a = exportFile(QStringLiteral("bilder/a.jpg"), "aa");
  const QString b = exportFile(QStringLiteral("bilder/b.jpg"), "bb");
  const QString old = exportFile(QStringLiteral("bilder/old.jpg"), "oo");
  exportFile(QStringLiteral("bilder/notes.txt"), "n");
  ASSERT_TRUE(gbCheckUploadCacheStamp(uploadFileStamp(old), true));

  QList<PackedDataFiles> packed;
  EXPECT_TRUE(ZipExportFiles(&packed));
  EXPECT_EQ(test::zipContents(archive),
            (QList<ZipContent>{{QStringLiteral("a.jpg"), "aa", true}, {QStringLiteral("b.jpg"), "bb", true}}));
  const QString to = QStringLiteral(") gezippt nach '") + archive + QStringLiteral("' OK");
  EXPECT_EQ(logs(), (QStringList{QStringLiteral("ZIP - Daten-Datei (") + old + QStringLiteral(") wurde nicht gezippt, Datei ist aktuell"),
                                 QStringLiteral("ZIP - Daten-Datei (") + a + to, QStringLiteral("ZIP - Daten-Datei (") + b + to}));
  ASSERT_EQ(packed.size(), 1);
  EXPECT_EQ(packed[0].uploadFolder, 2);
  EXPECT_EQ(packed[0].archive, archive);
  QStringList packedPaths;
  for (const UploadFileStamp& stamp : packed[0].files) packedPaths << stamp.path;
  EXPECT_EQ(packedPaths, (QStringList{a, b}));
  EXPECT_EQ(cacheRows(), QStringList{old + QStringLiteral("|2")});  // packing recorded nothing

  // An archive that was not uploaded: the same files are packed again.
  packed.clear();
  EXPECT_TRUE(ZipExportFiles(&packed));
  EXPECT_EQ(test::zipNames(archive), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));

  // Once the caller has recorded them after the upload, nothing is new: no archive at all.
  for (const UploadFileStamp& stamp : packed.value(0).files) ASSERT_TRUE(gbCheckUploadCacheStamp(stamp, true));
  packed.clear();
  EXPECT_TRUE(ZipExportFiles(&packed));
  EXPECT_TRUE(packed.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(archive));
}

TEST_F(ZipPackingTest, AFolderSettingPacksItsFirstSubfolderWithTheFolderInTheNames) {
  const QString archive = exportPath(QStringLiteral("media.zip"));
  cfg.DataDir[1] = exportPath(QStringLiteral("media/"));
  cfg.ZIPFilenameData[1] = archive;
  exportFile(QStringLiteral("media/.cache/x.jpg"), "hidden");
  exportFile(QStringLiteral("media/Bilder/a.jpg"), "a");
  exportFile(QStringLiteral("media/Bilder/b.png"), "b");
  exportFile(QStringLiteral("media/videos/v.mp4"), "v");
  exportFile(QStringLiteral("media/top.jpg"), "t");
  EXPECT_TRUE(ZipExportFiles());
  EXPECT_EQ(test::zipNames(archive), (QStringList{QStringLiteral("Bilder/a.jpg"), QStringLiteral("Bilder/b.png")}));
  EXPECT_TRUE(logs().contains(QStringLiteral("ZIP - Daten-Datei (") + exportPath(QStringLiteral("media/Bilder/a.jpg")) +
                              QStringLiteral(") gezippt nach '") + archive + QStringLiteral("' OK")));
}

TEST_F(ZipPackingTest, ZipFilesAddsOneFileOrAMaskToAnArchive) {
  const QString archive = exportPath(QStringLiteral("one.zip"));
  exportFile(QStringLiteral("root/sub/a.csv"), "a");
  exportFile(QStringLiteral("root/sub/b.csv"), "b");
  EXPECT_TRUE(ZipFiles(archive, exportPath(QStringLiteral("root")), QStringLiteral("sub/a.csv"), false, false));
  EXPECT_TRUE(ZipFiles(archive, exportPath(QStringLiteral("root")), QStringLiteral("sub/*.csv"), false, true));
  EXPECT_EQ(test::zipNames(archive), (QStringList{QStringLiteral("a.csv"), QStringLiteral("sub/a.csv"), QStringLiteral("sub/b.csv")}));
  EXPECT_FALSE(ZipFiles(archive, exportPath(QStringLiteral("root")), QStringLiteral("sub/*.none"), false, false));
  EXPECT_EQ(logs(), QStringList{QStringLiteral("ERROR: ZIP - 12/Nothing To Do")});
}

}  // namespace
}  // namespace zamo
