#pragma once

#include <QByteArray>
#include <QString>

namespace zamo::net {

// The charset parameter of a Content-Type header value ("text/xml; charset=\"ISO-8859-1\"" gives
// "ISO-8859-1"); empty when there is none.
QByteArray charsetOf(const QByteArray& contentType);

// The bytes decoded by the charset named (letter case ignored). UTF-8 for an empty name. The
// Western single-byte names (ISO-8859-1, Latin-1, US-ASCII, Windows-1252) decode with the
// system's Windows-1252 table, which holds every ISO-8859-1 character; UTF-16 and UTF-32 with a
// byte-order mark or the order their name gives; any other name through the C library's iconv,
// and as UTF-8 when iconv does not know it. Invalid sequences become U+FFFD; nothing raises.
QString decodeCharset(const QByteArray& bytes, const QByteArray& charset);

}  // namespace zamo::net
