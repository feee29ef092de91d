/*
 * Checks helpers that treat a text such as "123|1000000" as a leading text followed by seven
 * flags. The readers split at the first "|": one returns what stands before it, the other turns
 * the characters after it into bits, the first worth 1 and the seventh 64. Further tests go from
 * bits back to text and set or clear bits inside a whole text. The last test depends on
 * cfg.ShopID, global state that has to be set before the stripping call.
 */
#include "foundation/shop_order_flags.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

class ShopOrderFlagsTest : public test::FoundationTest {};

TEST_F(ShopOrderFlagsTest, ReadsFlagTexts) {
  struct Case {
    const char* text;
    const char* flagText;
    // Only "1" sets a flag: in "1x1_1" the places 1, 3 and 5 give 1 + 4 + 16 = 21, while "x" and
    // "_" count as clear.
    std::int16_t bits;
  } cases[] = {
      {"123|0000000", "123", 0},
      {"123|1000000", "123", 1},
      {"123|0000001", "123", 64},
      {"S1A-1001|01", "S1A-1001", 2},  // missing characters count as "0"
      {"S1A-1001|1111111111", "S1A-1001", 127},  // characters after the seventh are ignored
      {"S1A-1001|1x1_1", "S1A-1001", 1 + 4 + 16},
      {"S1A-1001", "S1A-1001", 0},
      {"a|1000000|0100000", "a", 1},  // the first "|" counts
      {"|", "", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gsFlagText(QString::fromLatin1(c.text)).toStdString(), c.flagText) << c.text;
    EXPECT_EQ(gnFlagBits(QString::fromLatin1(c.text)), c.bits) << c.text;
  }
}

TEST_F(ShopOrderFlagsTest, WritesFlagTexts) {
  struct Case {
    std::int16_t bits;
    const char* text;
    const char* display;
  } cases[] = {
      {0, "0000000", "_______"},   {1, "1000000", "1______"}, {2, "0100000", "_1_____"},
      {5, "1010000", "1_1____"},   {16, "0000100", "____1__"}, {127, "1111111", "1111111"},
      {128, "0000000", "_______"},  // beyond the seven flags
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gsBitsToText(c.bits).toStdString(), c.text) << c.bits;
    // Bits above 64 are lost in the text, hence the mask: 128 is written as seven zeros and reads
    // back as 0.
    EXPECT_EQ(gnTextToBits(QString::fromLatin1(c.text)), c.bits & 127) << c.bits;
    EXPECT_EQ(gsFlagBitsDisplay(c.bits).toStdString(), c.display) << c.bits;
  }
}

TEST_F(ShopOrderFlagsTest, SetsAndClearsOneFlag) {
  struct Case {
    const char* text;
    // A bit value, not a position: 4 is the third character. It can hold several bits, as 3 clears
    // the first two characters of "1110000" at once.
    std::int16_t flag;
    bool set;
    const char* expected;
  } cases[] = {
      {"123|0000000", 4, true, "123|0010000"},
      {"123|0010000", 4, true, "123|0010000"},  // already set
      {"123|0010000", 4, false, "123|0000000"},
      {"123|0000000", 4, false, "123|0000000"},  // already clear
      {"123", 1, true, "123|1000000"},
      {"123", 1, false, "123|0000000"},
      {"S1A-1001|0100000", 64, true, "S1A-1001|0100001"},
      {"S1A-1001|01", 1, true, "S1A-1001|1100000"},  // always seven flag characters after
      {"S1A-1001|1110000", 3, false, "S1A-1001|0010000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gsSetFlagBit(QString::fromLatin1(c.text), c.flag, c.set).toStdString(), c.expected)
        << c.text << " flag " << c.flag << " set " << c.set;
  }
}

// The ID is removed only at the start of the text and in the same letter case; an empty ID removes
// nothing.
TEST_F(ShopOrderFlagsTest, StripsTheShopId) {
  struct Case {
    const char* shopId;
    const char* text;
    const char* expected;
  } cases[] = {
      {"SHOP1", "SHOP1A-100|0000000", "A-100|0000000"},
      {"SHOP1", "shop1A-100", "shop1A-100"},
      {"SHOP1", "A-SHOP1", "A-SHOP1"},
      {"SHOP1", "SHOP1", ""},
      {"", "SHOP1A-100", "SHOP1A-100"},
  };
  for (const Case& c : cases) {
    cfg.ShopID = QString::fromLatin1(c.shopId);
    EXPECT_EQ(gsStripShopID(QString::fromLatin1(c.text)).toStdString(), c.expected) << c.shopId << "/" << c.text;
  }
}

}  // namespace
}  // namespace zamo
