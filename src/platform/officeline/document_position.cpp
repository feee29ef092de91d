/*
 * Holds one line of a document and works out its article data, stock allocation, price and amount.
 * A position is first attached to an open document, then either filled from the article master by
 * bSetArtikel or copied from a stored row by takeOver; writeTo puts the result into a row for
 * saving. Quantity, price and discount live in m_fields, the article's units and factors in
 * m_article, and computeLine derives the base quantity and line amount from both. After changing
 * these fields directly, a caller has to trigger that computation again. Messages for the user go
 * to the document's error list.
 */
#include "platform/officeline/document_position.h"

#include <algorithm>
#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/accessory_calculators.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/position_stock.h"
#include "platform/officeline/price_lists.h"
#include "platform/officeline/stored_values.h"
#include "platform/officeline/tax_code.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {
namespace {

// The text columns of texts 1 to 5.
const char* const kTextColumns[] = {"Bezeichnung1", "Bezeichnung2", "Zusatztext1", "Zusatztext2", "Zusatztext3"};

// A unit factor of 0 counts as 1.
double factor(double value) { return value == 0 ? 1.0 : value; }

// 10 to the power (price unit - 1): the number of units a price is for.
Currency priceUnitQuantity(std::int16_t priceUnit) {
  // Price unit 1 gives 1 and 3 gives 100. Values below 1 also give 1, and the second loop bound
  // stops the growth at 10 to the power 9.
  std::int64_t units = 1;
  for (int i = 1; i < priceUnit && i < 10; ++i) units *= 10;
  return Currency::fromInt(units);
}

}  // namespace

// Returns false and leaves the position untouched when the document is not initialized or already
// stored. A position that has been appended raises instead, even for the same document. Otherwise
// everything from an earlier use is dropped, so fields must be set after this call, not before it.
bool DocumentPosition::attach(Document& document) {
  if (!document.isInitialized() || document.isStored()) return false;
  if (m_document && m_appended) {
    raise(errors::kInvalidArgument, QStringLiteral("Die Position gehört bereits zu einem Beleg"));
  }
  m_document = &document;
  m_fields = PositionFields();
  m_article = PositionArticle();
  m_userFields.clear();
  m_stockLocations.clear();
  m_components.clear();
  m_lineAmount = Currency();
  m_positionId = 0;
  m_processPositionId = 0;
  m_takenOver = false;
  m_checked = false;
  return true;
}

// Does no work of its own: the mode is ignored and the result only tells whether attach has
// succeeded before.
bool DocumentPosition::initialize(int /*mode*/) { return isAttached(); }

Document& DocumentPosition::document() const {
  if (!m_document) raise(errors::kNotInitialized, QStringLiteral("Die Position gehört zu keinem Beleg"));
  return *m_document;
}

// Goes through document(), so an unattached position raises here as well. Methods that call this
// first may therefore use m_document without a check.
void DocumentPosition::requireChangeable() const {
  if (document().isStored()) {
    raise(errors::kDocumentStored, QStringLiteral("Der Beleg %1 ist bereits gespeichert").arg(m_document->documentId()));
  }
}

// Fills the position from the article and its variant, then allocates stock and determines the
// price. Refusals return false with a message in the document's error list, which is emptied at
// the start. True does not mean an empty list: determinePrice may add a price list problem and
// still go on.
bool DocumentPosition::bSetArtikel(const QString& articleNumber, std::int32_t variantId) {
  requireChangeable();
  Document& doc = *m_document;
  doc.errors().clear();
  if (auto refusal = enterFaultPoint(FaultPoint::SetPositionArticle,
                                     QStringLiteral("bSetArtikel(%1,%2)").arg(articleNumber).arg(variantId), true)) {
    reportRefusal(*refusal, doc.errors());
    return false;
  }
  Mandant& mandant = doc.mandant();
  db::Connection& connection = mandant.database().connection();
  const Variant mandantNumber = Variant::fromInt16(mandant.number());
  // The outer join keeps the article's row when the variant does not exist. AuspraegungID is then
  // NULL, which lets the checks below tell a missing variant from a missing article. The variant
  // is the first parameter because its placeholder stands in the join, ahead of the WHERE clause.
  db::Recordset row = connection.openRecordset(
      QStringLiteral("SELECT a.Artikelnummer, a.Aktiv, a.Steuerklasse, a.Verkaufsmengeneinheit, a.Basismengeneinheit, "
                     "a.UmrechnungsfaktorVK, a.UmrechnungsfaktorVPVK, a.Lagerfuehrung, a.Nachweispflicht, "
                     "a.Stuecklistentyp, a.PreiseinheitVK, a.Bezeichnung1, a.Bezeichnung2, a.Dimensionstext, "
                     "a.Langtext, a.Kostenstelle, a.Kostentraeger, a.SachkontoVK, v.KalkulatorischerEK, "
                     "v.AuspraegungID FROM KHKArtikel a LEFT OUTER JOIN KHKArtikelVarianten v ON v.Mandant = "
                     "a.Mandant AND v.Artikelnummer = a.Artikelnummer AND v.AuspraegungID = ? "
                     "WHERE a.Mandant = ? AND a.Artikelnummer = ?"),
      {Variant(variantId), mandantNumber, Variant(articleNumber)});
  if (row.isEOF()) {
    doc.errors().add(QStringLiteral("Artikel '%1' nicht gefunden").arg(articleNumber));
    return false;
  }
  if (!row.value(QStringLiteral("Aktiv")).toBool()) {
    doc.errors().add(QStringLiteral("Artikel '%1' ist nicht aktiv").arg(articleNumber));
    return false;
  }
  if (row.value(QStringLiteral("AuspraegungID")).isNull()) {
    doc.errors().add(QStringLiteral("Artikel '%1' hat keine Variante %2").arg(articleNumber).arg(variantId));
    return false;
  }

  PositionArticle a;
  a.articleNumber = row.value(QStringLiteral("Artikelnummer")).toText();
  a.variantId = variantId;
  a.taxClass = row.value(QStringLiteral("Steuerklasse")).toInt16();
  a.baseUnit = row.value(QStringLiteral("Basismengeneinheit")).toText();
  a.salesUnit = row.value(QStringLiteral("Verkaufsmengeneinheit")).toText();
  // An article without a sales unit is sold in its base unit.
  if (a.salesUnit.isEmpty()) a.salesUnit = a.baseUnit;
  a.unitFactor1 = row.value(QStringLiteral("UmrechnungsfaktorVK")).toDouble();
  a.unitFactor2 = row.value(QStringLiteral("UmrechnungsfaktorVPVK")).toDouble();
  a.stockManaged = row.value(QStringLiteral("Lagerfuehrung")).toBool();
  a.evidenceFlags = row.value(QStringLiteral("Nachweispflicht")).toInt16();
  a.partListKind = row.value(QStringLiteral("Stuecklistentyp")).toInt16();
  // Missing or smaller values are raised to 1, meaning the price is for a single unit.
  a.priceUnit = std::max<std::int16_t>(1, row.value(QStringLiteral("PreiseinheitVK")).toInt16());
  a.defaultPriceDecimals = static_cast<std::int16_t>(doc.currency().priceDecimals());
  const DocumentHead& head = doc.head();
  // Depends on the head's taxation, EU country and date, so these must be set before the article.
  // Changing them later does not update the position's tax code.
  a.articleTaxCode = articleTaxCode(mandant, a.taxClass, head.taxation, head.euCountry, head.date);

  std::array<QString, 4> texts = {row.value(QStringLiteral("Bezeichnung1")).toText(),
                                  row.value(QStringLiteral("Bezeichnung2")).toText(),
                                  row.value(QStringLiteral("Dimensionstext")).toText(),
                                  row.value(QStringLiteral("Langtext")).toText()};
  if (!head.language.isEmpty()) {
    db::Recordset language = connection.openRecordset(
        QStringLiteral("SELECT Bezeichnung1, Bezeichnung2, Dimensionstext, Langtext FROM KHKArtikelBezeichnung "
                       "WHERE Mandant = ? AND Artikelnummer = ? AND Sprache = ?"),
        {mandantNumber, Variant(a.articleNumber), Variant(head.language)});
    // A translation replaces all four texts together, including those that are empty in it.
    // Without a row for the language the article's own texts stay.
    if (!language.isEOF()) {
      for (int i = 0; i < 4; ++i) texts.at(i) = language.value(i).toText();
    }
  }

  // The refusals above have all returned by now, so a rejected article leaves the previous article
  // and fields in place.
  m_article = a;
  m_checked = false;
  PositionFields& f = m_fields;
  f.kind = kArticlePosition;
  f.taxCode = a.articleTaxCode;
  f.taxCodeMark = 0;
  f.unit = a.salesUnit;
  // Any value but 0 makes allocateStock and computeLine derive the base quantity from the unit
  // factors.
  f.unitKind = 1;
  f.purchasePrice = row.value(QStringLiteral("KalkulatorischerEK")).toCurrency();
  f.texts = {texts.at(0), texts.at(1), texts.at(2), QString(), QString()};
  f.longText = texts.at(3);
  f.costCentre = row.value(QStringLiteral("Kostenstelle")).toText();
  f.costObjective = row.value(QStringLiteral("Kostentraeger")).toText();
  f.glAccount = row.value(QStringLiteral("SachkontoVK")).toText();
  f.priceDecimals = a.defaultPriceDecimals;
  f.priceMark = 0;
  // A quantity set earlier survives a change of article; only 0 becomes 1. This has to precede the
  // next two calls, since both the stock entry and the price list lookup use the quantity.
  if (f.quantity == Currency()) f.quantity = Currency::fromInt(1);
  // Stock comes before the price because determinePrice ends in computeLine, which passes the
  // quantities on to the entries and components created here.
  allocateStock();
  determinePrice();
  return true;
}

// Starts over, discarding any places, serial numbers and batches chosen so far. A part list gets
// its components even if the article itself is not stock managed. A stock managed article gets one
// entry with the full quantity at its default place, or none if it has no such place.
void DocumentPosition::allocateStock() {
  m_stockLocations.clear();
  m_components.clear();
  Mandant& mandant = m_document->mandant();
  PositionFields& f = m_fields;
  // With quantity 3 and factors 12 and 0 the base quantity is 3 * 12 * 1 = 36. For unit kind 0 the
  // base quantity stays as it was set.
  if (f.unitKind != 0) {
    f.baseQuantity =
        Currency::fromDouble(f.quantity.toDouble() * factor(m_article.unitFactor1) * factor(m_article.unitFactor2));
  }
  if (m_article.partListKind == kPartListWithComponents) {
    m_components = stock::loadComponents(mandant, m_article.articleNumber, f.baseQuantity);
  }
  if (!m_article.stockManaged) return;
  if (auto entry = stock::defaultPlace(mandant, m_article.articleNumber, m_article.variantId)) {
    entry->quantity = f.quantity;
    entry->baseQuantity = f.baseQuantity;
    m_stockLocations.add(*entry);
  }
}

// The index counts from 1. The result refers into m_components, so it must not be kept across
// calls that reload the components, such as allocateStock or bSetArtikel.
PartListComponent& DocumentPosition::partListComponent(int index) {
  if (index < 1 || index > partListComponentCount()) {
    raise(errors::kInvalidArgument, QStringLiteral("Stücklisten-Komponente %1 nicht vorhanden (%2 Komponenten)")
                                        .arg(index)
                                        .arg(partListComponentCount()));
  }
  return m_components.at(static_cast<std::size_t>(index - 1));
}

// Moves the first stock entry to another place and rebuilds the list around it. With 2 at A, 3 at
// B and 1 at C, moving to B leaves 5 at B and 1 at C. The position must already have a stock
// entry.
void DocumentPosition::setStockPlace(std::int32_t placeId, const QString& placeText) {
  requireChangeable();
  StockLocationEntry moved = m_stockLocations.item(1);
  moved.placeId = placeId;
  moved.placeText = placeText;
  StockLocationEntries entries;
  entries.add(moved);
  for (int i = 2; i <= m_stockLocations.count(); ++i) {
    // An entry already at the new place merges into the first one.
    const StockLocationEntry& other = m_stockLocations.item(i);
    // Places are matched by their text without regard to case; the place id is not compared.
    if (other.placeText.compare(placeText, Qt::CaseInsensitive) == 0) {
      StockLocationEntry& first = entries.item(1);
      first.quantity += other.quantity;
      first.baseQuantity += other.baseQuantity;
      // Serial numbers and batches move along with the quantities, so the merged entry still
      // accounts for all its pieces.
      first.serialNumbers += other.serialNumbers;
      first.batches += other.batches;
    } else {
      entries.add(other);
    }
  }
  m_stockLocations = entries;
}

// Gives the place of the first entry, the one setStockPlace moves; 0 means there is no stock
// entry.
std::int32_t DocumentPosition::stockPlaceId() const {
  return m_stockLocations.count() > 0 ? m_stockLocations.item(1).placeId : 0;
}

// Replaces the price, its decimals and the discount, so values a caller set by hand are lost;
// priceFollowUp recomputes the line without touching them. Does nothing for a position without an
// article.
void DocumentPosition::determinePrice() {
  requireChangeable();
  if (m_article.articleNumber.isEmpty()) return;
  Document& doc = *m_document;
  const DocumentHead& head = doc.head();
  Mandant& mandant = doc.mandant();
  PositionFields& f = m_fields;

  // Reset first, so a sales line without a list price ends at 0 and does not keep the price of an
  // earlier article or quantity.
  f.price = Currency();
  f.priceDecimals = m_article.defaultPriceDecimals;
  QString problem;
  const std::optional<ListPrice> listed =
      findListPrice(mandant.database().connection(), mandant.number(), head.priceList, m_article.articleNumber,
                    m_article.variantId, f.quantity, problem);
  // A problem is reported but does not stop the calculation.
  if (!problem.isEmpty()) doc.errors().add(problem);
  if (listed) {
    // 255 selects the price decimals of the document's currency and a positive value is taken as
    // given. With 0 the article's default set above remains.
    if (listed->decimals == 255) {
      f.priceDecimals = static_cast<std::int16_t>(doc.currency().priceDecimals());
    } else if (listed->decimals > 0) {
      f.priceDecimals = listed->decimals;
    }
    // The list price may be gross or net, and so may the document's prices. The calculator gets
    // both marks along with the tax code, which therefore has to be set before this point.
    f.price = PriceCalculator().price(mandant, head.taxation, f.taxCode, head.date, listed->price, listed->gross,
                                      head.pricesIncludeTax, f.priceDecimals);
  } else if (doc.isPurchase()) {
    // Only purchase documents fall back to the purchase price when no list price is found.
    f.price = f.purchasePrice;
  }
  f.discount = head.customerDiscount;
  computeLine();
}

void DocumentPosition::priceFollowUp() {
  requireChangeable();
  computeLine();
}

// Neither parameter has an effect; like priceFollowUp, this recomputes the amount from the current
// price and discount.
void DocumentPosition::finishArticleData(int /*flag*/, int /*mode*/) {
  requireChangeable();
  computeLine();
}

// Unlike priceFollowUp this empties the document's error list first and can be refused, which
// returns false and leaves the amount as it was.
bool DocumentPosition::recalculate() {
  requireChangeable();
  Document& doc = *m_document;
  doc.errors().clear();
  if (auto refusal = enterFaultPoint(FaultPoint::RecalculatePosition,
                                     QStringLiteral("RecalculatePosition(%1)").arg(m_fields.positionNumber), true)) {
    reportRefusal(*refusal, doc.errors());
    return false;
  }
  computeLine();
  return true;
}

void DocumentPosition::resetStockAllocation() {
  requireChangeable();
  enterFaultPoint(FaultPoint::ResetStockAllocation,
                  QStringLiteral("ResetStockAllocation(%1)").arg(m_fields.positionNumber));
}

// The one place where the line amount of an article position is computed. It needs an attached
// document for the currency but does not check for one, so callers must have done so.
void DocumentPosition::computeLine() {
  PositionFields& f = m_fields;
  if (f.kind != kArticlePosition) {
    // A group sum keeps the amount it has, since it cannot be derived from its own quantity and
    // price. Other kinds without an article count as 0.
    if (f.kind != kGroupSumPosition) m_lineAmount = Currency();
    return;
  }
  if (f.unitKind != 0) {
    f.baseQuantity =
        Currency::fromDouble(f.quantity.toDouble() * factor(m_article.unitFactor1) * factor(m_article.unitFactor2));
    // The allocation is adjusted to the new quantity here, so a caller that changes the quantity
    // need not touch the stock entries itself. Unit kind 0 skips this step.
    stock::followQuantity(m_stockLocations, m_components, f.quantity, f.baseQuantity);
  }
  // Quantity 250 at price 40 with price unit 3 gives 250 * 40 / 100 = 100; a discount of 5 percent
  // leaves 95. Rounding to the document's currency comes last, after the discount.
  const Currency line = f.quantity * f.price / priceUnitQuantity(m_article.priceUnit);
  const Currency discounted = line - line * f.discount / Currency::fromInt(100);
  m_lineAmount = m_document->currency().round(discounted);
}

// The document's tables decide which class of user fields the name belongs to. The values stay
// with the position until writeTo puts them into the row.
void DocumentPosition::setUserField(const QString& name, const Variant& value) {
  requireChangeable();
  m_userFields.set(m_document->mandant().database().connection(), m_document->tables().positionUserFieldClass, name,
                   value);
}

void DocumentPosition::setStored(std::int32_t positionId, std::int32_t processPositionId) {
  m_positionId = positionId;
  m_processPositionId = processPositionId;
}

// Copies a stored position into this one without consulting the article master or price lists, so
// price, discount and texts stay as the source had them. attach must come first because it clears
// the fields and ids filled below.
void DocumentPosition::takeOver(Document& document, const db::Recordset& row) {
  attach(document);
  m_takenOver = true;
  // These are the ids of the source row. The stock lookup at the end needs the position id to find
  // the source's allocation.
  m_positionId = row.value(QStringLiteral("BelPosID")).toInt32();
  m_processPositionId = row.value(QStringLiteral("VorPosID")).toInt32();
  PositionFields& f = m_fields;
  f.kind = row.value(QStringLiteral("Positionsart")).toInt16();
  f.positionNumber = row.value(QStringLiteral("Positionsnummer")).toText();
  for (int i = 0; i < 5; ++i) f.texts.at(i) = row.value(QString::fromLatin1(kTextColumns[i])).toText();
  f.longText = row.value(QStringLiteral("Langtext")).toText();
  f.taxCode = row.value(QStringLiteral("Steuercode")).toInt16();
  f.taxCodeMark = row.value(QStringLiteral("SteuercodeVorgabe")).toInt16();
  f.quantity = row.value(QStringLiteral("Menge")).toCurrency();
  f.quantityFormula = row.value(QStringLiteral("Mengenformel")).toText();
  f.dimensionText = row.value(QStringLiteral("Mengendimension")).toText();
  f.unit = row.value(QStringLiteral("Mengeneinheit")).toText();
  f.baseQuantity = row.value(QStringLiteral("Basismenge")).toCurrency();
  f.unitKind = row.value(QStringLiteral("Einheitenart")).toInt16();
  f.purchasePrice = row.value(QStringLiteral("EKPreis")).toCurrency();
  f.price = row.value(QStringLiteral("Einzelpreis")).toCurrency();
  f.priceDecimals = row.value(QStringLiteral("PreisDezimalstellen")).toInt16();
  f.discount = row.value(QStringLiteral("Rabatt")).toCurrency();
  f.priceMark = row.value(QStringLiteral("PreisVorgabe")).toInt16();
  // A blank delivery date becomes an invalid QDateTime, the form used here for no date.
  const Variant delivery = row.value(QStringLiteral("Liefertermin"));
  f.deliveryDate = delivery.isBlank() ? QDateTime() : delivery.toDateTime();
  f.deliveryDateKey = row.value(QStringLiteral("LieferterminKz")).toInt32();
  f.costCentre = row.value(QStringLiteral("Kostenstelle")).toText();
  f.costObjective = row.value(QStringLiteral("Kostentraeger")).toText();
  f.glAccount = row.value(QStringLiteral("Sachkonto")).toText();
  f.vatCode = row.value(QStringLiteral("UStCode")).toInt32();
  f.variantRunMark = row.value(QStringLiteral("Variantenkennzeichen")).toInt16();

  PositionArticle& a = m_article;
  a.articleNumber = row.value(QStringLiteral("Artikelnummer")).toText();
  a.variantId = row.value(QStringLiteral("AuspraegungID")).toInt32();
  // The row holds a single tax code, so the line's code also serves as the article's. The sales
  // unit is likewise taken from the line.
  a.articleTaxCode = f.taxCode;
  a.baseUnit = row.value(QStringLiteral("Basismengeneinheit")).toText();
  a.salesUnit = f.unit;
  a.unitFactor1 = row.value(QStringLiteral("Umrechnungsfaktor1")).toDouble();
  a.unitFactor2 = row.value(QStringLiteral("Umrechnungsfaktor2")).toDouble();
  a.stockManaged = row.value(QStringLiteral("Lagerfuehrung")).toBool();
  a.evidenceFlags = row.value(QStringLiteral("Nachweispflicht")).toInt16();
  a.partListKind = row.value(QStringLiteral("Stuecklistentyp")).toInt16();
  a.priceUnit = std::max<std::int16_t>(1, row.value(QStringLiteral("Preiseinheit")).toInt16());
  // The line keeps the stock its source took; a source that kept none gets the ERP's allocation.
  Mandant& mandant = document.mandant();
  if (!stock::load(mandant.database().connection(), mandant.number(), document.tables().documentClass, m_positionId,
                   m_stockLocations, m_components)) {
    allocateStock();
  }
  // The amount is computed anew and Gesamtpreis is not read. If the unit kind is not 0, the base
  // quantity read above is also replaced by the one derived from the factors.
  computeLine();
}

// Counterpart of takeOver: a column added to one usually belongs in the other, or its value is
// lost when a document is made from another. The position's ids are not written here, so the
// caller has to supply the row's keys.
void DocumentPosition::writeTo(db::Recordset& row) const {
  const PositionFields& f = m_fields;
  const PositionArticle& a = m_article;
  row[QStringLiteral("Positionsnummer")] = storedText(f.positionNumber);
  row[QStringLiteral("Positionsart")] = Variant::fromInt16(f.kind);
  row[QStringLiteral("Artikelnummer")] = storedText(a.articleNumber);
  row[QStringLiteral("AuspraegungID")] = Variant(a.variantId);
  for (int i = 0; i < 5; ++i) row[QString::fromLatin1(kTextColumns[i])] = storedText(f.texts.at(i));
  row[QStringLiteral("Langtext")] = storedText(f.longText);
  row[QStringLiteral("Menge")] = Variant(f.quantity);
  row[QStringLiteral("Mengenformel")] = storedText(f.quantityFormula);
  row[QStringLiteral("Mengendimension")] = storedText(f.dimensionText);
  row[QStringLiteral("Mengeneinheit")] = storedText(f.unit);
  row[QStringLiteral("Basismengeneinheit")] = storedText(a.baseUnit);
  row[QStringLiteral("Basismenge")] = Variant(f.baseQuantity);
  row[QStringLiteral("Einheitenart")] = Variant::fromInt16(f.unitKind);
  row[QStringLiteral("Umrechnungsfaktor1")] = Variant(a.unitFactor1);
  row[QStringLiteral("Umrechnungsfaktor2")] = Variant(a.unitFactor2);
  row[QStringLiteral("Einzelpreis")] = Variant(f.price);
  row[QStringLiteral("Preiseinheit")] = Variant::fromInt16(a.priceUnit);
  row[QStringLiteral("PreisDezimalstellen")] = Variant::fromInt16(f.priceDecimals);
  row[QStringLiteral("Rabatt")] = Variant(f.discount);
  row[QStringLiteral("PreisVorgabe")] = Variant::fromInt16(f.priceMark);
  row[QStringLiteral("EKPreis")] = Variant(f.purchasePrice);
  // Written as last computed. After a direct change to price, quantity or discount, recalculate
  // has to run before saving, or the stored amount will not match the other columns.
  row[QStringLiteral("Gesamtpreis")] = Variant(m_lineAmount);
  row[QStringLiteral("Steuercode")] = Variant::fromInt16(f.taxCode);
  row[QStringLiteral("SteuercodeVorgabe")] = Variant::fromInt16(f.taxCodeMark);
  row[QStringLiteral("Liefertermin")] = storedDate(f.deliveryDate);
  row[QStringLiteral("LieferterminKz")] = Variant(f.deliveryDateKey);
  row[QStringLiteral("Kostenstelle")] = storedText(f.costCentre);
  row[QStringLiteral("Kostentraeger")] = storedText(f.costObjective);
  row[QStringLiteral("Sachkonto")] = storedText(f.glAccount);
  row[QStringLiteral("UStCode")] = Variant(f.vatCode);
  row[QStringLiteral("Variantenkennzeichen")] = Variant::fromInt16(f.variantRunMark);
  row[QStringLiteral("Lagerfuehrung")] = storedFlag(a.stockManaged);
  row[QStringLiteral("Nachweispflicht")] = Variant::fromInt16(a.evidenceFlags);
  row[QStringLiteral("Stuecklistentyp")] = Variant::fromInt16(a.partListKind);
  m_userFields.writeTo(row);
}

// The discount on the price, not on the whole line: 5 percent of 19.99 is 0.9995, which two
// decimals round to 1.00. A negative discount gives 0 here, whereas computeLine does apply it and
// raises the amount, so -10 percent turns 100 into 110.
Currency DocumentPosition::discountAmount() const {
  if (m_fields.discount <= Currency()) return Currency();
  // Keeps the rounding within 0 to 4 places whatever the field holds, so a value of 6 rounds to 4.
  const int decimals = std::clamp<int>(m_fields.priceDecimals, 0, 4);
  return (m_fields.price * m_fields.discount / Currency::fromInt(100)).rounded(decimals);
}

}  // namespace zamo::ol
