/*
 * Checks file helpers on real files in the fixture's temporary folder: existence, configured
 * paths, appending, reading with decoding, and splitting paths. Contents are compared byte by byte
 * where encoding or line ends matter. Reading also depends on two globals, the conversion setting
 * in cfg and the log file name, so the tests set both and compare the log lines as well as the
 * returned text.
 */
#include "foundation/file_utils.h"

#include <gtest/gtest.h>

#include <QDir>

#include "foundation/configuration.h"
#include "foundation/replace_patterns.h"
#include "foundation/run_guard.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

using test::readBytes;
using test::readLines;
using test::writeBytes;

class FileUtilsTest : public test::FoundationTest {
 protected:
  // Keeps the log inside the temporary folder, where the reading test can delete it and compare
  // its lines.
  FileUtilsTest() { gsLogFile = path(QStringLiteral("test.LOG")); }
};

TEST_F(FileUtilsTest, FileExistsOnlyForRegularFiles) {
  writeBytes(path(QStringLiteral("file.txt")), "x");
  QDir(dir.path()).mkdir(QStringLiteral("folder"));
  struct Case {
    QString path;
    bool exists;
  } cases[] = {
      {path(QStringLiteral("file.txt")), true},
      {path(QStringLiteral("file.txt")) + u'\\', true},  // one trailing separator is dropped
      {path(QStringLiteral("file.txt")) + u'/', true},
      {path(QStringLiteral("folder")), false},
      {path(QStringLiteral("folder")) + u'\\', false},
      {path(QStringLiteral("folder")) + u'/', false},
      {path(QStringLiteral("missing.txt")), false},
      {QString(), false},
      {QStringLiteral("\\"), false},
  };
  // Dropping the separator does not turn a folder into a file, and a lone "\" or an empty path is
  // simply not there.
  for (const auto& c : cases) EXPECT_EQ(gbFileExists(c.path), c.exists) << c.path.toStdString();
}

// Configuration files carried over from Windows write their paths with "\"
// (ReplacePatternsFile={ZAMOROOT}\Patterns.INI): every reader of a configured path takes them.
TEST_F(FileUtilsTest, ConfiguredPathsWithBackslashesWorkWhereverAFileIsOpened) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  const auto inSub = [&](const char* name) { return path(QStringLiteral("sub/") + QLatin1String(name)); };
  // Every slash is replaced, including those of the temporary folder's own path, so a reader that
  // converts just the last part would fail.
  const auto windowsStyle = [&](const char* name) { return QString(inSub(name)).replace(u'/', u'\\'); };
  writeBytes(inSub("Patterns.INI"), "a=b\r\n");
  writeBytes(inSub("Names.INI"), "x=y\r\n");
  writeBytes(inSub("text.txt"), "content");
  writeBytes(inSub("cfg.INI"), "[S]\r\nK=v\r\n");
  writeBytes(inSub("u1.jpg"), "");

  QString patterns = windowsStyle("Patterns.INI");
  EXPECT_TRUE(gbFileExists(patterns));
  EXPECT_EQ(gsApplyReplacePatterns(QStringLiteral("a"), false, patterns), QStringLiteral("b"));
  // This pattern file is found through the configuration, whereas the call above gets its path as
  // an argument.
  cfg.ReplaceFilenamesPatternsFile = windowsStyle("Names.INI");
  EXPECT_EQ(gsReplaceFilenamePatterns(QStringLiteral("x.jpg")), QStringLiteral("y.jpg"));
  // The result holds the bare file name without its folder, and a file of zero bytes is still
  // collected.
  EXPECT_EQ(gsCollectUploadFiles(windowsStyle("*.jpg"), QStringLiteral(","), QStringLiteral("none"), 0),
            QStringLiteral("u1.jpg"));
  EXPECT_EQ(gsReadTextFile(windowsStyle("text.txt")), QStringLiteral("content"));
  EXPECT_EQ(gsReadINI(windowsStyle("cfg.INI"), QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("v"));
  EXPECT_TRUE(gbWriteINI(windowsStyle("cfg.INI"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("w"), false));
  // The value is changed in place, with the section and the CRLF line ends kept.
  EXPECT_EQ(readBytes(inSub("cfg.INI")), "[S]\r\nK=w\r\n");
  AppendLineToFile(windowsStyle("out.txt"), QStringLiteral("line"), false);
  EXPECT_EQ(readBytes(inSub("out.txt")), "line\r\n");
  // The lock path comes back with forward slashes, so the backslash spelling leads to the same
  // lock file beside the configuration.
  EXPECT_EQ(ConfigurationLock::lockFileOf(windowsStyle("cfg.INI")), inSub("cfg.INI.lock"));
}

TEST_F(FileUtilsTest, AppendsLinesInWindows1252) {
  const QString file = path(QStringLiteral("lines.txt"));
  AppendLineToFile(file, QStringLiteral("erste"), true);  // a missing file is created
  AppendLineToFile(file, QStringLiteral("Straße €"), true);
  AppendLineToFile(file, QStringLiteral("Ω and ✓"), true);  // outside the code page
  AppendLineToFile(file, QStringLiteral("next"), true);
  // In Windows-1252 the euro sign is the single byte 80, and each character the code page lacks
  // becomes one "?". The literal is split after \xDF because the following "e" would otherwise be
  // read as another hex digit.
  EXPECT_EQ(readBytes(file), QByteArray("erste\r\nStra\xDF" "e \x80\r\n? and ?\r\nnext\r\n"));

  AppendLineToFile(file, QStringLiteral("replaced"), false);
  // With false as the last argument the earlier four lines are gone, not added to.
  EXPECT_EQ(readBytes(file), QByteArray("replaced\r\n"));
  AppendLineToFile(path(QStringLiteral("missing folder/x.txt")), QStringLiteral("lost"), true);
  // Appending into a missing folder neither throws nor creates the folder; the line is dropped.
  EXPECT_FALSE(QDir(path(QStringLiteral("missing folder"))).exists());
}

// A byte order mark or an early UTF-8 declaration makes the reader decode the file and log that it
// did. Without either, or with conversion switched off, the bytes are taken as Windows-1252, so
// the mark itself shows up as three characters in the "off.xml" row.
TEST_F(FileUtilsTest, ReadsTextFilesAndDecodesUtf8) {
  const QByteArray bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    QByteArray bytes;
    bool convert;
    QString expected;
    QString logLine;  // behind the time
  } cases[] = {
      {"ansi.txt", "Gr\xFC\xDF" "e aus K\xF6ln", true, QStringLiteral("Grüße aus Köln"), QString()},
      {"bom.xml", bom + "<a>Gr\xC3\xBC\xC3\x9F" "e</a>", true, QStringLiteral("<a>Grüße</a>"),
       QStringLiteral("Datei '%1' ist im UTF-8 Format, Datei wird nach ANSI-Format konvertiert ...")},
      {"declared.xml", "<?xml version=\"1.0\" ENCODING=\"UTF-8\"?><a>\xC3\xA4</a>", true,
       QStringLiteral("<?xml version=\"1.0\" ENCODING=\"UTF-8\"?><a>ä</a>"),
       QStringLiteral("Datei '%1' ist im UTF-8 Format, Datei wird nach ANSI-Format konvertiert ...")},
      // Characters beyond the few two-byte lead bytes: the euro sign and the low quotation mark.
      {"euro.xml", bom + "\xE2\x82\xAC 5 \xE2\x80\x9E" "Zitat\xE2\x80\x9C \xF0\x9F\x98\x80", true,
       QStringLiteral("€ 5 „Zitat“ ") + QString::fromUcs4(U"\U0001F600", 1),
       QStringLiteral("Datei '%1' ist im UTF-8 Format, Datei wird nach ANSI-Format konvertiert ...")},
      // Only the mark at the very start of the file goes; a U+FEFF inside is a character.
      {"inner.xml", bom + "a" + bom + "b", true, QStringLiteral("a\uFEFFb"),
       QStringLiteral("Datei '%1' ist im UTF-8 Format, Datei wird nach ANSI-Format konvertiert ...")},
      {"off.xml", bom + "\xC3\xA4", false, QStringLiteral("ï»¿Ã¤"),
       QStringLiteral("!  03.02.26 09:05:07 - WARNUNG: Datei '%1' ist im UTF-8 Format, Konvertierung nach "
                      "ANSI-Format ist deaktiviert")},
      // The declaration counts only within the first 50 characters.
      {"late.xml", QByteArray(50, ' ') + "encoding=\"utf-8\" \xC3\xA4", true,
       QString(50, u' ') + QStringLiteral("encoding=\"utf-8\" Ã¤"), QString()},
      {"empty.txt", QByteArray(), true, QString(), QString()},
  };
  for (const auto& c : cases) {
    // Starts each row with no log, so the comparison below sees the lines of this row alone.
    QFile::remove(gsLogFile);
    cfg.XMLUTF8Convert = c.convert;
    const QString file = path(QString::fromUtf8(c.name));
    writeBytes(file, c.bytes);
    EXPECT_EQ(gsReadTextFile(file), c.expected) << c.name;
    QStringList expectedLog;
    if (!c.logLine.isEmpty()) {
      const QString line = c.logLine.arg(file);
      // Expected lines starting with "!" already carry their time after that sign; the others get
      // the fixture's fixed time put in front.
      expectedLog << (line.startsWith(u'!') ? line : QStringLiteral("03.02.26 09:05:07 - ") + line);
    }
    // For rows without a log line this also proves that nothing was logged.
    EXPECT_EQ(readLines(gsLogFile), expectedLog) << c.name;
  }
  EXPECT_EQ(gsReadTextFile(path(QStringLiteral("missing.txt"))), QString());
  // The last row deleted the log and wrote none, so its absence here shows that reading a missing
  // file returns an empty text silently.
  EXPECT_FALSE(QFile::exists(gsLogFile));
}

// Both kinds of separator count, and the folder part keeps its trailing one. The two parts do not
// always join back to the input: "C:\a\" gives the folder "C:\a\" and the name "a\", and "b.txt"
// gives two empty texts, so a caller with a bare name must handle that itself.
TEST_F(FileUtilsTest, PathAndFileNameParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "b.txt"},
      {"/srv/zamo/b.txt", "/srv/zamo/", "b.txt"},
      {"C:\\a\\", "C:\\a\\", "a\\"},  // a separator in the last position does not count
      {"/srv/a/", "/srv/a/", "a/"},
      {"b.txt", "", ""},              // a bare name has no file-name part
      {"/b.txt", "/", "b.txt"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gsPathOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
    EXPECT_EQ(gsFileNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
  }
}

}  // namespace
}  // namespace zamo
