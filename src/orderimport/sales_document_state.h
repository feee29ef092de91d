#pragma once

// Inside the sales document import: the working state of one CreateVKBelegFromOrder call, shared
// by its two halves (sales_document_import.cpp builds the head, sales_document_completion.cpp
// adds positions and stores the document).

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "orderimport/process_link.h"
#include "platform/officeline/document_type.h"

namespace zamo {

namespace ol {
class Document;
}  // namespace ol

// One import. Every method returns false when the import stops without a stored document, after
// logging why; errors raised inside reach CreateVKBelegFromOrder's error tail.
class SalesDocumentImport {
 public:
  SalesDocumentImport(QString& account, bool newCustomer, bool addressChanged, bool statusFeedback);
  SalesDocumentImport(const SalesDocumentImport&) = delete;
  SalesDocumentImport& operator=(const SalesDocumentImport&) = delete;

  bool run();

 private:
  // The document up to its payment data, recalculated.
  bool buildHead();
  bool setRecipient();
  void setMatchcode();
  // Positions, totals, check, park or save, and what follows a stored document.
  bool complete();
  bool positionsFailed(const QString& errorText);
  void sendPositionsFailureMail(const QString& errorText);
  void afterStore();

  QString& m_account;
  const bool m_newCustomer;
  const bool m_addressChanged;
  const bool m_statusFeedback;
  QString m_docType;
  std::int32_t m_prospectAddress = 0;
  std::shared_ptr<ol::Document> m_document;
  std::optional<ol::DocumentType> m_type;
  bool m_park = false;
  bool m_deliveryAddressTaxation = false;
  ProcessLink m_link;
};

}  // namespace zamo
