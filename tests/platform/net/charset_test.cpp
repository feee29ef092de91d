/*
 * Checks two functions that work on a reply's text: charsetOf picks the charset parameter out of a
 * content type, and decodeCharset turns bytes into a QString by such a name. An absent charset is
 * an empty name, which decodes as UTF-8.
 */
#include "platform/net/charset.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace zamo::net {
namespace {

TEST(CharsetTest, FindsTheCharsetParameter) {
  const struct {
    const char* contentType;
    const char* charset;
  } cases[] = {
      {"text/xml; charset=ISO-8859-1", "ISO-8859-1"},
      {"text/xml;charset=\"windows-1252\"", "windows-1252"},
      {"text/plain; format=flowed; Charset = utf-8 ", "utf-8"},
      {"text/xml", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(charsetOf(c.contentType), QByteArray(c.charset)) << c.contentType;
}

TEST(CharsetTest, DecodesByTheNamedCharset) {
  const struct {
    const char* charset;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"", QByteArray("Gr\xC3\xBC\xC3\x9F\x65"), QStringLiteral("Grüße")},
      {"UTF-8", QByteArray("\xEF\xBB\xBF\xE2\x82\xAC"), QStringLiteral("€")},  // the byte-order mark goes
      {"ISO-8859-1", QByteArray("M\xE4rz"), QStringLiteral("März")},
      {"windows-1252", QByteArray("\x80 5"), QStringLiteral("€ 5")},
      {"iso-8859-15", QByteArray("\xA4"), QStringLiteral("€")},  // through iconv
      {"utf-16le", QByteArray("a\0\xE4\0", 4), QStringLiteral("aä")},
      {"no-such-charset", QByteArray("\xC3\xA4"), QStringLiteral("ä")},  // read as UTF-8
      {"", QByteArray("a\xFF" "b"), QStringLiteral("a\uFFFDb")},
  };
  // An unknown name also falls back to UTF-8, and a byte invalid there, such as 0xFF, becomes
  // U+FFFD instead of failing. The UTF-16 row passes its length 4 because its bytes contain NULs.
  for (const auto& c : cases) EXPECT_EQ(decodeCharset(c.bytes, c.charset), c.text) << c.charset;
}

}  // namespace
}  // namespace zamo::net
