#include "foundation/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <csignal>

#include "foundation/configuration.h"
#include "support/foundation_fixture.h"
#include "support/obeying_permissions.h"

namespace zamo {
namespace {

using test::FoundationTest;
using test::ObeyingPermissions;
using test::readBytes;
using test::readLines;

unsigned modeOf(const QString& file) {
  struct stat st {};
  return stat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class IniFileTest : public FoundationTest {
 protected:
  IniFileTest() {
    ini = path(QStringLiteral("engine.ini"));
    QFile::copy(test::fixturePath(QStringLiteral("config/ini_engine.ini")), ini);
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    original = readLines(ini);
  }
  QString ini;
  QStringList original;
};

TEST_F(IniFileTest, ReadsValuesAsTheProfileFunctionsDo) {
  struct Case {
    const char* section;
    const char* key;
    QString expected;
  } cases[] = {
      {"General", "Name", QStringLiteral("first")},              // first of two keys
      {"GENERAL", "name", QStringLiteral("first")},              // letter case of names
      {" General ", " Name ", QStringLiteral("first")},          // names are trimmed
      {"General", "Spaced Key", QStringLiteral("spaced value")}, // blanks around name and value
      {"General", "Quoted", QStringLiteral("  inner blanks")},   // quotes go, inner blanks stay, trailing go
      {"General", "Single", QStringLiteral("single")},
      {"General", "Half", QStringLiteral("\"open")},             // one quote alone stays
      {"General", "NoEquals line", QString()},                   // a line without "=" is no entry
      {"General", "NoEquals", QString()},
      {"General", "Empty", QString()},
      {"General", "Trailing", QStringLiteral("value")},
      {"General", "Equals", QStringLiteral("a=b")},              // split at the first "="
      {"General", ";Comment", QStringLiteral("semicolon key")},  // no comment syntax
      {"General", "Umlaut", QStringLiteral("Grüße")},            // Windows-1252
      {"General", "Other", QString()},                           // only in the repeated section
      {"General", "Top", QString()},                             // before any section
      {"Other", "Key", QStringLiteral("other")},
      {"Other", "Long", QString(1020, u'x')},                    // cut at 1023, then trailing blanks
      {"Other", "Nul", QStringLiteral("ab")},                    // cut at NUL
      {"Missing", "Key", QString()},
      {"Other", "Missing", QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gsReadINI(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.expected)
        << c.section << "/" << c.key;
  }
  EXPECT_EQ(IniDocument::load(ini).value(QStringLiteral("Other"), QStringLiteral("Long"))->size(), 1023);
  EXPECT_EQ(gsReadINI(path(QStringLiteral("missing.ini")), QStringLiteral("General"), QStringLiteral("Name")),
            QString());
}

TEST_F(IniFileTest, ReadsTheFileAnewEachTime) {
  EXPECT_EQ(gsReadINI(ini, QStringLiteral("Other"), QStringLiteral("Key")), QStringLiteral("other"));
  test::writeBytes(ini, "[Other]\r\nKey=changed underneath\r\n");
  EXPECT_EQ(gsReadINI(ini, QStringLiteral("Other"), QStringLiteral("Key")), QStringLiteral("changed underneath"));
}

// While readings are held (one order's import), a file is taken as first found, present or
// missing, until what the program writes to it; afterwards it is read anew.
TEST_F(IniFileTest, HeldReadingsKeepAFileAsFirstFoundUntilTheProgramWritesIt) {
  const QString missing = path(QStringLiteral("constants.ini"));
  const auto read = [](const QString& file) { return gsReadINI(file, QStringLiteral("Other"), QStringLiteral("Key")); };
  {
    const IniReadingsHeld held;
    EXPECT_EQ(read(ini), QStringLiteral("other"));
    EXPECT_EQ(read(missing), QString());
    test::writeBytes(ini, "[Other]\r\nKey=changed underneath\r\n");
    test::writeBytes(missing, "[Other]\r\nKey=there now\r\n");
    {
      const IniReadingsHeld nested;
      EXPECT_EQ(read(ini), QStringLiteral("other"));
    }
    EXPECT_EQ(read(ini), QStringLiteral("other"));
    EXPECT_EQ(read(missing), QString());
    ASSERT_TRUE(gbWriteINI(ini, QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("written"), false));
    EXPECT_EQ(read(ini), QStringLiteral("written"));
  }
  EXPECT_EQ(read(missing), QStringLiteral("there now"));
}

// A file that has not changed for a while is kept read between calls; every kind of change must
// still be seen at the next call.
TEST_F(IniFileTest, AFileUnchangedForAWhileIsReadAgainWhenItChanges) {
  // Every version gets the same modification time, so that only the other marks tell them apart.
  const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
  const auto writeOld = [&old](const QString& file, const char* bytes) {
    test::writeBytes(file, bytes);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  };
  const auto read = [&] { return gsReadINI(ini, QStringLiteral("S"), QStringLiteral("Key")); };
  writeOld(ini, "[S]\r\nKey=one\r\n");
  EXPECT_EQ(read(), QStringLiteral("one"));
  EXPECT_EQ(read(), QStringLiteral("one"));
  writeOld(ini, "[S]\r\nKey=three\r\n");  // in place, with an old time again
  EXPECT_EQ(read(), QStringLiteral("three"));
  const QString replacement = path(QStringLiteral("replacement.ini"));
  writeOld(replacement, "[S]\r\nKey=seven\r\n");  // the same size, put in its place
  ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(ini).constData()), 0);
  EXPECT_EQ(read(), QStringLiteral("seven"));
  ASSERT_TRUE(QFile::remove(ini));
  EXPECT_EQ(read(), QString());
}

TEST_F(IniFileTest, WritesKeepingEveryOtherLine) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    // The expected file from the original lines.
    std::function<void(QStringList&)> edit;
  } cases[] = {
      {"GENERAL", "name", "new", [](QStringList& l) { l[2] = QStringLiteral("Name=new"); }},
      {"General", "Spaced Key", "v", [](QStringList& l) { l[4] = QStringLiteral("Spaced Key=v"); }},
      // A missing key goes behind the last entry of its section, before the blank line.
      {"general", "Added", "1", [](QStringList& l) { l.insert(14, QStringLiteral("Added=1")); }},
      {"Other", "Added", "2", [](QStringList& l) { l.append(QStringLiteral("Added=2")); }},
      // A line without "=" of that name is no entry, so the key is added.
      {"General", "NoEquals line", "x", [](QStringList& l) { l.insert(14, QStringLiteral("NoEquals line=x")); }},
      {"New Section", "Key", "v", [](QStringList& l) { l << QString() << QStringLiteral("[New Section]") << QStringLiteral("Key=v"); }},
      {"General", "Umlaut", "Größe €", [](QStringList& l) { l[13] = QStringLiteral("Umlaut=Größe €"); }},
  };
  for (const auto& c : cases) {
    QFile::remove(ini);
    QFile::copy(test::fixturePath(QStringLiteral("config/ini_engine.ini")), ini);
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString value = QString::fromUtf8(c.value);
    ASSERT_TRUE(gbWriteINI(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key), value, false)) << c.key;
    QStringList expected = original;
    c.edit(expected);
    EXPECT_EQ(readLines(ini), expected) << c.key;
    EXPECT_EQ(gsReadINI(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key)), value) << c.key;
  }
  // The bytes of the rewritten file: Windows-1252 and CR LF throughout.
  EXPECT_TRUE(readBytes(ini).contains("Umlaut=Gr\xF6\xDF" "e \x80\r\n"));
  EXPECT_EQ(readBytes(ini).count("\r\n"), readBytes(ini).count('\n'));
}

// A file kept with LF line ends (edited on Linux) or with mixed ends stays as it is: only the
// written key's line changes, and an added line ends as the file's lines do.
TEST_F(IniFileTest, AWriteKeepsTheFilesOwnLineEnds) {
  const struct {
    const char* label;
    QByteArray before;
    const char* section;
    const char* key;
    QByteArray after;
  } cases[] = {
      {"LF, a key replaced", "[A]\nx=1\ny=2\n", "A", "x", "[A]\nx=9\ny=2\n"},
      {"LF, a key added", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "[A]\nx=1\nz=9\n\n[B]\ny=2\n"},
      {"LF, a section added", "[A]\nx=1\n", "B", "z", "[A]\nx=1\n\n[B]\nz=9\n"},
      {"mixed ends", "[A]\r\nx=1\ny=2\r\n", "A", "y", "[A]\r\nx=1\ny=9\r\n"},
      {"no end on the last line, replaced", "[A]\nx=1", "A", "x", "[A]\nx=9"},
      {"no end on the last line, added behind it", "[A]\nx=1", "A", "z", "[A]\nx=1\nz=9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::writeBytes(ini, c.before);
    ASSERT_TRUE(gbWriteINI(ini, QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("9"), false));
    EXPECT_EQ(readBytes(ini), c.after);
  }
}

TEST_F(IniFileTest, CreatesAMissingFileReadableByItsOwnerOnly) {
  const QString fresh = path(QStringLiteral("fresh.ini"));
  ASSERT_TRUE(gbWriteINI(fresh, QStringLiteral("Interface"), QStringLiteral("OLPassword"), QStringLiteral("#%#x"), false));
  EXPECT_EQ(readBytes(fresh), QByteArray("[Interface]\r\nOLPassword=#%#x\r\n"));
  EXPECT_EQ(modeOf(fresh), 0600);

  // An existing file keeps its mode through the rename.
  ASSERT_EQ(chmod(QFile::encodeName(ini).constData(), 0640), 0);
  ASSERT_TRUE(gbWriteINI(ini, QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("v"), false));
  EXPECT_EQ(modeOf(ini), 0640);
}

TEST_F(IniFileTest, RefusesValuesAndNamesThatWouldBreakTheFile) {
  const QByteArray before = readBytes(ini);
  struct Case {
    const char* section;
    const char* key;
    QString value;
  } cases[] = {
      {"General", "Name", QStringLiteral("two\r\nlines")},
      {"General", "Name", QStringLiteral("line\nfeed")},
      {"General", "Name", QStringLiteral("carriage\rreturn")},
      {"General", "Name", QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("byte")},
      {"Gen]eral", "Name", QStringLiteral("v")},
      {"General", "Na=me", QStringLiteral("v")},
      {"General", "[Name", QStringLiteral("v")},
      {"", "Name", QStringLiteral("v")},
      {"General", " ", QStringLiteral("v")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(gbWriteINI(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key), c.value, false))
        << c.section << "/" << c.key;
  }
  EXPECT_EQ(readBytes(ini), before);
  EXPECT_FALSE(gbWriteINI(path(QStringLiteral("no/such/folder/x.ini")), QStringLiteral("S"), QStringLiteral("K"),
                          QStringLiteral("v"), false));
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const QByteArray before = readBytes(ini);
  // Files may grow to no more than 512 bytes while the writer runs: the new content cannot be
  // written, as on a full disk.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  limited.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool written = gbWriteINI(ini, QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("new"), false);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(readBytes(ini), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("engine.ini")});
}

// A service account may write its configuration file but not create files beside it.
TEST_F(IniFileTest, AFolderThatRefusesTheTemporaryFileGetsTheFileWrittenInPlace) {
  const QString folder = path(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString file = folder + QStringLiteral("/ZAMO.INI");
  test::writeBytes(file, "[Interface]\r\nIsRunning=100\r\nOLDB=DB\r\n");
  ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0600), 0);
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0500), 0);
  bool written = false;
  bool lineBreakWritten = true;
  bool newFileWritten = true;
  {
    const ObeyingPermissions obeying;
    written = gbWriteINI(file, QStringLiteral("Interface"), QStringLiteral("IsRunning"), QStringLiteral("1"), false);
    lineBreakWritten =
        gbWriteINI(file, QStringLiteral("Interface"), QStringLiteral("OLDB"), QStringLiteral("a\r\nb"), false);
    newFileWritten = gbWriteINI(folder + QStringLiteral("/new.ini"), QStringLiteral("S"), QStringLiteral("K"),
                                QStringLiteral("v"), false);
  }
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0700), 0);

  EXPECT_TRUE(written);
  EXPECT_FALSE(lineBreakWritten);
  EXPECT_FALSE(newFileWritten);
  // The shorter content leaves nothing of the old one behind.
  EXPECT_EQ(readBytes(file), QByteArray("[Interface]\r\nIsRunning=1\r\nOLDB=DB\r\n"));
  EXPECT_EQ(modeOf(file), 0600);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ZAMO.INI")});
}

TEST_F(IniFileTest, EmptyValuesStayAsKeys) {
  ASSERT_TRUE(gbWriteINI(ini, QStringLiteral("Other"), QStringLiteral("Key"), QString(), false));
  EXPECT_TRUE(readLines(ini).contains(QStringLiteral("Key=")));
  ASSERT_TRUE(gbWriteINI(ini, QStringLiteral("Other"), QStringLiteral("Spaces"), QStringLiteral("   "), true));
  EXPECT_TRUE(readLines(ini).contains(QStringLiteral("Spaces=   ")));
}

}  // namespace
}  // namespace zamo
