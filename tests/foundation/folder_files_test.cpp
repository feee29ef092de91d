#include "foundation/folder_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/foundation_fixture.h"

namespace zamo {
namespace {

using test::readBytes;
using test::writeBytes;

class FolderFilesTest : public test::FoundationTest {
 protected:
  // Every entry of the temp folder, hidden ones included, sorted.
  QStringList allEntries(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
};

TEST_F(FolderFilesTest, ListsPlainVisibleFilesByMaskSortedByName) {
  for (const char* name : {"b.XML", "a.xml", "C.xml", "A.xml", ".a.xml.1f.tmp", "notes.txt", "noext"}) {
    writeBytes(path(QString::fromLatin1(name)), "x");
  }
  QDir(dir.path()).mkdir(QStringLiteral("folder.xml"));
  QFile::link(path(QStringLiteral("a.xml")), path(QStringLiteral("link.xml")));
  QFile::link(path(QStringLiteral("folder.xml")), path(QStringLiteral("folderlink.xml")));

  struct Case {
    QString folder;
    QString mask;
    QStringList names;
  } cases[] = {
      {dir.path(), QStringLiteral("*.xml"),
       {QStringLiteral("A.xml"), QStringLiteral("a.xml"), QStringLiteral("b.XML"), QStringLiteral("C.xml"),
        QStringLiteral("link.xml")}},
      {dir.path(), QStringLiteral("*.*"),
       {QStringLiteral("A.xml"), QStringLiteral("a.xml"), QStringLiteral("b.XML"), QStringLiteral("C.xml"),
        QStringLiteral("link.xml"), QStringLiteral("noext"), QStringLiteral("notes.txt")}},
      {dir.path(), QStringLiteral("?.XML"),
       {QStringLiteral("A.xml"), QStringLiteral("a.xml"), QStringLiteral("b.XML"), QStringLiteral("C.xml")}},
      {QString(dir.path()).replace(u'/', u'\\') + u'\\', QStringLiteral("n*"),
       {QStringLiteral("noext"), QStringLiteral("notes.txt")}},
      {dir.path(), QStringLiteral("*.csv"), {}},
      {dir.path(), QString(), {}},
      {QString(), QStringLiteral("*.*"), {}},  // an empty folder setting never lists the current folder
      {QStringLiteral("  "), QStringLiteral("*.*"), {}},
      {path(QStringLiteral("missing")), QStringLiteral("*.*"), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listFilesByMask(c.folder, c.mask), c.names) << c.folder.toStdString() << " " << c.mask.toStdString();
  }
}

TEST_F(FolderFilesTest, FreeFileNameNeverNamesAnExistingEntry) {
  for (const char* name : {"orders.xml", "orders_1.xml", "README", ".profile", "archive.tar.gz"}) {
    writeBytes(path(QString::fromLatin1(name)), "x");
  }
  QDir(dir.path()).mkdir(QStringLiteral("taken"));
  struct Case {
    const char* name;
    const char* free;
  } cases[] = {
      {"new.xml", "new.xml"},          {"orders.xml", "orders_2.xml"}, {"ORDERS.xml", "ORDERS.xml"},
      {"README", "README_1"},          {".profile", ".profile_1"},     {"archive.tar.gz", "archive.tar_1.gz"},
      {"taken", "taken_1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(freeFileName(dir.path(), QString::fromLatin1(c.name)), QString::fromLatin1(c.free)) << c.name;
  }
}

TEST_F(FolderFilesTest, WritesNewFilesWithoutReplacingWaitingOnes) {
  writeBytes(path(QStringLiteral("order.xml")), "waiting");

  const FolderWrite first = writeNewFile(dir.path() + u'/', QStringLiteral("new.xml"), "one");
  ASSERT_TRUE(first.ok) << first.error.toStdString();
  EXPECT_EQ(first.path, path(QStringLiteral("new.xml")));
  EXPECT_TRUE(first.error.isEmpty());

  const FolderWrite second = writeNewFile(dir.path(), QStringLiteral("order.xml"), "two");
  ASSERT_TRUE(second.ok) << second.error.toStdString();
  EXPECT_EQ(second.path, path(QStringLiteral("order_1.xml")));

  EXPECT_EQ(readBytes(path(QStringLiteral("new.xml"))), QByteArray("one"));
  EXPECT_EQ(readBytes(path(QStringLiteral("order.xml"))), QByteArray("waiting"));
  EXPECT_EQ(readBytes(path(QStringLiteral("order_1.xml"))), QByteArray("two"));
  // Nothing of the hidden work files is left behind.
  EXPECT_EQ(allEntries(dir.path()),
            (QStringList{QStringLiteral("new.xml"), QStringLiteral("order.xml"), QStringLiteral("order_1.xml")}));

  const FolderWrite lost = writeNewFile(path(QStringLiteral("missing")), QStringLiteral("x.xml"), "three");
  EXPECT_FALSE(lost.ok);
  EXPECT_TRUE(lost.path.isEmpty());
  EXPECT_TRUE(lost.error.contains(path(QStringLiteral("missing")))) << lost.error.toStdString();
  EXPECT_FALSE(writeNewFile(QString(), QStringLiteral("x.xml"), "four").ok);
}

TEST_F(FolderFilesTest, CopiesIntoAFolderUnderAFreeNameAndKeepsTheSource) {
  QDir(dir.path()).mkdir(QStringLiteral("pickup"));
  QDir(dir.path()).mkdir(QStringLiteral("orders"));
  const QString source = path(QStringLiteral("pickup/a.xml"));
  const QByteArray content(200 * 1024, 'o');  // more than one copy block
  writeBytes(source, content);
  writeBytes(path(QStringLiteral("orders/a.xml")), "waiting");

  const FolderWrite copy = copyToNewFile(source, path(QStringLiteral("orders")), QStringLiteral("a.xml"));
  ASSERT_TRUE(copy.ok) << copy.error.toStdString();
  EXPECT_EQ(copy.path, path(QStringLiteral("orders/a_1.xml")));
  EXPECT_EQ(readBytes(copy.path), content);
  EXPECT_EQ(readBytes(path(QStringLiteral("orders/a.xml"))), QByteArray("waiting"));
  EXPECT_EQ(readBytes(source), content);

  const FolderWrite missing =
      copyToNewFile(path(QStringLiteral("pickup/gone.xml")), path(QStringLiteral("orders")), QStringLiteral("gone.xml"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains(QStringLiteral("gone.xml"))) << missing.error.toStdString();
  EXPECT_EQ(allEntries(path(QStringLiteral("orders"))), (QStringList{QStringLiteral("a.xml"), QStringLiteral("a_1.xml")}));
}

TEST_F(FolderFilesTest, CompleteCopyReplacesTheTargetOnlyWhenItSucceeds) {
  QDir(dir.path()).mkdir(QStringLiteral("archive"));
  const QString source = path(QStringLiteral("a.xml"));
  const QString target = path(QStringLiteral("archive/a.xml"));
  writeBytes(source, "new content");
  writeBytes(target, "old");

  QString error;
  EXPECT_TRUE(copyFileComplete(source, QString(target).replace(u'/', u'\\'), &error)) << error.toStdString();
  EXPECT_EQ(readBytes(target), QByteArray("new content"));
  EXPECT_EQ(readBytes(source), QByteArray("new content"));

  writeBytes(target, "old");
  EXPECT_FALSE(copyFileComplete(path(QStringLiteral("missing.xml")), target, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("missing.xml"))) << error.toStdString();
  EXPECT_EQ(readBytes(target), QByteArray("old"));

  // A file copied onto itself, however the path is spelled, must not be emptied.
  EXPECT_FALSE(copyFileComplete(target, path(QStringLiteral("archive/../archive/a.xml")), &error));
  EXPECT_EQ(readBytes(target), QByteArray("old"));
  EXPECT_FALSE(copyFileComplete(source, path(QStringLiteral("no folder/a.xml")), nullptr));
  EXPECT_EQ(allEntries(path(QStringLiteral("archive"))), QStringList{QStringLiteral("a.xml")});
}

TEST_F(FolderFilesTest, SameFolderTest) {
  QDir(dir.path()).mkpath(QStringLiteral("orders/sub"));
  QFile::link(path(QStringLiteral("orders")), path(QStringLiteral("link")));
  const QString orders = path(QStringLiteral("orders"));
  struct Case {
    QString a;
    QString b;
    bool same;
  } cases[] = {
      {orders, orders + u'/', true},
      {orders, QString(orders).replace(u'/', u'\\') + u'\\', true},
      {orders, path(QStringLiteral("orders/sub/..")), true},
      {orders, path(QStringLiteral("link")), true},
      {path(QStringLiteral("gone")), path(QStringLiteral("gone/")), true},
      {orders, path(QStringLiteral("orders/sub")), false},
      {orders, path(QStringLiteral("Orders")), false},
      {orders, QString(), false},
      {QString(), QString(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSameFolder(c.a, c.b), c.same) << c.a.toStdString() << " | " << c.b.toStdString();
  }
}

}  // namespace
}  // namespace zamo
