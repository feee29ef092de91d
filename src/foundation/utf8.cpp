#include "foundation/utf8.h"

#include "platform/text/win1252.h"

namespace zamo {
namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the sequence a lead byte announces; 0 for a byte that cannot lead one.
int sequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Whether a code point is what a sequence of that length may encode (no overlong form, no
// surrogate, nothing beyond U+10FFFF).
bool fitsLength(std::int32_t cp, int length) {
  switch (length) {
    case 2:
      return cp >= 0x80;
    case 3:
      return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
    case 4:
      return cp >= 0x10000 && cp <= 0x10FFFF;
    default:
      return false;
  }
}

}  // namespace

QString decodeUtf8Bytes(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  const auto size = bytes.size();
  for (qsizetype i = 0; i < size;) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const int length = sequenceLength(b);
    if (length == 1) {
      out += QChar(b);
      ++i;
      continue;
    }
    if (length > 1) {
      if (i + length > size) {
        // Only a continuation-free tail can be cut off; a text cut inside a character is not
        // decoded at all.
        bool allContinuations = true;
        for (qsizetype j = i + 1; j < size; ++j) allContinuations = allContinuations && isContinuation(bytes[j]);
        if (allContinuations) return text::fromWin1252(bytes);
      } else {
        bool wellFormed = true;
        for (int j = 1; j < length; ++j) wellFormed = wellFormed && isContinuation(bytes[i + j]);
        if (wellFormed) {
          const std::int32_t cp = gnUTF8CodePoint(bytes.mid(i, length));
          if (fitsLength(cp, length)) {
            // Appended as code units: a conversion from UCS-4 would take U+FEFF for a byte-order
            // mark and drop it, but inside a text it is a character like any other.
            const auto ch = static_cast<char32_t>(cp);
            if (QChar::requiresSurrogates(ch)) {
              out += QChar(QChar::highSurrogate(ch));
              out += QChar(QChar::lowSurrogate(ch));
            } else {
              out += QChar(static_cast<char16_t>(ch));
            }
            i += length;
            continue;
          }
        }
      }
    }
    out += QChar(text::win1252Char(b));
    ++i;
  }
  return out;
}

QString gsUTF8Decode(const QString& text) {
  if (text.isEmpty()) return text;
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar ch : text) {
    const int b = text::win1252Byte(ch.unicode());
    if (b < 0) return text;
    bytes.append(static_cast<char>(b));
  }
  return decodeUtf8Bytes(bytes);
}

std::int32_t gnUTF8CodePoint(const QByteArray& bytes) {
  auto at = [&](int i) { return static_cast<std::int32_t>(static_cast<unsigned char>(bytes[i])); };
  switch (bytes.size()) {
    case 1:
      return at(0);
    case 2:
      return (at(0) & 31) * 64 + (at(1) & 63);
    case 3:
      return (at(0) & 15) * 4096 + (at(1) & 63) * 64 + (at(2) & 63);
    case 4:
      return (at(0) & 7) * 262144 + (at(1) & 63) * 4096 + (at(2) & 63) * 64 + (at(3) & 63);
    default:
      return 0;
  }
}

}  // namespace zamo
