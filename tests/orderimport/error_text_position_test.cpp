/*
 * Checks the text that SetPositionErrorText writes into a document position about a faulty or
 * missing article number. Each case loads one order position, sets a usable article on a new
 * document position and expects the call to turn that into a text position.
 */
#include <gtest/gtest.h>

#include "orderimport/error_text_position.h"
#include "positions_test.h"

namespace zamo::test {
namespace {

class ErrorTextPositionTest : public PositionsTest {};

TEST_F(ErrorTextPositionTest, TextNamesWhatTheOrderAskedFor) {
  struct Case {
    const char* name;
    const char* articleNo;
    Elements elements;
    // Texts come in the order of their numbers, not of the elements, and a line feed becomes CR
    // LF. A missing quantity or price leaves its label standing alone.
    const char* expected;
  } cases[] = {
      {"no texts", "ART-9", {{u8("Quantity"), u8("2")}, {u8("Price"), u8("9.95")}},
       "Fehlerhafte oder fehlende Artikelnummer: ART-9\r\nMenge:2\r\nPreis:9.95"},
      {"only text 3", "ART-9", {{u8("ArticleText3"), u8("Rot")}, {u8("Quantity"), u8("1")}, {u8("Price"), u8("3")}},
       "Fehlerhafte oder fehlende Artikelnummer: ART-9\r\nRot\r\nMenge:1\r\nPreis:3"},
      {"texts in order, line breaks", "ART-9",
       {{u8("ArticleText4"), u8("Vier")}, {u8("ArticleText1"), u8("Eins\nweiter")}, {u8("Quantity"), u8("2,5")}},
       "Fehlerhafte oder fehlende Artikelnummer: ART-9\r\nEins\r\nweiter\r\nVier\r\nMenge:2,5\r\nPreis:"},
      {"no article number, no quantity, no price", "", {}, "Fehlerhafte oder fehlende Artikelnummer: \r\nMenge:\r\nPreis:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadPosition(c.elements);
    auto document = newDocument();
    auto position = newPosition(*document);
    ASSERT_TRUE(position->bSetArtikel(QStringLiteral("100001"), 0));
    EXPECT_TRUE(SetPositionErrorText(u8(c.articleNo), *position));
    EXPECT_EQ(position->fields().kind, ol::kTextPosition);
    EXPECT_EQ(position->fields().longText, u8(c.expected));
  }
}

}  // namespace
}  // namespace zamo::test
