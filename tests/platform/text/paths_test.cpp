#include "platform/text/paths.h"

#include <gtest/gtest.h>

namespace zamo::text {
namespace {

TEST(Paths, SplitAcceptsBothSeparators) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\Shop\\orders\\a.xml", "C:/Shop/orders/", "a.xml"},
      {"/srv/shop/a.xml", "/srv/shop/", "a.xml"},
      {"mixed\\dir/a.xml", "mixed/dir/", "a.xml"},
      {"a.xml", "", "a.xml"},
      {"/srv/shop/", "/srv/shop/", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folderOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
    EXPECT_EQ(fileNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
  }
}

TEST(Paths, JoinAndTrailingSeparators) {
  EXPECT_EQ(joinPath(QStringLiteral("/srv/shop"), QStringLiteral("a.xml")), QStringLiteral("/srv/shop/a.xml"));
  EXPECT_EQ(joinPath(QStringLiteral("C:\\shop\\"), QStringLiteral("\\a.xml")), QStringLiteral("C:/shop/a.xml"));
  EXPECT_EQ(joinPath(QString(), QStringLiteral("a\\b.xml")), QStringLiteral("a/b.xml"));
  EXPECT_EQ(withTrailingSeparator(QStringLiteral("/srv")), QStringLiteral("/srv/"));
  EXPECT_EQ(withTrailingSeparator(QString()), QString());
  EXPECT_EQ(withoutTrailingSeparator(QStringLiteral("/srv//")), QStringLiteral("/srv"));
  EXPECT_EQ(withoutTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

// The names a sweep may take for what a killed write of this program left: the working names it
// gives, also with the ZIP library's suffix; never a name a person gives a copy of a file, though
// some of those have the form of another library's temporary name ("<name>.XXXXXX").
TEST(Paths, WorkingNamesAreTheProgramsOwnOnly) {
  struct Case {
    const char* name;
    bool working;
  } cases[] = {
      {".ZAMO.INI.1f.tmp", true},
      {".export.zip.3fa94c1e.tmp", true},
      {".export.zip.3fa94c1e.tmp.x7k2pq", true},  // the ZIP library's file of the working archive
      {"._tmp_artikel.xml.0.tmp", true},
      {"..profile.deadbeef.tmp", true},
      {".a b.c.9.tmp", true},
      // A person's copies beside a file.
      {"ZAMO.INI.backup", false},
      {"ZAMO.INI.before", false},
      {"export.zip.old123", false},
      {"artikel.xml.orig12", false},
      {"gut.csv.bak", false},
      {"ZAMO.INI~", false},
      {"ZAMO.INI.AbCdEf", false},   // six letters: a save file's temporary name of another library
      {"export.zip.x7k2pq", false},  // six digits and small letters: the ZIP library's own
      {".ZAMO.INI.backup", false},
      {".ZAMO.INI.swp", false},
      // Close to the form, but not it.
      {".export.zip.3fa94c1e.tmp.X7K2PQ", false},
      {".export.zip.3fa94c1e.tmp.x7k2p", false},
      {".export.zip.3fa94c1e.tmp.x7k2pqr", false},
      {".export.zip.x7k2pq", false},
      {".a.123456789.tmp", false},
      {".a.1F.tmp", false},
      {".a..tmp", false},
      {"..1f.tmp", false},
      {"a.1f.tmp", false},
      {".notes.tmp", false},
      {".zamo-import.lock", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isWorkFileName(QString::fromUtf8(c.name)), c.working) << c.name;

  for (const QString& name : {QStringLiteral("ZAMO.INI"), QStringLiteral("export.zip"), QStringLiteral(".profile")}) {
    const QString working = workFileName(name);
    EXPECT_TRUE(isWorkFileName(working)) << working.toStdString();
    EXPECT_TRUE(working.startsWith(u'.' + name + u'.')) << working.toStdString();
  }
}

}  // namespace
}  // namespace zamo::text
