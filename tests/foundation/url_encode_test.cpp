/*
 * Checks the encoding of a text for a URL: ASCII letters and digits stay, a blank becomes "+", and
 * any other character becomes "%" with the two uppercase hex digits of its Windows-1252 byte. What
 * the code page lacks is encoded as "?", giving %3F.
 */
#include "foundation/url_encode.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

TEST(UrlEncodeTest, Cases) {
  struct Case {
    const char* what;
    // A QString, since a C string would end at the character 0.
    QString text;
    const char* expected;
  } cases[] = {
      {"letters and digits stay", QStringLiteral("AZaz09"), "AZaz09"},
      {"blank and ampersand", QStringLiteral("a b&c"), "a+b%26c"},
      {"bytes below 16 keep two digits", QStringLiteral("\t\n\r"), "%09%0A%0D"},
      {"the character 0", QString(QChar(0)), "%00"},
      {"punctuation", QStringLiteral("-._~/+%"), "%2D%2E%5F%7E%2F%2B%25"},
      {"above 127 by its Windows-1252 byte", QStringLiteral("äÖß"), "%E4%D6%DF"},
      {"euro sign", QStringLiteral("5 €"), "5+%80"},
      {"typographic quotes", QStringLiteral("„x“"), "%84x%93"},
      {"not in the code page", QStringLiteral("Ωx"), "%3Fx"},
      {"a character beyond U+FFFF is one", QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), "a%3Fb"},
      {"letters beyond ASCII do not stay", QStringLiteral("é"), "%E9"},
      {"empty", QString(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(gsURLEncode(c.text).toStdString(), c.expected) << c.what;
}

}  // namespace
}  // namespace zamo
