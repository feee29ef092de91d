#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "erp/lookup_support.h"
#include "platform/values/currency.h"
#include "platform/values/variant.h"
#include "transfer/order_fields.h"

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// What the steps of the sales and the purchase position import share. Everything reads the current
// position of the loaded order file (transfer/order_fields.h) and the ERP of the current login.
namespace positions {

// The element reading of the import (transfer/order_fields.h) and the Mandant lookup of the ERP
// layer (erp/lookup_support.h), under the names the position steps use.
using ::zamo::isGiven;
using ::zamo::mandantLookup;
using ::zamo::posElement;

// Every LF of the text replaced by CR LF (a CR already in front of it stays: CR CR LF).
QString withCrLf(const QString& text);

// A quantity, price or percentage of the order file: a text holding "." is read by its leading
// number with "." as decimal point; any other text by the German number format. Raises
// zamo::Error 13 for a text without "." that is no number, 6 beyond the currency's range.
Currency orderAmount(const QString& text);

// Logs at most the first five error entries of the document's error list, each as
// "FEHLER: " + its text (logDocumentErrors of document_import_steps.h).
void logDocumentErrors(ol::Document& document);

// One order position on its way into the document.
struct OrderPosition {
  std::shared_ptr<ol::DocumentPosition> position;
  // The article as the search found it, and its variant (ArticleVariantID until a key replaces it).
  QString articleNo;
  std::int32_t variantId = 0;
  // A position the document held already (taken over, or added for an earlier order position):
  // it is updated, not added again.
  bool matched = false;
  // The product configurator appended the position to the document itself (sales positions).
  bool appendedByConfigurator = false;
};

// A new position of the document for the current order position: attached, given the ERP's second
// initialisation (mode 1) and numbered LineNo when given, else the document's next number for an
// article position. Not appended to the document. Errors of the position reach the caller.
std::shared_ptr<ol::DocumentPosition> newOrderPosition(ol::Document& document);

// Makes the position a text position whose long text is the given ones of ArticleText1 to
// ArticleText4 in this order, each with every LF written as CR LF, joined by CR LF. False, with the
// position unchanged, when none of them is given.
bool makeArticleTextPosition(ol::DocumentPosition& position);

}  // namespace positions
}  // namespace zamo
