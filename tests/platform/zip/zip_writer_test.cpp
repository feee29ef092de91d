#include "platform/zip/zip_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qt_printers.h"
#include "support/zip_contents.h"

namespace zamo::zip {
namespace {

using test::ZipContent;

class ZipWriterTest : public ::testing::Test {
 protected:
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  QByteArray bytesOf(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  QTemporaryDir dir;
};

TEST_F(ZipWriterTest, PacksFilesUnderTheirEntryNamesAndReplacesEntriesOfTheSameName) {
  const QByteArray big(200000, 'a');
  const QString archive = dir.filePath(QStringLiteral("out/data.zip"));
  QDir().mkpath(dir.filePath(QStringLiteral("out")));
  int progressCalls = 0;
  EXPECT_EQ(addToArchive(archive,
                         {{file(QStringLiteral("kunden.csv"), "1;2\r\n"), QStringLiteral("kunden.csv")},
                          {file(QStringLiteral("media/bilder/Ä 1.jpg"), big), QStringLiteral("bilder/Ä 1.jpg")}},
                         9, [&] { ++progressCalls; }),
            codes::kOk);
  EXPECT_GT(progressCalls, 0);
  EXPECT_EQ(test::zipContents(archive), (QList<ZipContent>{{QStringLiteral("kunden.csv"), "1;2\r\n", true},
                                                           {QStringLiteral("bilder/Ä 1.jpg"), big, true}}));
  EXPECT_LT(QFileInfo(archive).size(), 10000);  // deflated

  // A second call adds to the archive and replaces the entry of the same name.
  EXPECT_EQ(addToArchive(archive, {{file(QStringLiteral("neu.csv"), "neu"), QStringLiteral("kunden.csv")}}, 9), codes::kOk);
  EXPECT_EQ(test::zipContents(archive), (QList<ZipContent>{{QStringLiteral("kunden.csv"), "neu", true},
                                                           {QStringLiteral("bilder/Ä 1.jpg"), big, true}}));
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.zip")});
}

TEST_F(ZipWriterTest, FailuresLeaveThePreviousArchiveAsItWas) {
  const QString archive = dir.filePath(QStringLiteral("old.zip"));
  ASSERT_EQ(addToArchive(archive, {{file(QStringLiteral("a.txt"), "a"), QStringLiteral("a.txt")}}, 9), codes::kOk);
  const QByteArray before = bytesOf(archive);
  const QString notAZip = file(QStringLiteral("broken.zip"), "this is no archive");
  const QString present = file(QStringLiteral("b.txt"), "b");
  const struct {
    QString archive;
    QList<ZipEntry> entries;
    int code;
  } cases[] = {
      {archive, {}, codes::kNothingToDo},
      {archive, {{present, QStringLiteral("b.txt")}, {dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("m.txt")}},
       codes::kOpenForRead},
      {archive, {{dir.path(), QStringLiteral("folder")}}, codes::kOpenForRead},
      {dir.filePath(QStringLiteral("no/such/folder/new.zip")), {{present, QStringLiteral("b.txt")}}, codes::kOpenForWrite},
      {notAZip, {{present, QStringLiteral("b.txt")}}, codes::kStructure},
      {dir.filePath(QStringLiteral("empty.zip")), {}, codes::kNothingToDo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive.toStdString());
    EXPECT_EQ(addToArchive(c.archive, c.entries, 9), c.code);
  }
  EXPECT_EQ(bytesOf(archive), before);
  EXPECT_EQ(bytesOf(notAZip), QByteArray("this is no archive"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("empty.zip"))));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

}  // namespace
}  // namespace zamo::zip
