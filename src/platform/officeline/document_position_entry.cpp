// The entry steps of a position that adding accessories walks through: quantity input, follow-up
// with its check flag, and the article's accessory lookup.
#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"

namespace zamo::ol {

void DocumentPosition::computeQuantities(bool /*flag*/, int mode) {
  requireChangeable();
  Currency quantity = m_fields.quantityInput;
  if (mode == 2) quantity = Currency::fromDouble(std::ceil(quantity.toDouble()));
  m_fields.quantity = quantity;
  m_checked = false;
  computeLine();
}

void DocumentPosition::followUp() {
  requireChangeable();
  computeLine();
  m_checked = true;
}

std::int16_t DocumentPosition::accessoryLookupMode() const {
  if (m_article.articleNumber.isEmpty()) return 0;
  Mandant& mandant = document().mandant();
  db::Recordset row = mandant.database().connection().openRecordset(
      QStringLiteral("SELECT Zubehoerermittlung FROM KHKArtikel WHERE Mandant = ? AND Artikelnummer = ?"),
      {Variant::fromInt16(mandant.number()), Variant(m_article.articleNumber)});
  return row.isEOF() ? 0 : row.value(0).toInt16();
}

}  // namespace zamo::ol
