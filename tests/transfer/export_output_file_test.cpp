#include "transfer/export_output_file.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

#include "support/foundation_fixture.h"

namespace zamo {
namespace {

using ExportOutputFileTest = test::FoundationTest;

QStringList sorted(QStringList names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The earlier files of a profile are those of its own name's shape; the target itself is left for
// the rename to replace, and so are its own part files, which the new parts replace. Temporary
// files of the same shape that an earlier run left go, also under "ARCHIV", which keeps every
// other file; part files of earlier names go only when asked for.
TEST_F(ExportOutputFileTest, EarlierFilesByTheShapeOfTheProfilesName) {
  const QStringList files{"k_20250101.csv", "k_20250101_101010.csv", "k_20260203.csv", "k_neu.csv",
                          "_tmp_k_20250101.csv", "K_20240101.CSV", "k_2025010.csv", "k_neu_Split001.csv",
                          "_tmp_kunden.csv", "k_20250101_Split001.xml", "k_20260203_Split001.xml",
                          "k_neu_Split001.xml"};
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
    for (const QString& name : files) test::writeBytes(folder + u'/' + name, "x");
    const QString exportFile = folder + u'/' + QString::fromLatin1(c.exportFile);

    deleteEarlierExportFiles(exportFile, exportFileNames(exportFile), c.keepDated, c.splitParts);
    QStringList expected = files;
    for (const QString& gone : c.deleted) expected.removeAll(gone);
    EXPECT_EQ(sorted(QDir(folder).entryList(QDir::Files)), sorted(expected)) << c.exportFile << " " << c.keepDated << c.splitParts;
  }
}

TEST_F(ExportOutputFileTest, NamesAreMadeOnce) {
  const ExportFileNames names = exportFileNames(QStringLiteral("C:\\Export\\kunden_$date$_$time$.csv"));
  EXPECT_EQ(names.target, QStringLiteral("C:/Export/kunden_20260203_090507.csv"));
  EXPECT_EQ(names.temporary, QStringLiteral("C:/Export/_tmp_kunden_20260203_090507.csv"));
  EXPECT_EQ(exportFileNames(QStringLiteral("kunden.csv")).temporary, QStringLiteral("_tmp_kunden.csv"));
}

}  // namespace
}  // namespace zamo
