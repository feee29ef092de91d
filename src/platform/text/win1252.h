#pragma once

#include <QByteArray>
#include <QString>

namespace zamo::text {

// Windows-1252 ("ANSI") codec with its own table. Every byte maps to a character: the five bytes
// the code page leaves undefined (81, 8D, 8F, 90, 9D) map to the control characters of the same
// number, so any byte sequence survives a round trip. glibc's iconv rejects those five bytes,
// which is why the table lives here.

// Decodes every byte; never fails.
QString fromWin1252(const QByteArray& bytes);

// Encodes text; a character the code page cannot hold (including each surrogate pair) is
// written as "?".
QByteArray toWin1252(const QString& text);

// The byte for one UTF-16 code unit, or -1 when the code page cannot hold it.
int win1252Byte(char16_t ch);

// The character of one byte.
char16_t win1252Char(unsigned char byte);

// True when every character of the text survives encoding.
bool isWin1252(const QString& text);

}  // namespace zamo::text
