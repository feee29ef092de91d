/*
 * Copies the order's values for one position into the fields of an ERP document position.
 * SetPositionArticleData runs the steps in a fixed order, because later ones read what earlier
 * ones wrote: the net/gross conversion uses the position's tax code, and a unit switch copies the
 * quantity. A price from the order and a price from the ERP take separate paths, which meet again
 * at the discount. The remaining steps write delivery date, stock place, texts and booking data,
 * and finishArticleData closes the position.
 */
#include "orderimport/position_article_data.h"

#include "erp/master_data_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "orderimport/position_stock_checks.h"
#include "orderimport/position_stock_place.h"
#include "orderimport/position_support.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

using positions::isGiven;
using positions::orderAmount;
using positions::posElement;
using positions::withCrLf;

constexpr std::int16_t kDefaultPriceDecimals = 2;
// Applies to the first two article texts only; the later ones are taken in full length.
constexpr int kShortTextLength = 50;
// Variant run marks: the first position of a run of one article's variants, and the ones after it.
constexpr std::int16_t kRunStart = 2;
// For positions with variants of articles A, A, B in this order the marks are 2, 1, 2.
constexpr std::int16_t kRunContinued = 1;

void traceArticle(const QString& text) { WriteLogExtended(gsLogFile, text); }

// A factor of 0 counts as 1, so that the division in switchUnit has no zero divisor.
double unitFactor(double value) { return value == 0 ? 1.0 : value; }

// The position switches to the order's unit, which is the article's base unit: the quantity
// becomes the base quantity as it stands, the purchase price is restated per base unit, and the
// first stock entry of a stock-managed article takes both quantities.
void switchUnit(ol::Document& document, ol::DocumentPosition& position, const QString& unit, bool withPriceDetermination) {
  // Expects the quantity to be set already, since it is copied as the base quantity. Example for
  // the purchase price: 120 with the factors 12 and 0 becomes 120 / (12 * 1) = 10.
  ol::PositionFields& fields = position.fields();
  fields.unit = unit;
  fields.baseQuantity = fields.quantity;
  fields.unitKind = 0;
  // Runs once unit and quantities stand and before the division below, so that a purchase price
  // set by the determination is restated as well. Callers with a price from the order pass false
  // and write their own price afterwards.
  if (withPriceDetermination) DeterminePositionPrice(document, position);
  const ol::PositionArticle& article = position.article();
  fields.purchasePrice = Currency::fromDouble(fields.purchasePrice.toDouble() /
                                              (unitFactor(article.unitFactor1) * unitFactor(article.unitFactor2)));
  // With the base quantity set by hand the ERP no longer allocates the stock itself. A Mandant
  // without stock places leaves a stock-managed position without entry: nothing to bring along.
  if (article.stockManaged && position.stockLocations().count() > 0) {
    // The entries count from 1, so item(1) is the first one.
    ol::StockLocationEntry& entry = position.stockLocations().item(1);
    entry.quantity = fields.quantity;
    entry.baseQuantity = fields.baseQuantity;
  }
}

void setQuantity(ol::DocumentPosition& position) {
  const QString quantity = posElement(QStringLiteral("Quantity"));
  traceArticle(QStringLiteral("Menge setzen: ") + quantity);
  ol::PositionFields& fields = position.fields();
  // A position without Quantity counts as one piece rather than none.
  fields.quantity = isGiven(quantity) ? orderAmount(quantity) : Currency::fromInt(1);
  const QString formula = posElement(QStringLiteral("QuantityVKCalc"));
  const QString dimension = posElement(QStringLiteral("QuantityVKDim"));
  // Formula and dimension are only taken as a pair; with one of them missing both fields stay as
  // they are.
  if (isGiven(formula) && isGiven(dimension)) {
    traceArticle(QStringLiteral("Mengenberechnung setzen: ") + formula + u'/' + dimension);
    fields.quantityFormula = formula;
    fields.dimensionText = dimension;
  }
}

// Called at the end of both price paths, so the order's discount is written after any price
// determination. Without Discount the value already on the position stays.
void setDiscount(ol::DocumentPosition& position) {
  const QString discount = posElement(QStringLiteral("Discount"));
  traceArticle(QStringLiteral("Positions-Rabatt: ") + discount);
  if (isGiven(discount)) position.fields().discount = orderAmount(discount);
}

// The price the order gives, in the document's price mode.
void setOrderPrice(ol::Document& document, ol::DocumentPosition& position, const QString& price) {
  ol::PositionFields& fields = position.fields();
  const QString unit = posElement(QStringLiteral("QuantityUnit"));
  traceArticle(QStringLiteral("Mengeneinheit setzen: ") + unit);
  // No price determination here, because the order's price is written right after. Any other unit
  // in the order leaves the position's unit and quantities alone.
  if (unit == position.article().baseUnit) switchUnit(document, position, unit, false);

  traceArticle(QStringLiteral("Preis setzen: ") + price);
  fields.price = orderAmount(price);
  // Has to follow the assignment of the price, and is called before the conversion between net and
  // gross.
  position.priceFollowUp();

  traceArticle(QStringLiteral("NKS Preis setzen"));
  fields.priceDecimals = gnPriceListDecimals(gnKtoPriceList(document.recipientAccount()), document.head().period,
                                             kDefaultPriceDecimals);

  traceArticle(QStringLiteral("Netto/Brutto-Berechnung"));
  // Needs the order's price in the field and the tax code already set by SetPositionTaxCode, whose
  // rate it applies.
  ConvertPositionPriceMode(document, position);

  const QString buyPrice = posElement(QStringLiteral("BuyPrice"));
  traceArticle(QStringLiteral("EK-Preis eintragen: ") + buyPrice);
  // Written after switchUnit, so a BuyPrice from the order is not divided by the unit factors. The
  // net/gross conversion does not touch it either.
  if (isGiven(buyPrice)) fields.purchasePrice = orderAmount(buyPrice);
  setDiscount(position);
  // Set on this path only; setErpPrice leaves the mark alone.
  fields.priceMark = -1;
}

// No price in the order: the ERP's price, in the order's unit.
void setErpPrice(ol::Document& document, ol::DocumentPosition& position) {
  const QString unit = posElement(QStringLiteral("QuantityUnit"));
  if (!isGiven(unit)) {
    DeterminePositionPrice(document, position);
  } else {
    traceArticle(QStringLiteral("Mengeneinheit setzen: ") + unit);
    // A unit other than the base unit is not written to the position: the price is determined for
    // the unit it already has. Only the base unit leads to the switch.
    if (unit != position.article().baseUnit) {
      DeterminePositionPrice(document, position);
    } else {
      switchUnit(document, position, unit, true);
      position.priceFollowUp();
    }
  }
  setDiscount(position);
}

// A text that is not given leaves what the position already holds. ArticleText4 goes to longText
// and not to the fourth entry of texts, while ArticleText5 goes to index 4.
void setTexts(ol::DocumentPosition& position, bool hadTakenOver, bool matched) {
  traceArticle(QStringLiteral("Artikeltexte: ") + posElement(QStringLiteral("ArticelText1")));
  ol::PositionFields& fields = position.fields();
  const QString text1 = posElement(QStringLiteral("ArticleText1"));
  // The cut comes after withCrLf, so characters added there count towards the 50.
  if (isGiven(text1)) fields.texts.at(0) = withCrLf(text1).left(kShortTextLength);
  const QString text2 = posElement(QStringLiteral("ArticleText2"));
  if (isGiven(text2)) fields.texts.at(1) = withCrLf(text2).left(kShortTextLength);
  const QString text3 = gsXMLPosData(QStringLiteral("ArticleText3"), true, true);
  if (isGiven(text3)) fields.texts.at(2) = withCrLf(text3);
  const QString text4 = gsXMLPosData(QStringLiteral("ArticleText4"), true, true);
  if (isGiven(text4)) fields.longText = withCrLf(text4);
  const QString text5 = gsXMLPosData(QStringLiteral("ArticleText5"), true, true);
  if (isGiven(text5)) fields.texts.at(4) = withCrLf(text5);
  if (hadTakenOver && !matched) {
    // Appended after ArticleText4 was taken, otherwise that assignment would overwrite the note.
    fields.longText += QStringLiteral("\r\n! ACHTUNG: Position nicht aus Referenzbeleg !");
  }
}

// A cost centre, cost objective or G/L account of the order: taken when the ERP knows it, else
// skipped with a warning that names it (`label`).
void setKnownValue(const char* element, const char* label, bool (*known)(const QString&), QString& field,
                   const QString& articleNo) {
  // The known function decides whether the value may be written, and on a miss the field keeps its
  // former content. Element names are plain ASCII, while a label can hold an umlaut, hence the
  // UTF-8 conversion in the warning.
  const QString value = posElement(QString::fromLatin1(element));
  if (!isGiven(value)) return;
  if (known(value)) {
    field = value;
    return;
  }
  WriteLog(gsLogFile, QStringLiteral("WARNUNG: Artikel '") + articleNo + QStringLiteral("' ") + QString::fromUtf8(label) +
                          QStringLiteral(" '") + value + QStringLiteral("' nicht gefunden, Angabe wurde übersprungen"),
           true);
}

}  // namespace

void DeterminePositionPrice(ol::Document& document, ol::DocumentPosition& position) {
  // Cleared first, so that only the entries of this price determination are logged and not those
  // of earlier calls.
  document.errors().clear();
  position.determinePrice();
  positions::logDocumentErrors(document);
}

void SetPositionTaxCode(ol::DocumentPosition& position, const QString& articleNo) {
  const QString taxCode = posElement(QStringLiteral("TaxCode"));
  if (!isGiven(taxCode)) return;
  const std::int16_t code = oConvertHelper.toInt(Variant(taxCode));
  // Compares the converted number with the article's code. On a match neither taxCode nor
  // taxCodeMark is written, so the position is not marked as deviating.
  if (code == position.article().articleTaxCode) {
    traceArticle(QStringLiteral("In XML-Daten angegebener abweichender Steuercode (TaxCode) ") + taxCode +
                 QStringLiteral(" für Artikel ") + articleNo +
                 QStringLiteral(" ist identisch mit Original Steuercode, Angabe wird ignoriert"));
    return;
  }
  position.fields().taxCode = code;
  position.fields().taxCodeMark = 1;
  WriteLog(gsLogFile, QStringLiteral("Abweichender Steuercode ") + taxCode + QStringLiteral(" für Artikel ") + articleNo +
                          QStringLiteral(" eingesetzt"),
           true);
}

// With a rate of 19 a net price of 100 becomes 119 in a gross document, and a gross price of 119
// becomes 100 in a net one. Only the sales price is converted. A second call would convert again,
// so it must run once for each price that is set.
void ConvertPositionPriceMode(ol::Document& document, ol::DocumentPosition& position) {
  ol::PositionFields& fields = position.fields();
  const bool orderPriceGross = oConvertHelper.toBool(Variant(posElement(QStringLiteral("PriceIsGross"))));
  const bool documentGross = document.head().pricesIncludeTax;
  if (documentGross == orderPriceGross) return;
  const double rate = document.mandant().taxRate(fields.taxCode, document.currency().code(), true).rate();
  const double factor = 1.0 + rate / 100.0;
  fields.price = Currency::fromDouble(documentGross ? fields.price.toDouble() * factor : fields.price.toDouble() / factor);
}

void SetPositionDeliveryDate(ol::Document& document, ol::DocumentPosition& position) {
  const QString date = posElement(QStringLiteral("DeliveryDate"));
  traceArticle(QStringLiteral("Liefertermin: ") + date);
  ol::PositionFields& fields = position.fields();
  if (!isGiven(date)) {
    fields.deliveryDate = document.head().deliveryDate;
    fields.deliveryDateKey = document.head().deliveryDateKey;
  } else if (oDateHelper.isDate(Variant(date))) {
    fields.deliveryDate = oDateHelper.toDate(Variant(date));
    // Derived from the date just stored, so that date and key stay in step. A text that is no date
    // changes neither.
    fields.deliveryDateKey = oDateHelper.deliveryDateKey(fields.deliveryDate);
  }
}

void SetPositionBookingData(ol::DocumentPosition& position, const QString& articleNo) {
  ol::PositionFields& fields = position.fields();
  setKnownValue("CostCentre", "Kostenstelle", gbCostCentreExists, fields.costCentre, articleNo);
  // Cost objectives are kept among the cost centres.
  setKnownValue("CostObjective", "Kostenträger", gbCostCentreExists, fields.costObjective, articleNo);
  setKnownValue("AccountNo", "Sachkonto", gbGLAccountExists, fields.glAccount, articleNo);
  const QString vatCode = posElement(QStringLiteral("VatCode"));
  // Unlike the three values above, the VAT code is not looked up first.
  if (isGiven(vatCode)) fields.vatCode = oConvertHelper.toLong(Variant(vatCode));
}

void SetPositionArticleData(ol::Document& document, ol::DocumentPosition& position, const QString& articleNo,
                            bool hadTakenOver, bool matched, QString& lastArticleNo) {
  SetPositionTaxCode(position, articleNo);
  setQuantity(position);
  const QString price = posElement(QStringLiteral("Price"));
  if (isGiven(price)) {
    setOrderPrice(document, position, price);
  } else if (!hadTakenOver) {
    // Without Price and with hadTakenOver neither branch runs: unit, price and discount stay as
    // they are on the position.
    setErpPrice(document, position);
  }
  SetPositionDeliveryDate(document, position);
  SetPositionStockLocation(position, articleNo);
  setTexts(position, hadTakenOver, matched);
  SetPositionBookingData(position, articleNo);

  const ol::PositionArticle& article = position.article();
  // The option is only read for positions with a variant. With the option on, the run mark is not
  // touched.
  if (article.variantId > 0 && !GetMandantOption411()) {
    position.fields().variantRunMark = article.articleNumber != lastArticleNo ? kRunStart : kRunContinued;
  }
  // Remembered for articles without variants too, so that such a position between two variants of
  // one article starts a new run.
  lastArticleNo = article.articleNumber;
  position.finishArticleData(-1, 0);
}

}  // namespace zamo
