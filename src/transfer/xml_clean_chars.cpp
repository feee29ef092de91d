/*
 * Rebuilds a text character by character, replacing those whose Windows-1252 code isKept rejects.
 */
#include "transfer/xml_clean_chars.h"

#include "platform/text/win1252.h"

namespace zamo {
namespace {

bool isKept(int code) {
  switch (code) {
    case 10:   // LF
    case 13:   // CR
    case 196:  // Ä
    case 214:  // Ö
    case 220:  // Ü
    case 228:  // ä
    case 246:  // ö
    case 252:  // ü
    case 223:  // ß
      return true;
    default:
      break;
  }
  // The gaps are 38, 39 and 96; angle brackets and double quotes lie inside the ranges, so tags
  // survive.
  return (code >= 32 && code <= 37) || (code >= 40 && code <= 95) || (code >= 97 && code <= 127);
}

}  // namespace

QString gsXMLCleanChars(const QString& text) {
  QString cleaned;
  cleaned.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    // Takes both halves of a surrogate pair in one step, which would otherwise give two question
    // marks.
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      cleaned += QLatin1Char('?');
      ++i;
      continue;
    }
    cleaned += isKept(text::win1252Byte(ch.unicode())) ? ch : QLatin1Char('?');
  }
  return cleaned;
}

}  // namespace zamo
