/*
 * Runs a table of texts through gsXMLCleanChars and compares the whole result, so a character
 * wrongly kept, replaced or dropped shows in its row.
 */
#include "transfer/xml_clean_chars.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

TEST(XmlCleanChars, KeepsOnlyTheSafeCharacters) {
  // Each replaced character gives exactly one "?": the emoji takes two UTF-16 units in the QString
  // and still becomes a single one. The literal "\x0c" "c" is split because the hex escape would
  // otherwise take the following c as a further digit.
  struct Case {
    QString text;
    QString cleaned;
  } cases[] = {
      {QStringLiteral("Müller & Söhne 'A'"), QStringLiteral("Müller ? Söhne ?A?")},
      {QStringLiteral("ÄÖÜäöüß"), QStringLiteral("ÄÖÜäöüß")},
      {QStringLiteral("Café Liège"), QStringLiteral("Caf? Li?ge")},
      {QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
      {QStringLiteral("a\tb\x0c" "c"), QStringLiteral("a?b?c")},
      {QStringLiteral("`x` ~{|}\x7f"), QStringLiteral("?x? ~{|}\x7f")},
      {QStringLiteral(" !\"#$%()*+,-./09:;<=>?@AZ[\\]^_az"), QStringLiteral(" !\"#$%()*+,-./09:;<=>?@AZ[\\]^_az")},
      {QStringLiteral("5 € – «x»"), QStringLiteral("5 ? ? ?x?")},  // Windows-1252 characters beyond the German letters
      {QStringLiteral("&amp;"), QStringLiteral("?amp;")},
      {QStringLiteral("Stern ✓ und 😀"), QStringLiteral("Stern ? und ?")},  // outside the code page; one "?" each
      {QString(), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gsXMLCleanChars(c.text), c.cleaned) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace zamo
