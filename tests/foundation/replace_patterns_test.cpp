/*
 * Writes small pattern files and checks the text that comes out when their search and replacement
 * pairs are applied. Each test gets its own temporary folder, which also serves as the program
 * folder, so the default file can be tested too. The file name is passed by reference because an
 * empty one is filled in by the call. The loaded table is global state, so it is reset before and
 * after each test.
 */
#include "foundation/replace_patterns.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "platform/text/win1252.h"

namespace zamo {
namespace {

class ReplacePatternsTest : public ::testing::Test {
 protected:
  ReplacePatternsTest() {
    resetFoundationState();
    setProgramFolderOverride(m_dir.path());
  }
  // The body runs while m_dir still exists; members are destroyed only afterwards.
  ~ReplacePatternsTest() override { resetFoundationState(); }

  QString writePatterns(const QString& name, const QString& content) {
    const QString path = m_dir.filePath(name);
    // Opened without the Text flag, so the CR LF in the cases reach the disk unchanged. The file
    // is closed on return, so its content is complete before the loader reads it.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text::toWin1252(content));
    return path;
  }

  QTemporaryDir m_dir;
};

TEST_F(ReplacePatternsTest, PatternFileCases) {
  struct Case {
    const char* what;
    const char* file;  // CR LF between lines
    const char* text;
    const char* expected;
  } cases[] = {
      {"reading stops at an empty line", "a=b\r\n\r\nc=d\r\n", "ac", "bc"},
      {"a section header ends the table", "a=b\r\n[x]\r\nc=d\r\n", "ac", "bc"},
      {"replacement keeps further equal signs", "x==y", "x1", "=y1"},
      {"empty search text is skipped", "=z\r\na=b", "a", "b"},
      {"#228 is a-umlaut", "ae=#228", "Baer", "B\xC3\xA4r"},
      {"#013#010 takes the last three digits", "|=#1013", "a|b", "a\rb"},
      {"VBCRLF as search text", "VBCRLF=|", "a\r\nb\r\nc", "a|b|c"},
      {"vbcrlf as replacement, any case", "|=vbcrlf", "a|b", "a\r\nb"},
      {"a pair applies until its search text is gone", "aa=a", "aaaa", "a"},
      {"replacement containing its search text: one pass", "a=aa", "aba", "aabaa"},
      {"pairs apply in file order", "a=b\r\nb=c", "ab", "cc"},
      {"code above 255 is skipped", "a=#999\r\nb=c", "ab", "ac"},
      {"blanks belong to the texts", " a = b ", "x a y", "x b y"},
  };
  int n = 0;
  // Pairs work on the result of earlier ones: with a=b and b=c, "ab" becomes "bb" and then "cc". A
  // pair is repeated while its search text remains, so "aaaa" shrinks to "aa" and "a"; a=aa would
  // never end that way and gets one pass.
  for (const auto& c : cases) {
    QString file = writePatterns(QStringLiteral("p%1.INI").arg(++n), QString::fromUtf8(c.file));
    EXPECT_EQ(gsApplyReplacePatterns(QString::fromUtf8(c.text), false, file), QString::fromUtf8(c.expected)) << c.what;
  }
}

TEST_F(ReplacePatternsTest, HashWithFewerThanThreeDigitsGivesCharacterZero) {
  QString file = writePatterns(QStringLiteral("p.INI"), QStringLiteral("x=#9"));
  // The null character is a real character of the result, which is three characters long.
  EXPECT_EQ(gsApplyReplacePatterns(QStringLiteral("axb"), false, file), QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")));
}

TEST_F(ReplacePatternsTest, StripToFirstTagOnlyWithPairs) {
  QString missing = m_dir.filePath(QStringLiteral("missing.INI"));
  // With no pairs loaded the text comes back unchanged, although stripping was asked for.
  EXPECT_EQ(gsApplyReplacePatterns(QStringLiteral("abc<a>x</a>"), true, missing), QStringLiteral("abc<a>x</a>"));
  QString file = writePatterns(QStringLiteral("p.INI"), QStringLiteral("x=y"));
  EXPECT_EQ(gsApplyReplacePatterns(QStringLiteral("abc<a>x</a>"), true, file), QStringLiteral("<a>y</a>"));
  // With pairs loaded, everything before the first tag goes, so a text without a tag becomes
  // empty.
  EXPECT_EQ(gsApplyReplacePatterns(QStringLiteral("no tag"), true, file), QString());
  EXPECT_EQ(gsApplyReplacePatterns(QString(), true, file), QString());
}

TEST_F(ReplacePatternsTest, EmptyNameMeansTheDefaultFileInTheProgramFolder) {
  writePatterns(QStringLiteral("ReplacePatterns.INI"), QStringLiteral("a=b"));
  QString file;
  EXPECT_EQ(gsApplyReplacePatterns(QStringLiteral("a"), false, file), QStringLiteral("b"));
  // The caller learns which file was used.
  EXPECT_EQ(file, m_dir.path() + QStringLiteral("/ReplacePatterns.INI"));
}

// Nothing is cached: every change of the file applies at once, even a rewrite that keeps its
// size and time stamp.
TEST_F(ReplacePatternsTest, EveryChangeOfTheFileAppliesAtOnce) {
  struct Case {
    const char* change;
    const char* rewrite;  // the file's new content; nullptr: it is removed
    bool keepTimeStamp;
    const char* expected;  // "a" with the patterns of the changed file
    bool loads;            // whether loading the table afterwards finds the file
    std::int16_t pairs;    // in that table
  } cases[] = {
      {"rewritten", "a=cd", false, "cd", true, 1},
      {"rewritten with its size and time stamp", "a=c", true, "c", true, 1},
      {"removed", nullptr, false, "a", false, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const QString name = QStringLiteral("p%1.INI").arg(++n);
    QString file = writePatterns(name, QStringLiteral("a=b"));
    // Taken before the rewrite so it can be put back. "a=b" and "a=c" have the same length, so
    // with the old time stamp only the content tells the two files apart.
    const QDateTime stamp = QFileInfo(file).lastModified();
    // Applying the old pattern first matters: a table kept from this call would show up in the
    // second result.
    EXPECT_EQ(gsApplyReplacePatterns(QStringLiteral("a"), false, file), QStringLiteral("b"));
    if (c.rewrite) {
      writePatterns(name, QString::fromLatin1(c.rewrite));
    } else {
      ASSERT_TRUE(QFile::remove(file));
    }
    if (c.keepTimeStamp) {
      QFile rewritten(file);
      // ReadWrite keeps the content. The stamp is set after the rewrite, since writing would
      // change it again.
      ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
      ASSERT_TRUE(rewritten.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(gsApplyReplacePatterns(QStringLiteral("a"), false, file), QString::fromLatin1(c.expected));
    EXPECT_EQ(gbLoadReplacePatterns(file), c.loads);
    // After the file is removed the count must be 0, so no pairs of the earlier table remain.
    EXPECT_EQ(gnPatternCount, c.pairs);
  }
}

}  // namespace
}  // namespace zamo
