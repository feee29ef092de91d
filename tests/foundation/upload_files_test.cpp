/*
 * Checks how file names for an upload are gathered and rewritten. A mask selects files of one
 * folder, pairs from a pattern file rewrite their names, and the result is one joined list or,
 * with no match, a given fallback text. Depending on the cfg setting for the folder number, the
 * names as found are also recorded in the global table gaUploadFiles. That table keeps what
 * earlier calls recorded until resetUploadFiles empties it, so the order of calls within a test
 * matters.
 */
#include "foundation/upload_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "foundation/settings.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

class UploadFilesTest : public test::FoundationTest {
 protected:
  // The content is stored as Windows-1252 bytes, one for each umlaut in a pattern file. Without
  // content the file is empty, which is enough where just its name matters.
  void write(const QString& name, const QString& content = QString()) {
    test::writeBytes(path(name), text::toWin1252(content));
  }
};

// The pairs work on each other's results, so their order in the file counts: "a  b äö.jpg" becomes
// "a__b_äö.jpg" by the first pair, "a_b_äö.jpg" by the second and "a_b_ae.jpg" by the third. In
// the code form, #095 stands for the character with code 95, the underscore.
TEST_F(UploadFilesTest, FileNamePatterns) {
  struct Case {
    const char* what;
    const char* file;  // the default pattern file; nullptr: none
    const char* name;
    const char* expected;
  } cases[] = {
      {"no pattern file", nullptr, "a b.jpg", "a b.jpg"},
      {"pairs in order, each until gone", " =_\r\n__=_\r\näö=ae", "a  b äö.jpg", "a_b_ae.jpg"},
      {"code form", "-=#095", "a-b.jpg", "a_b.jpg"},
      {"VBCRLF is plain text here", "VBCRLF=x\r\nx=#013", "VBCRLF.jpg", "\r.jpg"},
      {"a pair containing its search text ends", "a=aa", "a.jpg", "aa.jpg"},
      {"reading stops at a line without =", "a=b\r\n\r\nc=d", "ac", "bc"},
  };
  for (const Case& c : cases) {
    // Each case starts without the default file, so a nullptr case cannot pick up pairs written by
    // an earlier one.
    QFile::remove(path(QStringLiteral("ReplaceFilenamesPatterns.INI")));
    if (c.file) write(QStringLiteral("ReplaceFilenamesPatterns.INI"), QString::fromUtf8(c.file));
    EXPECT_EQ(gsReplaceFilenamePatterns(QString::fromUtf8(c.name)).toStdString(), c.expected) << c.what;
  }

  // The configured file is used instead, with a backslash in its path; the setting stays as it is.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cfg")));
  write(QStringLiteral("cfg/names.ini"), QStringLiteral(".jpg=.jpeg"));
  cfg.ReplaceFilenamesPatternsFile = dir.path() + QStringLiteral("\\cfg\\names.ini");
  // The default file of the last case is still there with a=b. Had its pairs been applied as well,
  // the name would be "b.jpeg".
  EXPECT_EQ(gsReplaceFilenamePatterns(QStringLiteral("a.jpg")), QStringLiteral("a.jpeg"));
  // A configured file that does not exist means no pairs at all. Falling back to the default file
  // would give "b.jpg".
  cfg.ReplaceFilenamesPatternsFile = path(QStringLiteral("missing.ini"));
  EXPECT_EQ(gsReplaceFilenamePatterns(QStringLiteral("a.jpg")), QStringLiteral("a.jpg"));
  EXPECT_EQ(cfg.ReplaceFilenamesPatternsFile, path(QStringLiteral("missing.ini")));
}

TEST_F(UploadFilesTest, CollectsMatchingNamesAndRecordsThemPerFolder) {
  // sub.jpg is a folder whose name fits the mask. Neither it nor the file inside it may show up in
  // the list, and the hidden file is left out too.
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("img/sub.jpg")));
  for (const char* name : {"img/b.jpg", "img/A.JPG", "img/c.png", "img/.hidden.jpg", "img/sub.jpg/d.jpg"}) {
    write(QString::fromLatin1(name));
  }
  write(QStringLiteral("ReplaceFilenamesPatterns.INI"), QStringLiteral("b.=B_"));
  const QString mask = dir.path() + QStringLiteral("\\img\\*.jpg");
  // The values decide about recording: with 3 and 4 the names end up in the table, with 2 the row
  // stays empty although the same list is returned.
  cfg.NoUploadFilecheck[3] = 3;
  cfg.NoUploadFilecheck[4] = 2;
  cfg.NoUploadFilecheck[5] = 4;

  // Sorted by name ignoring letter case; the list carries the replaced names, the table those found.
  EXPECT_EQ(gsCollectUploadFiles(mask, QStringLiteral(","), QStringLiteral("missing.jpg"), 3),
            QStringLiteral("A.JPG,B_jpg"));
  EXPECT_EQ(gsCollectUploadFiles(mask, QStringLiteral(","), QStringLiteral("missing.jpg"), 4),
            QStringLiteral("A.JPG,B_jpg"));
  EXPECT_EQ(gsCollectUploadFiles(dir.path() + QStringLiteral("/img/c.*"), QStringLiteral(";"), QString(), 5),
            QStringLiteral("c.png"));
  EXPECT_EQ(gsCollectUploadFiles(dir.path() + QStringLiteral("/img/*.gif"), QStringLiteral(","),
                                 QStringLiteral("missing.jpg"), 3),
            QStringLiteral("missing.jpg"));
  EXPECT_EQ(gsCollectUploadFiles(path(QStringLiteral("nowhere/*.*")), QStringLiteral(","), QStringLiteral("none"), 3),
            QStringLiteral("none"));
  // Folder 0 and numbers beyond the table have no check setting and record nothing.
  gsCollectUploadFiles(mask, QStringLiteral(","), QString(), 0);
  gsCollectUploadFiles(mask, QStringLiteral(","), QString(), 101);

  // The columns are shared by all folders: column 0 stays empty, folder 3 fills 1 and 2, and
  // folder 5 continues at 3 instead of starting again at 1. Calls without a match add no column.
  EXPECT_EQ(gaUploadFiles.columnCount(), 4);
  EXPECT_EQ(gaUploadFiles.row(3), (QStringList{"", "A.JPG", "b.jpg", ""}));
  EXPECT_EQ(gaUploadFiles.row(4), (QStringList{"", "", "", ""}));
  EXPECT_EQ(gaUploadFiles.row(5), (QStringList{"", "", "", "c.png"}));
  // A column or row outside the table gives an empty text.
  EXPECT_EQ(gaUploadFiles.entry(3, 4), QString());
  EXPECT_EQ(gaUploadFiles.entry(-1, 1), QString());

  resetUploadFiles();
  EXPECT_EQ(gaUploadFiles.columnCount(), 1);
  EXPECT_EQ(gaUploadFiles.row(3), QStringList{QString()});
}

// A writer's listings read each folder once: a file that appears in it later is not seen by them,
// while gsCollectUploadFiles reads the folder anew on every call.
TEST_F(UploadFilesTest, ListingsReadEachFolderOnce) {
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("img")));
  write(QStringLiteral("img/a.jpg"));
  const QString mask = dir.path() + QStringLiteral("/img/*.jpg");
  UploadFolderListings listings;
  EXPECT_EQ(listings.collect(mask, QStringLiteral(","), QStringLiteral("none"), 0), QStringLiteral("a.jpg"));
  write(QStringLiteral("img/b.jpg"));
  EXPECT_EQ(listings.collect(mask, QStringLiteral(","), QStringLiteral("none"), 0), QStringLiteral("a.jpg"));
  // Another mask on the same folder is answered from the first reading too, so b.jpg is not found
  // although it exists by now.
  EXPECT_EQ(listings.collect(dir.path() + QStringLiteral("/img/b.*"), QStringLiteral(","), QStringLiteral("none"), 0),
            QStringLiteral("none"));
  EXPECT_EQ(gsCollectUploadFiles(mask, QStringLiteral(","), QStringLiteral("none"), 0), QStringLiteral("a.jpg,b.jpg"));
}

}  // namespace
}  // namespace zamo
