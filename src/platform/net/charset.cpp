/*
 * Finds the charset named in a Content-Type value and decodes bytes by it. decodeCharset() trims
 * and lower-cases the name, then tries the Western single-byte table, Qt's own decoders and iconv
 * in that order, with UTF-8 as the last resort. The name tests compare exactly, so they depend on
 * that lower-casing.
 */
#include "platform/net/charset.h"

#include "platform/text/win1252.h"

#include <QList>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace zamo::net {
namespace {

bool isWesternSingleByte(const QByteArray& name) {
  static const char* const kNames[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1",
                                       "l1",         "us-ascii",  "ascii",      "windows-1252", "cp1252",
                                       "x-cp1252"};
  for (const char* known : kNames) {
    if (name == known) return true;
  }
  return false;
}

// Through iconv into UTF-8; an invalid or incomplete sequence gives U+FFFD for its first byte.
// False when iconv does not know the charset.
bool decodeWithIconv(const QByteArray& bytes, const QByteArray& charset, QString& out) {
  iconv_t cd = iconv_open("UTF-8", charset.constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  QByteArray utf8;
  char buffer[4096];
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = static_cast<size_t>(bytes.size());
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    utf8.append(buffer, static_cast<qsizetype>(outPtr - buffer));
    // E2BIG only means that the 4096-byte buffer is full: its content is already appended, and the
    // loop goes on with the rest of the input. Other failures skip one byte, so the input shrinks
    // and the loop ends.
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      utf8.append("\xEF\xBF\xBD");  // U+FFFD
      ++in;
      --inLeft;
      // Puts the converter back into its initial shift state before it resumes behind the skipped
      // byte.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  out = QString::fromUtf8(utf8);
  return true;
}

}  // namespace

QByteArray charsetOf(const QByteArray& contentType) {
  for (const QByteArray& part : contentType.split(';')) {
    const QByteArray parameter = part.trimmed();
    const qsizetype eq = parameter.indexOf('=');
    if (eq < 0 || parameter.left(eq).trimmed().toLower() != "charset") continue;
    QByteArray value = parameter.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
    return value.trimmed();
  }
  return QByteArray();
}

QString decodeCharset(const QByteArray& bytes, const QByteArray& charset) {
  const QByteArray name = charset.trimmed().toLower();
  // Must precede Qt's lookup, which knows ISO-8859-1 in its strict form: there byte 0x80 is a
  // control character, in Windows-1252 the euro sign.
  if (isWesternSingleByte(name)) return text::fromWin1252(bytes);
  if (!name.isEmpty() && name != "utf-8" && name != "utf8") {
    const auto encoding = QStringConverter::encodingForName(name.constData());
    // System would decode by the locale of the machine, so such a name goes to iconv instead.
    if (encoding && *encoding != QStringConverter::System) {
      QStringDecoder decoder(*encoding);
      return decoder.decode(bytes);
    }
    QString decoded;
    if (decodeWithIconv(bytes, name, decoded)) return decoded;
  }
  QStringDecoder utf8(QStringConverter::Utf8);
  return utf8.decode(bytes);
}

}  // namespace zamo::net
