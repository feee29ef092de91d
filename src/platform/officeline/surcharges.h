#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo::ol {

class Document;

// The fields of a surcharge line (shipping costs and further charges), each stored in the column
// of KHK..BelegeZuschlaege named beside it. The caller computes the amounts; the document's
// recalculation adds `amount` to the taxes of `taxCode` (see Document::recalculate).
struct SurchargeFields {
  std::int32_t documentKey = 0;   // BelID: the document's id as read when the line was made (0
                                  // before the save, which writes the document's id)
  std::int32_t typeId = 0;        // ZuschlagID of KHKZuschlagsarten
  QString typeName;               // Zuschlagsart
  std::int32_t sequence = 0;      // Lfdnr
  Currency netAmount;             // Nettobetrag
  std::int16_t taxCode = 0;       // Steuercode
  std::int16_t taxClass = 0;      // Steuerklasse
  QString revenueAccount;         // Erloeskonto
  std::int16_t revenueCode = 0;   // Erloescode
  Currency taxAmount;             // Steuerbetrag
  Currency amount;                // Betrag: in the document's price mode (gross on a gross document)
};

// The ERP's surcharge object: a line made for one document, filled, then added to the document's
// surcharges (DocumentSurcharges::add). The document must outlive it.
class Surcharge {
 public:
  // Makes the surcharge a new, empty line of an initialised document that is not stored; false
  // otherwise.
  bool initialize(const Document& document);
  const Document* document() const { return m_document; }

  SurchargeFields& fields() { return m_fields; }
  const SurchargeFields& fields() const { return m_fields; }

 private:
  const Document* m_document = nullptr;
  SurchargeFields m_fields;
};

// The surcharge lines of a document, in the order they were added. Owned by the document.
class DocumentSurcharges {
 public:
  explicit DocumentSurcharges(Document& document) : m_document(document) {}
  DocumentSurcharges(const DocumentSurcharges&) = delete;
  DocumentSurcharges& operator=(const DocumentSurcharges&) = delete;

  int count() const { return static_cast<int>(m_items.size()); }
  // The line at a 1-based index; an index outside 1..count() raises errors::kInvalidArgument.
  const SurchargeFields& item(int index) const;

  // Adds a copy of the surcharge's fields at the end. Raises, adding nothing: errors::
  // kInvalidArgument for a surcharge not initialised for this document or whose type id the
  // Mandant has no row of KHKZuschlagsarten for; errors::kTaxCodeNotFound for a tax code without
  // a rate in the document's currency; errors::kDocumentStored on a stored document; and what a
  // test hook (FaultPoint::AddSurcharge) injects.
  void add(const Surcharge& surcharge);

 private:
  friend class Document;
  void clear() { m_items.clear(); }

  Document& m_document;
  QList<SurchargeFields> m_items;
};

}  // namespace zamo::ol
