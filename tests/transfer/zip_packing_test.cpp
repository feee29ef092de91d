#include "transfer/zip_packing.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <QTimer>

#include <functional>

#include "support/persons_copies.h"
#include "support/qt_printers.h"
#include "platform/zip/zip_writer.h"
#include "support/zip_contents.h"
#include "transfer/upload_fixture.h"

namespace zamo {
namespace {

using test::ZipContent;

class ZipPackingTest : public test::UploadTest {
 protected:
  // No archive configured, for the next case of a test.
  static void clearZipSettings() {
    cfg.ZIPFilename.clear();
    for (int n = 1; n <= kUploadFolders; ++n) {
      cfg.DataDir[n].clear();
      cfg.ZIPFilenameData[n].clear();
    }
  }
  // No archive configured, no file listed and an empty export folder with its "zip" folder, for
  // the next case of a test.
  void startCase() {
    clearZipSettings();
    resetExportFileLists();
    QDir(exportPath(QString())).removeRecursively();
    QDir().mkpath(exportPath(QStringLiteral("zip")));
  }
  // An archive of an earlier run there, holding "alt.csv".
  bool writeEarlierArchive(const QString& archive) {
    return zip::addToArchive(archive, {{exportFile(QStringLiteral("alt/alt.csv"), "alt"), QStringLiteral("alt.csv")}}, 9) ==
           zip::codes::kOk;
  }
  // Sets the file's last change that many seconds back.
  static void setChangedAgo(const QString& file, int seconds) {
    timespec then{};
    clock_gettime(CLOCK_REALTIME, &then);
    then.tv_sec -= seconds;
    const timespec times[2] = {then, then};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0) << file.toStdString();
  }
};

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

// Each archive is made anew beside its earlier self, which stays whole under its name while the
// writer works (it lets events run meanwhile) and is replaced by the new one in one rename.
TEST_F(ZipPackingTest, TheEarlierArchiveStaysWholeUntilTheNewOneTakesItsName) {
  const struct {
    const char* what;
    QString archive;
    std::function<void()> configure;
  } cases[] = {
      {"the export files' archive", exportPath(QStringLiteral("zip/export.zip")),
       [this] {
         cfg.ZIPFilename = exportPath(QStringLiteral("zip/export.zip"));
         gsCustomerExportFiles[1] = exportFile(QStringLiteral("kunden.csv"), QByteArray(100000, 'k'));
       }},
      {"an upload folder's archive", exportPath(QStringLiteral("zip/bilder.zip")),
       [this] {
         cfg.DataDir[1] = exportPath(QStringLiteral("bilder/*.jpg"));
         cfg.ZIPFilenameData[1] = exportPath(QStringLiteral("zip/bilder.zip"));
         exportFile(QStringLiteral("bilder/a.jpg"), QByteArray(100000, 'b'));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startCase();
    ASSERT_TRUE(writeEarlierArchive(c.archive));
    const QByteArray earlier = test::readBytes(c.archive);
    c.configure();
    QStringList looks;
    QTimer watch;
    watch.setInterval(0);
    const auto lookAtTheName = [&] {
      const QString look = !QFileInfo::exists(c.archive)                ? QStringLiteral("no archive")
                           : test::readBytes(c.archive) == earlier       ? QStringLiteral("the earlier archive")
                                                                          : QStringLiteral("another archive");
      if (looks.isEmpty() || looks.last() != look) looks << look;
    };
    QObject::connect(&watch, &QTimer::timeout, lookAtTheName);
    watch.start();
    EXPECT_TRUE(ZipExportFiles());
    watch.stop();
    lookAtTheName();
    EXPECT_EQ(looks, (QStringList{QStringLiteral("the earlier archive"), QStringLiteral("another archive")}));
    EXPECT_EQ(test::zipNames(c.archive).size(), 1);
    EXPECT_FALSE(test::zipNames(c.archive).contains(QStringLiteral("alt.csv")));
    EXPECT_EQ(QDir(exportPath(QStringLiteral("zip"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(c.archive).fileName()});
  }
}

// An archive that holds nothing of this run goes, so that the upload does not send the last run's
// for it: one that receives no file, and one whose writer fails (a file to pack vanishes while the
// writer works). Its removal has its line, after those of the files.
TEST_F(ZipPackingTest, AnArchiveWithNothingOfTheRunGoesWithItsLine) {
  const QString archive = exportPath(QStringLiteral("zip/export.zip"));
  const QString removed = QStringLiteral("ZIP-Archiv ohne neue Dateien entfernt: '") + archive + u'\'';
  const struct {
    const char* what;
    bool earlier;
    std::function<void()> configure;
    std::function<QStringList()> lines;
  } cases[] = {
      {"no export file in the run", true, [&] { cfg.ZIPFilename = archive; }, [&] { return QStringList{removed}; }},
      {"no export file and no earlier archive", false, [&] { cfg.ZIPFilename = archive; }, [] { return QStringList(); }},
      {"no new file in the upload folder", true,
       [&] {
         cfg.DataDir[3] = exportPath(QStringLiteral("daten/*.csv"));
         cfg.ZIPFilenameData[3] = archive;
         ASSERT_TRUE(gbCheckUploadCacheStamp(uploadFileStamp(exportFile(QStringLiteral("daten/a.csv"), "a")), true));
       },
       [&] {
         return QStringList{QStringLiteral("ZIP - Daten-Datei (") + exportPath(QStringLiteral("daten/a.csv")) +
                                QStringLiteral(") wurde nicht gezippt, Datei ist aktuell"),
                            removed};
       }},
      {"a failing writer", true,
       [&] {
         cfg.ZIPFilename = archive;
         gsCustomerExportFiles[1] = exportFile(QStringLiteral("kunden.csv"), "k");
         gsArtExportFiles[1] = exportFile(QStringLiteral("artikel.csv"), QByteArray(100000, 'a'));
         QTimer::singleShot(0, [] { QFile::remove(gsCustomerExportFiles[1]); });
       },
       [&] {
         return QStringList{QStringLiteral("ERROR: ZIP - 18/Couldn't Open a File to Read"),
                            QStringLiteral("FEHLER: ZIP - Kundenexport-Datei (") + exportPath(QStringLiteral("kunden.csv")) +
                                QStringLiteral(") nach '") + archive + QStringLiteral("' konnte nicht gezippt werden"),
                            QStringLiteral("FEHLER: ZIP - Artikelexport-Datei (") + exportPath(QStringLiteral("artikel.csv")) +
                                QStringLiteral(") nach '") + archive + QStringLiteral("' konnte nicht gezippt werden"),
                            removed};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startCase();
    if (c.earlier) {
      ASSERT_TRUE(writeEarlierArchive(archive));
    }
    c.configure();
    const qsizetype before = logs().size();
    EXPECT_TRUE(ZipExportFiles());
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(logs().mid(before), c.lines());
  }
}

// What a writer killed while it wrote an archive left beside it (its working file and the ZIP
// library's temporary file of it) goes once per run, before the run lists the folder or writes the
// archive, each named in the log: only the program's working names, and only those that changed
// before the run began. A person's copies of an archive stay, whatever their names; in an upload
// folder whose mask takes every file they are packed like any other file of theirs.
TEST_F(ZipPackingTest, TheWritersLeftoversGoOncePerRun) {
  cfg.ZIPFilename = exportPath(QStringLiteral("zip/export.zip"));
  gsCustomerExportFiles[1] = exportFile(QStringLiteral("kunden.csv"), "k");
  // An upload folder whose mask takes every file, its archive among them.
  cfg.DataDir[1] = exportPath(QStringLiteral("daten/*.*"));
  cfg.ZIPFilenameData[1] = exportPath(QStringLiteral("daten/daten.zip"));
  exportFile(QStringLiteral("daten/a.csv"), "a");
  const QStringList left{"zip/.export.zip.1f.tmp", "zip/.export.zip.1f.tmp.3ychfq", "daten/.daten.zip.a0.tmp.k2j3h4"};
  const QStringList kept{"zip/export.zip.3ychfq", "zip/export.zip.backup", "zip/export.zip.old123",
                         "zip/export.zip.orig12", "zip/export.zip~", "zip/export.zip.AbCdEf", "daten/daten.zip.k2j3h4"};
  for (const QString& name : left + kept) {
    exportFile(name, "left");
    setChangedAgo(exportPath(name), 3600);
  }
  // Being written at the moment, by another process of the program on the same archive.
  const QStringList young{"zip/.export.zip.2e.tmp.zzzzzz", "daten/.daten.zip.2e.tmp"};
  for (const QString& name : young) exportFile(name, "in progress");

  EXPECT_TRUE(ZipExportFiles());
  const auto files = [this](const QString& folder) {
    QStringList names;
    for (const QString& name : QDir(exportPath(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
      names << folder + u'/' + name;
    }
    return names;
  };
  QStringList expected = kept + young + QStringList{"zip/export.zip", "daten/a.csv", "daten/daten.zip"};
  expected.sort();
  QStringList found = files(QStringLiteral("daten")) + files(QStringLiteral("zip"));
  found.sort();
  EXPECT_EQ(found, expected);
  EXPECT_EQ(test::zipNames(cfg.ZIPFilenameData[1]), (QStringList{QStringLiteral("a.csv"), QStringLiteral("daten.zip.k2j3h4")}));
  QStringList removed = logs().filter(QStringLiteral("abgebrochenen Laufs gelöscht: '"));
  removed.sort();
  QStringList expectedRemoved;
  for (const QString& name : left) expectedRemoved << test::sweptLine(exportPath(name));
  expectedRemoved.sort();
  EXPECT_EQ(removed, expectedRemoved);

  // Left by a run killed beside this one: it waits for the next run.
  const QString later = exportPath(QStringLiteral("zip/.export.zip.5b.tmp.q1w2e3"));
  exportFile(QStringLiteral("zip/.export.zip.5b.tmp.q1w2e3"), "left");
  setChangedAgo(later, 3600);
  EXPECT_TRUE(ZipExportFiles());
  EXPECT_TRUE(QFileInfo::exists(later));
  holdRunCourse();
  EXPECT_TRUE(ZipExportFiles());
  releaseRunCourse();
  EXPECT_FALSE(QFileInfo::exists(later));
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
