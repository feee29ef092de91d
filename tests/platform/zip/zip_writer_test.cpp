#include "platform/zip/zip_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include "platform/text/paths.h"
#include "support/held_files.h"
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
  static ino_t inodeOf(const QString& path) {
    struct stat entry {};
    return ::stat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_ino : 0;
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
  // No working file of a failed write stays behind.
  for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
    EXPECT_FALSE(text::isWorkFileName(name)) << name.toStdString();
  }
}

// Made anew, an archive keeps its earlier self whole under its name while it is written beside
// it under a working name, and takes the name over it in one rename: the new archive holds
// only the new entries, and nothing else is left in the folder.
TEST_F(ZipWriterTest, AnArchiveMadeAnewReplacesTheEarlierOneInOneRename) {
  const QString folder = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(folder);
  const QString archive = folder + QStringLiteral("/export.zip");
  ASSERT_EQ(writeArchive(archive, {{file(QStringLiteral("alt.csv"), "alt"), QStringLiteral("alt.csv")}}, 9), codes::kOk);
  const QByteArray earlier = bytesOf(archive);
  const ino_t earlierInode = inodeOf(archive);

  // What the folder holds at each report of progress.
  QStringList looks;
  const auto look = [&] {
    QStringList temporary;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      if (name != QStringLiteral("export.zip")) temporary << name;
    }
    const QString named = !QFileInfo::exists(archive) ? QStringLiteral("no archive")
                          : bytesOf(archive) == earlier && inodeOf(archive) == earlierInode
                              ? QStringLiteral("the earlier archive")
                              : QStringLiteral("another archive");
    const bool allWorkNames = std::all_of(temporary.begin(), temporary.end(), [](const QString& name) {
      return text::isWorkFileName(name) && name.startsWith(QStringLiteral(".export.zip."));
    });
    looks << named + QStringLiteral(", temporary files: ") + QString::number(temporary.size()) +
                 (!temporary.isEmpty() && allWorkNames ? QStringLiteral(", working names of the archive") : QString());
  };
  const QByteArray big(200000, 'n');
  EXPECT_EQ(writeArchive(archive,
                         {{file(QStringLiteral("neu.csv"), "neu"), QStringLiteral("neu.csv")},
                          {file(QStringLiteral("gross.csv"), big), QStringLiteral("gross.csv")}},
                         9, look),
            codes::kOk);
  // While it is written the working file and the ZIP library's temporary file of it stand beside
  // the earlier archive, and at the library's last report the working file alone, whole: a killed
  // write leaves no name that a person might give a file of theirs.
  looks.removeDuplicates();
  EXPECT_EQ(looks, (QStringList{QStringLiteral("the earlier archive, temporary files: 2, working names of the archive"),
                                QStringLiteral("the earlier archive, temporary files: 1, working names of the archive")}));
  EXPECT_EQ(test::zipContents(archive), (QList<ZipContent>{{QStringLiteral("neu.csv"), "neu", true},
                                                           {QStringLiteral("gross.csv"), big, true}}));
  EXPECT_NE(inodeOf(archive), earlierInode);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.zip")});

  // A failure before the new archive is whole leaves the earlier one as it was.
  const QByteArray now = bytesOf(archive);
  const struct {
    const char* what;
    QList<ZipEntry> entries;
    int code;
  } failures[] = {
      {"no entries", {}, codes::kNothingToDo},
      {"a missing file", {{dir.filePath(QStringLiteral("fehlt.csv")), QStringLiteral("fehlt.csv")}}, codes::kOpenForRead},
      {"a folder to pack", {{dir.path(), QStringLiteral("ordner")}}, codes::kOpenForRead},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(writeArchive(archive, c.entries, 9), c.code);
    EXPECT_EQ(bytesOf(archive), now);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.zip")});
  }
}

// While an archive is written, its working file is held by the writer at every moment the writer
// lets other work run (its reports of progress), also at the ZIP library's last report, after the
// library renamed its own file over the working file: a sweep of another run of the program passes
// over it then and over the library's file of it, however long the packing takes. Written, the
// archive is held no more.
TEST_F(ZipWriterTest, TheWorkingFileIsHeldAtEveryReportWhileTheArchiveIsWritten) {
  const QString folder = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(folder);
  const QString archive = folder + QStringLiteral("/export.zip");
  const QList<ZipEntry> entries{
      {file(QStringLiteral("neu.csv"), "neu"), QStringLiteral("neu.csv")},
      {file(QStringLiteral("gross.csv"), QByteArray(200000, 'n')), QStringLiteral("gross.csv")}};
  using Write = int (*)(const QString&, const QList<ZipEntry>&, int, const std::function<void()>&);
  const struct {
    const char* how;
    Write write;
  } cases[] = {{"made anew", &writeArchive}, {"added to", &addToArchive}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    QStringList looks;
    const auto look = [&] {
      QStringList working;
      bool librarys = false;
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (!text::isWorkFileName(name)) continue;
        if (!name.endsWith(QStringLiteral(".tmp"))) {
          librarys = true;
        } else {
          working << (test::isHeld(folder + u'/' + name) ? QStringLiteral("held") : QStringLiteral("not held"));
        }
      }
      looks << QStringLiteral("working file: ") + working.join(QStringLiteral(", ")) +
                   (librarys ? QStringLiteral(", the library's file beside it") : QString());
    };
    ASSERT_EQ(c.write(archive, entries, 9, look), codes::kOk);
    looks.removeDuplicates();
    EXPECT_EQ(looks, (QStringList{QStringLiteral("working file: held, the library's file beside it"),
                                  QStringLiteral("working file: held")}));
    EXPECT_FALSE(test::isHeld(archive));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.zip")});
  }
}

}  // namespace
}  // namespace zamo::zip
