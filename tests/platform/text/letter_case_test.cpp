#include "platform/text/letter_case.h"

#include <gtest/gtest.h>

namespace zamo::text {
namespace {

// One character in, one character out, as the database's LOWER and UPPER change letter case.
TEST(LetterCase, ChangesEachCharacterOnItsOwn) {
  const struct {
    const char* text;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"Straße ẞ", "straße ß", "STRAßE ẞ"},
      {"İstanbul Işık", "İstanbul işık", "İSTANBUL IŞIK"},
      {"ǅ", "ǆ", "Ǆ"},                  // a title-case letter
      {"𐐀𐐨 x", "𐐨𐐨 x", "𐐀𐐀 X"},        // outside the basic plane, kept whole
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(lowerEachCharacter(text), QString::fromUtf8(c.lower)) << c.text;
    EXPECT_EQ(upperEachCharacter(text), QString::fromUtf8(c.upper)) << c.text;
    EXPECT_EQ(lowerEachCharacter(text).size(), text.size()) << c.text;
  }
}

}  // namespace
}  // namespace zamo::text
