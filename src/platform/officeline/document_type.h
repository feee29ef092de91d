#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zamo::ol {

class Mandant;

// The two document classes of the ERP.
inline constexpr int kSalesDocument = 4000;
inline constexpr int kPurchaseDocument = 4100;

// A document type as the catalogue hands it out: its row in KHKVKBelegarten (sales) or
// KHKEKBelegarten (purchase) and the Mandant's details of it (ZamoDocumentTypeDetails; without a
// row there: no stock allocation, no automatic texts). A copy taken when it was looked up.
class DocumentType {
 public:
  DocumentType(int documentClass, QString code, QString name, QString baseCode, std::int16_t kind, bool stockFlag,
               bool deliveringFlag, bool stockAllocationFlag, QString headText, QString footText);

  int documentClass() const { return m_documentClass; }
  // Belegkennzeichen, as stored in the catalogue (letter case of the catalogue).
  const QString& code() const { return m_code; }
  const QString& name() const { return m_name; }
  // The standard type it derives from; one beginning "VP" is a pre-sales type.
  const QString& baseCode() const { return m_baseCode; }
  // Art: the ERP's kind of the type (which kinds book a turnover depends on the class).
  std::int16_t kind() const { return m_kind; }
  // Documents of the type move stock (Lagerbuchung).
  bool stockFlag() const { return m_stockFlag; }
  // Documents of the type deliver what their lines name (GGGeliefertWirkung 1).
  bool deliveringFlag() const { return m_deliveringFlag; }
  // Positions of the type reserve stock.
  bool stockAllocationFlag() const { return m_stockAllocationFlag; }
  // The automatic head and foot texts; empty when the type has none.
  const QString& headText() const { return m_headText; }
  const QString& footText() const { return m_footText; }

 private:
  int m_documentClass;
  QString m_code;
  QString m_name;
  QString m_baseCode;
  std::int16_t m_kind;
  bool m_stockFlag;
  bool m_deliveringFlag;
  bool m_stockAllocationFlag;
  QString m_headText;
  QString m_footText;
};

// The ERP's document type catalogue.
class DocumentTypeCatalogue {
 public:
  // The type of that code (letter case ignored) for the Mandant and class; none for an empty or
  // unknown code and for a class other than 4000 and 4100. Failures of the database raise
  // zamo::Error.
  std::optional<DocumentType> find(Mandant& mandant, int documentClass, const QString& code) const;
};

}  // namespace zamo::ol
