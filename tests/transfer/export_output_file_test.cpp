#include "transfer/export_output_file.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>

#include "foundation/folder_files.h"
#include "foundation/run_state.h"
#include "platform/xml/document.h"
#include "support/foundation_fixture.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

using ExportOutputFileTest = test::FoundationTest;

QStringList sorted(QStringList names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Writes a file that last changed an hour ago, as a killed run leaves it.
void writeAnHourAgo(const QString& path) {
  test::writeBytes(path, "x");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

// The earlier files of a profile are those of its own name's shape; the target itself is left for
// the rename to replace, and so are its own part files, which the new parts replace. Temporary
// files of the same shape that an earlier run left go, also under "ARCHIV", which keeps every
// other file; part files of earlier names go only when asked for. A person's copies beside them
// stay, whatever their names.
TEST_F(ExportOutputFileTest, EarlierFilesByTheShapeOfTheProfilesName) {
  const QStringList files{"k_20250101.csv", "k_20250101_101010.csv", "k_20260203.csv", "k_neu.csv",
                          "_tmp_k_20250101.csv", "K_20240101.CSV", "k_2025010.csv", "k_neu_Split001.csv",
                          "_tmp_kunden.csv", "k_20250101_Split001.xml", "k_20260203_Split001.xml",
                          "k_neu_Split001.xml", "_tmp_k_20250101.csv.AbCdEf", "k_20250101.csv.QwErTy",
                          "k_20250101.csv.x7k2pq", "k_20250101.csv.backup", "k_neu.csv.XyZabc", "k_neu.csv~",
                          "k_20250101_Split001.xml.bak", "k_20250101_Split001 - Kopie.xml", "k_neu_Split001.xml.orig12"};
  const struct {
    const char* exportFile;
    bool keepDated;
    bool splitParts;
    QStringList deleted;
  } cases[] = {
      {"k_$date$.csv", false, false, {"k_20250101.csv", "K_20240101.CSV", "_tmp_k_20250101.csv"}},
      {"k_$date$_$time$.csv", false, false, {"k_20250101_101010.csv"}},
      {"k_$date$.csv", true, true, {"_tmp_k_20250101.csv"}},
      {"k_neu.csv", false, false, {}},
      {"k_neu.csv", false, true, {"k_neu_Split001.csv"}},
      {"k_$date$.xml", false, true, {"k_20250101_Split001.xml"}},
      {"k_neu.xml", false, true, {}},
  };
  for (const auto& c : cases) {
    const QString folder = path(QStringLiteral("case"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString& name : files) writeAnHourAgo(folder + u'/' + name);
    const QString exportFile = folder + u'/' + QString::fromLatin1(c.exportFile);
    beginLeftoverSweeps();

    deleteEarlierExportFiles(exportFile, exportFileNames(exportFile), c.keepDated, c.splitParts);
    QStringList expected = files;
    for (const QString& gone : c.deleted) expected.removeAll(gone);
    EXPECT_EQ(sorted(QDir(folder).entryList(QDir::Files)), sorted(expected)) << c.exportFile << " " << c.keepDated << c.splitParts;
  }
}

// A run killed while an XML export was saved leaves the save's working file beside the file; the
// next run's writer removes it before it saves the file again, not only at the profile's end (which
// a run killed meanwhile never reaches), and names it in the log. A person's copy beside the file
// stays, and so does a working file younger than the run, which another run may still be writing.
TEST_F(ExportOutputFileTest, AnXmlWriterRemovesWhatAKilledSaveLeftBesideItsFile) {
  gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
  const QString folder = path(QStringLiteral("export"));
  QDir().mkpath(folder);
  const QStringList left{"._tmp_belegneu.xml.1f.tmp", ".belegneu.xml.3fa94c1e.tmp"};
  const QStringList kept{"_tmp_belegneu.xml.rbxYhL", "belegneu.xml.backup", "belegneu.xml.old123", "belegneu.xml~"};
  for (const QString& name : left + kept) writeAnHourAgo(folder + u'/' + name);
  holdRunCourse();
  const QString young = QStringLiteral("._tmp_belegneu.xml.3c.tmp");
  test::writeBytes(folder + u'/' + young, "x");
  auto document = std::make_shared<xml::Document>();
  ASSERT_TRUE(document->loadText(QStringLiteral("<BELEGE/>")));
  const bool saved = transformAndSaveExport(document, QString(), folder + QStringLiteral("/belegneu.xml"),
                                            QStringLiteral("trace: "), folder + QStringLiteral("/_tmp_belegneu.xml"));
  releaseRunCourse();
  EXPECT_TRUE(saved);
  EXPECT_EQ(sorted(QDir(folder).entryList(QDir::Files | QDir::Hidden)),
            sorted(kept + QStringList{"_tmp_belegneu.xml", young}));
  const QStringList removed = test::readLines(gsLogFile).filter(QStringLiteral("abgebrochenen Laufs gelöscht: '"));
  ASSERT_EQ(removed.size(), 2);
  EXPECT_TRUE(removed[0].endsWith(folder + u'/' + left[0] + u'\'')) << removed[0].toStdString();
  EXPECT_TRUE(removed[1].endsWith(folder + u'/' + left[1] + u'\'')) << removed[1].toStdString();
}

TEST_F(ExportOutputFileTest, NamesAreMadeOnce) {
  const ExportFileNames names = exportFileNames(QStringLiteral("C:\\Export\\kunden_$date$_$time$.csv"));
  EXPECT_EQ(names.target, QStringLiteral("C:/Export/kunden_20260203_090507.csv"));
  EXPECT_EQ(names.temporary, QStringLiteral("C:/Export/_tmp_kunden_20260203_090507.csv"));
  EXPECT_EQ(exportFileNames(QStringLiteral("kunden.csv")).temporary, QStringLiteral("_tmp_kunden.csv"));
}

}  // namespace
}  // namespace zamo
