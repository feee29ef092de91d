// The text decoders: UTF-8 held one byte per character, and the Windows-1252 codec.
//
// Input: any bytes.
// Properties:
// - valid UTF-8 decodes as Qt's own decoder decodes it (a byte-order mark at the start kept as
//   the character it is: dropping it is the file reader's business);
// - decoding the bytes and decoding their Windows-1252 characters give the same text;
// - every byte survives a round trip through the Windows-1252 codec.
#include <QStringDecoder>

#include "foundation/utf8.h"
#include "fuzz_support.h"
#include "platform/text/win1252.h"

using zamo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString decoded = zamo::decodeUtf8Bytes(bytes);

  // Stateless: a text cut inside a character is an error, not a character still to come.
  QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QString byQt = qt.decode(bytes);
  if (!qt.hasError()) {
    check(decoded == byQt, "valid UTF-8 decodes as Qt decodes it", QString::fromLatin1(bytes.toHex()));
  }

  const QString characters = zamo::text::fromWin1252(bytes);
  check(characters.size() == bytes.size(), "one character per byte", QString::fromLatin1(bytes.toHex()));
  check(zamo::text::toWin1252(characters) == bytes, "bytes survive Windows-1252", QString::fromLatin1(bytes.toHex()));
  if (!bytes.isEmpty()) {
    check(zamo::gsUTF8Decode(characters) == decoded, "text and bytes decode alike", QString::fromLatin1(bytes.toHex()));
  }
  return 0;
}
