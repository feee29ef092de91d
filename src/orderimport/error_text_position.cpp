/*
 * Replaces an unusable article position by a text position that shows the order's own data, so the
 * wish of the customer stays readable in the document.
 */
#include "orderimport/error_text_position.h"

#include "orderimport/position_support.h"
#include "platform/officeline/document_position.h"

namespace zamo {

using positions::posElement;

bool SetPositionErrorText(const QString& articleNo, ol::DocumentPosition& position) {
  const QString lineEnd = QStringLiteral("\r\n");
  QString text = QStringLiteral("Fehlerhafte oder fehlende Artikelnummer: ") + articleNo;
  for (int n = 1; n <= 4; ++n) {
    const QString articleText = posElement(QStringLiteral("ArticleText") + QString::number(n));
    // Gaps are allowed: with texts 1 and 3 given, both appear without an empty line between them.
    if (articleText.isEmpty()) continue;
    text += lineEnd + positions::withCrLf(articleText);
  }
  text += lineEnd + QStringLiteral("Menge:") + posElement(QStringLiteral("Quantity"));
  text += lineEnd + QStringLiteral("Preis:") + posElement(QStringLiteral("Price"));
  ol::PositionFields& fields = position.fields();
  fields.kind = ol::kTextPosition;
  fields.longText = text;
  return true;
}

}  // namespace zamo
