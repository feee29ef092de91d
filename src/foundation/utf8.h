#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace zamo {

// UTF-8 held one byte per character, as a UTF-8 file reads in the ANSI code page (Windows-1252).

// The bytes decoded as UTF-8, completely: every well-formed sequence of two, three or four bytes
// becomes its character (beyond U+FFFF a surrogate pair; U+FEFF too, since dropping a byte-order
// mark at the start of a file is the reader's business). A byte that starts no well-formed
// sequence (a stray continuation byte, a bad lead byte, an overlong or surrogate form) stays as
// its Windows-1252 character. When the bytes end inside a sequence, nothing is decoded and the
// whole input comes back as Windows-1252 text.
QString decodeUtf8Bytes(const QByteArray& bytes);

// The same for text whose characters each stand for one byte. Text holding a character that is
// no Windows-1252 byte is not such text and comes back unchanged; so does the empty text.
QString gsUTF8Decode(const QString& text);

// The code point of one UTF-8 sequence of one to four bytes, taken without a test of their form:
// one byte gives its value; two (b0 & 31) * 64 + (b1 & 63); three (b0 & 15) * 4096 +
// (b1 & 63) * 64 + (b2 & 63); four (b0 & 7) * 262144 + (b1 & 63) * 4096 + (b2 & 63) * 64 +
// (b3 & 63). Any other count gives 0.
std::int32_t gnUTF8CodePoint(const QByteArray& bytes);

}  // namespace zamo
