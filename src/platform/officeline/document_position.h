#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/officeline/position_stock.h"
#include "platform/officeline/user_field_values.h"
#include "platform/values/currency.h"
#include "platform/values/variant.h"

namespace zamo::db {
class Recordset;
}

namespace zamo::ol {

class Document;

// The kinds of document positions, as the position object takes and reports them.
inline constexpr std::int16_t kGroupTitlePosition = 0;
inline constexpr std::int16_t kArticlePosition = 1;
inline constexpr std::int16_t kGroupSumPosition = 2;
inline constexpr std::int16_t kTextPosition = 3;

// The fields of a position that callers set and read as they are; each is stored in the position
// column named beside it. Quantities, prices and percentages have four decimals.
struct PositionFields {
  std::int16_t kind = kArticlePosition;  // Positionsart
  QString positionNumber;                // Positionsnummer (text, as the caller gives it)
  std::array<QString, 5> texts;          // texts 1 to 5: Bezeichnung1, Bezeichnung2, Zusatztext1 to 3
  QString longText;                      // Langtext; the text of a text position
  std::int16_t taxCode = 0;              // Steuercode
  std::int16_t taxCodeMark = 0;          // SteuercodeVorgabe: the caller chose the tax code (1)
  Currency quantity;                     // Menge, in the unit `unit`
  QString quantityFormula;               // Mengenformel
  QString dimensionText;                 // Mengendimension
  QString unit;                          // Mengeneinheit
  Currency baseQuantity;                 // Basismenge; computed by the recalculation while unitKind is 1
  std::int16_t unitKind = 1;             // Einheitenart: 1 the quantity is in the sales unit, 0 base quantity as set
  Currency purchasePrice;                // EKPreis, per sales unit
  Currency price;                        // Einzelpreis, in the document's price mode, per price unit
  std::int16_t priceDecimals = 2;        // PreisDezimalstellen
  Currency discount;                     // Rabatt, percent
  std::int16_t priceMark = 0;            // PreisVorgabe: the caller set the price (-1)
  QDateTime deliveryDate;                // Liefertermin
  std::int32_t deliveryDateKey = 0;      // LieferterminKz
  QString costCentre;                    // Kostenstelle
  QString costObjective;                 // Kostentraeger
  QString glAccount;                     // Sachkonto
  std::int32_t vatCode = 0;              // UStCode
  std::int16_t variantRunMark = 0;       // Variantenkennzeichen: 2 begins a run of one article's variants, 1 continues it
  // ZubehoerBlock: above 0 for a variant article whose variants are kept together as a matrix,
  // which takes no accessories. Kept with the position only; the stand-in's articles have no
  // matrix, so bSetArtikel leaves it 0.
  std::int16_t accessoryBlock = 0;
  // The entry fields of accessories, kept with the position only. Optionen: the ERP's option bits.
  // linkValue: positions that belong together (an article and the accessories added for it) share
  // it; an article position added to a document without one gets a value of its own. ZubehoerID:
  // the accessory entry the position was added for (0: none). Mengeneingabe: the quantity as
  // entered, which computeQuantities takes over.
  std::int32_t options = 0;
  std::int32_t linkValue = 0;
  std::int32_t accessoryEntryId = 0;
  Currency quantityInput;
};

// What bSetArtikel took from the article; read-only for callers.
struct PositionArticle {
  QString articleNumber;   // as the article table spells it
  std::int32_t variantId = 0;
  std::int16_t taxClass = 0;
  std::int16_t articleTaxCode = 0;  // the tax code the article's class gave under the document's taxation
  QString salesUnit;       // Verkaufsmengeneinheit (the base unit when the article has none)
  QString baseUnit;        // Basismengeneinheit
  double unitFactor1 = 1;  // base units per sales unit (UmrechnungsfaktorVK)
  double unitFactor2 = 1;  // packing factor (UmrechnungsfaktorVPVK)
  bool stockManaged = false;       // Lagerfuehrung
  std::int16_t evidenceFlags = 0;  // Nachweispflicht: bit 1 serial numbers, bit 2 batches
  std::int16_t partListKind = 0;   // Stuecklistentyp: 2 a part list whose components keep their own stock
  std::int16_t priceUnit = 1;      // PreiseinheitVK: the price is for 10^(priceUnit - 1) units
  std::int16_t defaultPriceDecimals = 2;  // the price decimals of the document's currency

  bool requiresSerialNumbers() const { return (evidenceFlags & 1) != 0; }
};

// The ERP's position object: one line of a document. A new position is attached to its document
// (attach, then initialize), filled, and appended to the document's positions; positions that a
// follow-up document took over from its source arrive appended. The document must outlive every
// position attached to it.
//
// Operations that the ERP lets refuse answer false and leave their reasons in the document's error
// list (which they empty first). Calls on a position that is not attached raise
// errors::kNotInitialized; changes to a position of a stored document raise
// errors::kDocumentStored.
class DocumentPosition {
 public:
  DocumentPosition() = default;
  DocumentPosition(const DocumentPosition&) = delete;
  DocumentPosition& operator=(const DocumentPosition&) = delete;

  // Attaches the position to an initialised document that is not stored; false otherwise. Starts
  // the position anew (an article position without article, quantity 0).
  bool attach(Document& document);
  // The ERP's second initialisation of a new position; the value carries nothing here. False
  // while not attached.
  bool initialize(int mode);
  bool isAttached() const { return m_document != nullptr; }
  Document& document() const;

  // Changing them on a position of a stored document changes nothing stored.
  PositionFields& fields() { return m_fields; }
  const PositionFields& fields() const { return m_fields; }
  const PositionArticle& article() const { return m_article; }

  // Makes the position a position of that article and variant (AuspraegungID; 0 for an article
  // without variants). Refused (false, position unchanged) when the Mandant has no such article,
  // no such variant row, or the article is inactive. Otherwise sets the kind to article, the
  // article data (article(): units and factors, stock, serial-number, batch and part-list flags,
  // price unit, default price decimals), the tax code (the article's tax class under the
  // document's taxation, as of the document date), the unit (the sales unit), the purchase price
  // (the variant's calculated purchase price), texts 1 to 3 and the long text (in the document's
  // language where the article has texts in it), cost centre, cost objective and G/L account, a
  // quantity of 1 where it was 0, and determines the price.
  bool bSetArtikel(const QString& articleNumber, std::int32_t variantId);

  // The ERP's price determination: the price of the article in the price list of the document's
  // account for the position's quantity (the row with the highest AbMenge not above it; the
  // variant's row, else the article's row AuspraegungID 0), else in the list's base list, and so
  // on along the chain; a list that names one already visited, or a list that does not exist,
  // ends the search with an error entry in the document's list. A price from a gross list on a
  // net document, or from a net list on a gross document, is converted with the rate of the
  // position's tax code and rounded to the list's price decimals (255: the currency's), which
  // become the position's. Without a list price the price is 0, on a purchase document the
  // purchase price. The discount becomes the document's customer discount rate. Nothing for a
  // position without article.
  void determinePrice();
  // The ERP's follow-up step after a price was set, and its closing step of the article data:
  // both bring base quantity and line amount up to date. The arguments are the ERP's and change
  // nothing here.
  void priceFollowUp();
  void finishArticleData(int flag, int mode);
  // Brings base quantity and line amount up to date. False (with entries) when a test hook refuses.
  bool recalculate();
  // Where the position takes its stock from. bSetArtikel (and taking a position over) gives a
  // stock-managed article one entry at its default place (stock::defaultPlace) with the quantity
  // of that moment, and a part list its components (stock::loadComponents). While the ERP computes
  // the base quantity itself (unit kind 1), its recalculation keeps a sole entry and the
  // components' sole entries in step with the quantity; with unit kind 0 the caller sets them.
  StockLocationEntries& stockLocations() { return m_stockLocations; }
  const StockLocationEntries& stockLocations() const { return m_stockLocations; }
  // The part-list components (of a part list whose components keep their own stock).
  int partListComponentCount() const { return static_cast<int>(m_components.size()); }
  // The component at a 1-based index; raises errors::kInvalidArgument outside the count.
  PartListComponent& partListComponent(int index);
  // The position's stock place: its first stock location entry moves to that place and text (it
  // is keyed anew). Raises errors::kInvalidArgument when the position has no entry.
  void setStockPlace(std::int32_t placeId, const QString& placeText);
  // The place of the first entry; 0 without entries.
  std::int32_t stockPlaceId() const;

  // The same with the ERP's arguments, which change nothing here.
  bool recalculate(bool /*flag*/, int /*mode*/) { return recalculate(); }

  // The ERP's quantity computation from the entered quantity (fields().quantityInput): modes 0 and
  // 1 take it as it is, mode 2 rounds it up to whole units; base quantity and line amount follow,
  // and the position counts as unchecked again. The price stays as it is. The flag is the ERP's
  // and changes nothing.
  void computeQuantities(bool flag, int mode);
  // The check flag: whether the position was followed up (followUp) since it was attached, given
  // an article or its quantities were computed.
  bool isChecked() const { return m_checked; }
  // The ERP's follow-up of a new or changed position: brings base quantity and line amount up to
  // date and marks the position checked.
  void followUp();
  // Preisbezug: the unit the price refers to, 1 the sales unit, 2 the base unit. The stand-in's
  // price lists hold prices per sales unit, so every position reads 1.
  std::int16_t priceReference() const { return 1; }
  // How the article's accessories are looked up (KHKArtikel.Zubehoerermittlung): 1 its own
  // entries only, 2 through accessory groups only, any other value both; 0 for a position without
  // article. Failures of the database raise zamo::Error.
  std::int16_t accessoryLookupMode() const;
  // The ERP's reset of the stock the position reserves, called before a follow-up document takes
  // its lines over again. The stand-in reserves no stock, so there is nothing to release; the call
  // is noted in the test hooks' journal ("ResetStockAllocation(<position number>)") and can be
  // made to raise there.
  void resetStockAllocation();
  // The line after the position's discount, in the document's price mode, rounded to the amount
  // decimals of the document's currency; for a group sum the sum of its group's article lines;
  // 0 for text and group titles. As of the last recalculation.
  Currency lineAmount() const { return m_lineAmount; }
  // The discount of one price unit: the price times the discount percentage, rounded to the
  // position's price decimals; 0 without a discount. The price less it is what one unit costs.
  Currency discountAmount() const;

  // A user-defined field of the position (classes "VKBelegPosition", "EKBelegPosition"), as for
  // the document (Document::setUserField).
  void setUserField(const QString& name, const Variant& value);
  Variant userField(const QString& name) const { return m_userFields.value(name); }

  // The position's id (BelPosID) once stored, or of a taken-over position its source's; 0 before.
  std::int32_t positionId() const { return m_positionId; }
  // The process position the line belongs to; 0 for a line the document opens.
  std::int32_t processPositionId() const { return m_processPositionId; }
  // Whether the position came from the source document of a follow-up document.
  bool isTakenOver() const { return m_takenOver; }

 private:
  friend class Document;
  friend class DocumentPositions;

  void requireChangeable() const;
  void computeLine();
  // Reads a stored position row, as a follow-up document takes it over.
  void takeOver(Document& document, const db::Recordset& row);
  void writeTo(db::Recordset& row) const;
  void setLineAmount(Currency amount) { m_lineAmount = amount; }
  void setStored(std::int32_t positionId, std::int32_t processPositionId);
  // The ERP's own stock allocation of a stock-managed article and the part list's components.
  void allocateStock();

  Document* m_document = nullptr;
  PositionFields m_fields;
  PositionArticle m_article;
  UserFieldValues m_userFields;
  StockLocationEntries m_stockLocations;
  std::vector<PartListComponent> m_components;
  Currency m_lineAmount;
  std::int32_t m_positionId = 0;
  std::int32_t m_processPositionId = 0;
  bool m_takenOver = false;
  bool m_appended = false;
  bool m_checked = false;
};

}  // namespace zamo::ol
