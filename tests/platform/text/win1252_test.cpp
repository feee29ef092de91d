/*
 * Checks the conversion between code page bytes and UTF-16 text in both directions, first over the
 * 256 byte values, then on single characters and a mixed text.
 */
#include "platform/text/win1252.h"

#include <gtest/gtest.h>

namespace zamo::text {
namespace {

TEST(Win1252, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  // The counter is an int because an unsigned char would wrap before 256 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  const QString decoded = fromWin1252(all);
  ASSERT_EQ(decoded.size(), 256);
  EXPECT_EQ(toWin1252(decoded), all);
  EXPECT_TRUE(isWin1252(decoded));
}

TEST(Win1252, CharactersAndBytes) {
  struct Case {
    char16_t ch;
    int byte;  // -1: not in the code page
  } cases[] = {
      {u'A', 0x41},   {u'\u20AC', 0x80}, {u'\u201E', 0x84}, {u'\u0081', 0x81}, {u'\u008D', 0x8D},
      {u'\u008F', 0x8F}, {u'\u0090', 0x90}, {u'\u009D', 0x9D}, {u'\u0178', 0x9F}, {u'\u00E4', 0xE4},
      {u'\u00DF', 0xDF}, {u'\u00FF', 0xFF}, {u'\u0142', -1},  {u'\u0080', -1},  {u'\u20AD', -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win1252Byte(c.ch), c.byte) << "U+" << std::hex << static_cast<int>(c.ch);
    // Rows expecting -1 skip the way back, as the cast would turn -1 into byte 0xFF.
    if (c.byte >= 0) {
      EXPECT_EQ(win1252Char(static_cast<unsigned char>(c.byte)), c.ch);
    }
  }
}

TEST(Win1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The emoji is a surrogate pair, two UTF-16 units, yet becomes a single question mark.
  const QString text = QStringLiteral("Gr\u00FC\u00DFe \u20AC \u0142\u00F3d\u017A ") + QString::fromUcs4(U"\U0001F600") +
                       QStringLiteral("!");
  EXPECT_EQ(toWin1252(text), QByteArray("Gr\xFC\xDF" "e \x80 ?\xF3" "d? ?!"));
  EXPECT_FALSE(isWin1252(text));
}

}  // namespace
}  // namespace zamo::text
