#include "foundation/ini_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/configuration.h"
#include "foundation/run_state.h"
#include "support/foundation_fixture.h"
#include "support/obeying_permissions.h"
#include "support/persons_copies.h"

namespace zamo {
namespace {

using test::FoundationTest;
using test::readBytes;

class IniFileWriterTest : public FoundationTest {
 protected:
  QString copyOfFixture(const QString& name) {
    const QString file = path(name);
    QFile::copy(test::fixturePath(QStringLiteral("config/ini_engine.ini")), file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
  }
};

// Many edits kept in memory and written once give the file that writing them one at a time, each
// reading the file anew, gives: the writer's own bookkeeping of sections, keys and the lines it
// adds follows the file as it grows.
TEST_F(IniFileWriterTest, EditsInMemoryWrittenOnceEqualEditsWrittenOneByOne) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } edits[] = {
      {"General", "Name", "one"},          // the first of two entries of the key
      {"general", "Added", "1"},           // added to the first of two sections of the name
      {"GENERAL", "Added2", "2"},          // added behind the line added before
      {"General", "added", "3"},           // the added line replaced, its key name kept
      {"Other", "Key", ""},                // an empty value
      {"Other", "More", "Größe €"},        // Windows-1252
      {"New", "A", "a"},                   // a new section at the end
      {"Other", "Late", "x"},              // a section before the new one grows
      {"New", "B", "b"},
      {"Newer", "C", "c"},
      {"new", "a", "changed"},
  };
  const QString oneByOne = copyOfFixture(QStringLiteral("one_by_one.ini"));
  const QString atOnce = copyOfFixture(QStringLiteral("at_once.ini"));
  IniFileWriter writer;
  ASSERT_TRUE(writer.load(atOnce));
  for (const auto& e : edits) {
    const QString section = QString::fromUtf8(e.section);
    const QString key = QString::fromUtf8(e.key);
    const QString value = QString::fromUtf8(e.value);
    ASSERT_TRUE(gbWriteINI(oneByOne, section, key, value, true)) << e.key;
    ASSERT_TRUE(writer.set(section, key, value)) << e.key;
  }
  ASSERT_TRUE(writer.save()) << writer.error().toStdString();
  EXPECT_EQ(readBytes(atOnce), readBytes(oneByOne));
  EXPECT_EQ(gsReadINI(atOnce, QStringLiteral("New"), QStringLiteral("A")), QStringLiteral("changed"));
  EXPECT_EQ(gsReadINI(atOnce, QStringLiteral("Other"), QStringLiteral("More")), QStringLiteral("Größe €"));

  // A new file is built the same way.
  const QString fresh = path(QStringLiteral("fresh.ini"));
  ASSERT_TRUE(writer.load(fresh));
  ASSERT_TRUE(writer.set(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
  ASSERT_TRUE(writer.set(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2")));
  ASSERT_TRUE(writer.set(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3")));
  EXPECT_FALSE(writer.set(QStringLiteral("A"), QStringLiteral("bad"), QStringLiteral("a\nb")));
  ASSERT_TRUE(writer.save());
  EXPECT_EQ(readBytes(fresh), QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"));
}

// A save killed midway leaves its working file beside the configuration (".ZAMO.INI.<hex>.tmp");
// the first save of the next run removes it and names it in the log, and nothing else: not a
// person's copy of the file under any name, not one that changed after the run began, which a save
// beside it may still be writing.
TEST_F(IniFileWriterTest, AKilledSavesWorkingFileGoesAtTheNextRunsSaveAndNothingElse) {
  gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
  const QString file = copyOfFixture(QStringLiteral("ZAMO.INI"));
  const QStringList left{".ZAMO.INI.1f.tmp", ".ZAMO.INI.deadbeef.tmp"};
  const QStringList kept = test::personsCopiesOf(QStringLiteral("ZAMO.INI")) << QStringLiteral(".ZAMO.INI.backup");
  for (const QString& name : left + kept) {
    test::writeChangedAt(path(name), name.toUtf8(), QDateTime::currentDateTime().addSecs(-7200));
  }
  holdRunCourse();
  test::writeBytes(path(QStringLiteral(".ZAMO.INI.3c.tmp")), "being written");
  IniFileWriter writer;
  const bool saved = writer.load(file) && writer.set(QStringLiteral("ZAMO"), QStringLiteral("Key"), QStringLiteral("1")) &&
                     writer.save();
  releaseRunCourse();
  ASSERT_TRUE(saved) << writer.error().toStdString();
  for (const QString& name : left) EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
  for (const QString& name : kept) EXPECT_EQ(readBytes(path(name)), name.toUtf8()) << name.toStdString();
  EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral(".ZAMO.INI.3c.tmp"))));

  QStringList removed = test::readLines(gsLogFile).filter(QStringLiteral("gelöscht"));
  for (QString& line : removed) line = line.section(QStringLiteral(" - "), 1);  // without the time
  EXPECT_EQ(removed, (QStringList{test::sweptLine(path(left[0])), test::sweptLine(path(left[1])),
                                  test::sweptCountLine(dir.path(), 2)}));
}

// The file's own protection decides, as it does for the profile functions: a read-only file is
// not replaced, although its folder would let a new file take its place.
TEST_F(IniFileWriterTest, AReadOnlyFileIsNeverReplaced) {
  const QString file = copyOfFixture(QStringLiteral("locked.ini"));
  ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);
  const QByteArray before = readBytes(file);
  IniFileWriter writer;
  bool saved = true;
  bool oneKeyWritten = true;
  {
    const test::ObeyingPermissions obeying;
    ASSERT_TRUE(writer.load(file));
    ASSERT_TRUE(writer.set(QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("new")));
    saved = writer.save();
    oneKeyWritten = gbWriteINI(file, QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("new"), false);
  }
  EXPECT_FALSE(saved);
  EXPECT_FALSE(oneKeyWritten);
  EXPECT_EQ(writer.error(), QStringLiteral("Permission denied"));
  EXPECT_EQ(readBytes(file), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("locked.ini")});

  IniFileWriter unnamed;
  EXPECT_FALSE(unnamed.load(QString()));
  EXPECT_FALSE(unnamed.error().isEmpty());
}

}  // namespace
}  // namespace zamo
