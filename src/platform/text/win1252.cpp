/*
 * Converts between Windows-1252 bytes and UTF-16 text through one table for the bytes 0x80 to
 * 0x9F. Decoding indexes the table and encoding searches it, so a value entered twice would break
 * the round trip. The text functions apply these two lookups unit by unit.
 */
#include "platform/text/win1252.h"

#include <array>

namespace zamo::text {
namespace {

// Bytes 0x80 to 0x9F; every other byte is the code point of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char16_t win1252Char(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

int win1252Byte(char16_t ch) {
  // U+0080 to U+009F must go through the search: U+0081 is in the table and gives 0x81, but U+0080
  // is not and gives -1, because byte 0x80 stands for U+20AC.
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return ch;
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == ch) return static_cast<int>(0x80 + i);
  }
  return -1;
}

QString fromWin1252(const QByteArray& bytes) {
  QString out;
  out.resize(bytes.size());
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    dst[i] = QChar(win1252Char(static_cast<unsigned char>(bytes[i])));
  }
  return out;
}

QByteArray toWin1252(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      ++i;  // one character outside the code page, one "?"
      out.append('?');
      continue;
    }
    // A surrogate without its partner gets here, is not in the table and becomes one "?".
    const int b = win1252Byte(ch);
    out.append(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

bool isWin1252(const QString& text) {
  for (QChar ch : text) {
    if (win1252Byte(ch.unicode()) < 0) return false;
  }
  return true;
}

}  // namespace zamo::text
