/*
 * Fills one purchase position from the elements of the current order position, which every step
 * reads for itself instead of receiving them as arguments. The exported function fixes the order
 * of the steps, and the local helpers handle price and texts. A discount or text that the order
 * does not give leaves the position's field untouched, so a taken-over position keeps what it
 * brought along.
 */
#include "orderimport/purchase_position_data.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "orderimport/position_article_data.h"
#include "orderimport/position_stock_place.h"
#include "orderimport/position_support.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"

namespace zamo {
namespace {

using positions::isGiven;
using positions::orderAmount;
using positions::posElement;
using positions::withCrLf;

constexpr int kShortTextLength = 50;

void trace(const QString& text) { WriteLogExtended(gsLogFile, text); }

// The raw order price has to be in the fields before ConvertPositionPriceMode runs, because that
// call receives only the document and the position.
void setPrice(ol::Document& document, ol::DocumentPosition& position, const QString& price) {
  ol::PositionFields& fields = position.fields();
  trace(QStringLiteral("Preis setzen: ") + price);
  fields.price = orderAmount(price);
  ConvertPositionPriceMode(document, position);
  const QString discount = posElement(QStringLiteral("Discount"));
  if (isGiven(discount)) fields.discount = orderAmount(discount);
  fields.priceMark = -1;
}

void setTexts(ol::DocumentPosition& position) {
  ol::PositionFields& fields = position.fields();
  const QString text1 = posElement(QStringLiteral("ArticleText1"));
  // The line ends are converted before the cut, so each added CR counts towards the limit: 50
  // characters containing one LF become 51 and lose the last one.
  if (isGiven(text1)) fields.texts.at(0) = withCrLf(text1).left(kShortTextLength);
  const QString text2 = posElement(QStringLiteral("ArticleText2"));
  if (isGiven(text2)) fields.texts.at(1) = withCrLf(text2).left(kShortTextLength);
  const QString text3 = posElement(QStringLiteral("ArticleText3"));
  if (isGiven(text3)) fields.texts.at(2) = withCrLf(text3);
  const QString text4 = posElement(QStringLiteral("ArticleText4"));
  if (isGiven(text4)) fields.longText = withCrLf(text4);
}

}  // namespace

void SetEKPositionArticleData(ol::Document& document, ol::DocumentPosition& position, const QString& articleNo,
                              bool followUp) {
  SetPositionTaxCode(position, articleNo);
  const QString quantity = posElement(QStringLiteral("Quantity"));
  trace(QStringLiteral("Menge setzen: ") + quantity);
  position.fields().quantity = isGiven(quantity) ? orderAmount(quantity) : Currency::fromInt(1);

  const QString price = posElement(QStringLiteral("Price"));
  if (isGiven(price)) {
    setPrice(document, position, price);
  } else if (!followUp) {
    // Comes after the quantity was set, so a price that depends on the quantity is determined with
    // the order's value.
    DeterminePositionPrice(document, position);
  }
  SetPositionDeliveryDate(document, position);
  SetPositionStockLocation(position, articleNo);
  setTexts(position);
  SetPositionBookingData(position, articleNo);
  position.finishArticleData(-1, 0);
}

}  // namespace zamo
