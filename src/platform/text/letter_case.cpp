/*
 * Changes letter case code point by code point, through one helper that both public functions
 * share.
 */
#include "platform/text/letter_case.h"

#include <QChar>
#include <QList>

namespace zamo::text {
namespace {

QString changeCase(const QString& text, bool upper) {
  QString out;
  out.reserve(text.size());
  // toUcs4 joins surrogate pairs, so U+10428 (D801 DC28) is looked up whole and its upper case
  // U+10400 is written back as D801 DC00.
  for (const char32_t c : text.toUcs4()) {
    const char32_t mapped = upper ? QChar::toUpper(c) : QChar::toLower(c);
    if (QChar::requiresSurrogates(mapped)) {
      out += QChar(QChar::highSurrogate(mapped));
      out += QChar(QChar::lowSurrogate(mapped));
    } else {
      out += QChar(static_cast<char16_t>(mapped));
    }
  }
  return out;
}

}  // namespace

QString lowerEachCharacter(const QString& text) { return changeCase(text, false); }

QString upperEachCharacter(const QString& text) { return changeCase(text, true); }

}  // namespace zamo::text
