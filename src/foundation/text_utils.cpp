#include "foundation/text_utils.h"

#include "foundation/convert_helper.h"

namespace zamo {

QString gsReplaceAll(const QString& text, const QString& search, const QString& replacement) {
  if (oConvertHelper.isEmpty(text)) return QString();
  if (search.isEmpty()) return text;
  QString out = oConvertHelper.replace(text, search, replacement);
  if (replacement.contains(search)) return out;
  // A shorter replacement shortens the text with every pass, so the loop ends. A longer one can
  // make new occurrences at the joints without end; such a text stops after as many passes as it
  // had characters, or once it has grown far beyond its size.
  const qsizetype maxPasses = text.size();
  const qsizetype maxSize = text.size() * 16 + 4096;
  for (qsizetype pass = 1; out.contains(search) && pass <= maxPasses && out.size() <= maxSize; ++pass) {
    out = oConvertHelper.replace(out, search, replacement);
  }
  return out;
}

QString gsCutAtNull(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return nul < 0 ? text : text.left(nul);
}

}  // namespace zamo
