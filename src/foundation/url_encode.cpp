/*
 * Builds the encoded text in one pass over the UTF-16 units, sending whatever is neither letter,
 * digit nor blank through appendByte.
 */
#include "foundation/url_encode.h"

#include "platform/text/win1252.h"

namespace zamo {
namespace {

bool staysAsIs(char16_t ch) {
  return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

void appendByte(QString& out, int byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += u'%';
  out += QLatin1Char(kHex[(byte >> 4) & 0xF]);
  out += QLatin1Char(kHex[byte & 0xF]);
}

}  // namespace

QString gsURLEncode(const QString& text) {
  QString out;
  // Three characters per unit is the longest form, "%" and two digits, so the text needs no
  // regrowth.
  out.reserve(text.size() * 3);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    if (staysAsIs(ch)) {
      out += QChar(ch);
    } else if (ch == u' ') {
      out += u'+';
    } else if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      appendByte(out, '?');
      // Skips the low half, so the pair yields one %3F and not two.
      ++i;
    } else {
      const int byte = text::win1252Byte(ch);
      appendByte(out, byte < 0 ? '?' : byte);
    }
  }
  return out;
}

}  // namespace zamo
