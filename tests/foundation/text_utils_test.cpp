#include "foundation/text_utils.h"

#include <gtest/gtest.h>

#include "foundation/utf8.h"
#include "platform/text/win1252.h"

namespace zamo {
namespace {

TEST(TextUtils, ReplaceAllRepeatsUntilTheSearchTextIsGone) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"aaaa", "aa", "a", "a"},
      {"a  b   c", "  ", " ", "a b c"},
      {"$LastOrderID$&x=$LastOrderID$", "$LastOrderID$", "1042", "1042&x=1042"},
      // The replacement holds the search text: one pass, and the call ends.
      {"id=$ID$", "$ID$", "<$ID$>", "id=<$ID$>"},
      {"aa", "a", "aa", "aaaa"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},
      {"ABC", "b", "x", "ABC"},  // letter case counts
      // A replacement that recreates the search text at the joints still ends.
      {"aab", "ab", "bba", "bbbbaa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gsReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.search), QString::fromUtf8(c.replacement)),
              QString::fromUtf8(c.expected))
        << c.text << " / " << c.search << " / " << c.replacement;
  }
  EXPECT_EQ(gsCutAtNull(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd")), QStringLiteral("ab"));
  EXPECT_EQ(gsCutAtNull(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(Utf8, DecodesEverySequence) {
  struct Case {
    QByteArray bytes;
    QString expected;
  } cases[] = {
      {"\xC3\xA4", QStringLiteral("ä")},
      {"\xE2\x82\xAC", QStringLiteral("€")},
      {"\xE2\x80\x9E", QStringLiteral("„")},
      {"\xC2\xA0x", QString(QChar(0xA0)) + u'x'},
      {"\xE1\xBA\x9E", QString(QChar(0x1E9E))},
      {"\xF0\x9F\x98\x80", QString::fromUcs4(U"\U0001F600", 1)},
      // U+FEFF is a character like any other, also at the start of a text.
      {"a\xEF\xBB\xBF" "b", QStringLiteral("a\uFEFFb")},
      {"\xEF\xBB\xBF" "a", QStringLiteral("\uFEFFa")},
      // Bytes that start no well-formed sequence stay as their Windows-1252 characters.
      {"\x80" "a", QStringLiteral("€a")},
      {"\xC3" "A", QStringLiteral("ÃA")},
      {"\xC0\xAF", QStringLiteral("À¯")},              // overlong form
      {"\xED\xA0\x80", QStringLiteral("í\u00A0€")},    // a surrogate
      // A text cut inside a character is not decoded at all.
      {"\xC3\xA4\xC3", QStringLiteral("Ã¤Ã")},
      {"\xC3\xA4\xE2\x82", QStringLiteral("Ã¤â‚")},
      {"", QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeUtf8Bytes(c.bytes), c.expected) << c.bytes.toHex().toStdString();
    EXPECT_EQ(gsUTF8Decode(text::fromWin1252(c.bytes)), c.expected) << c.bytes.toHex().toStdString();
  }
  // Text that is not one byte per character is returned as it is.
  EXPECT_EQ(gsUTF8Decode(QStringLiteral("Ã¤ Ω")), QStringLiteral("Ã¤ Ω"));
}

TEST(Utf8, CodePointOfOneSequence) {
  EXPECT_EQ(gnUTF8CodePoint(QByteArray("A")), 65);
  EXPECT_EQ(gnUTF8CodePoint(QByteArray("\xC3\xA4")), 0xE4);
  EXPECT_EQ(gnUTF8CodePoint(QByteArray("\xE2\x82\xAC")), 0x20AC);
  EXPECT_EQ(gnUTF8CodePoint(QByteArray("\xF0\x9F\x98\x80")), 0x1F600);
  EXPECT_EQ(gnUTF8CodePoint(QByteArray()), 0);
  EXPECT_EQ(gnUTF8CodePoint(QByteArray("abcde")), 0);
}

}  // namespace
}  // namespace zamo
