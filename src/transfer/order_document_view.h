#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace zamo {

// What the order field mapping reads of the ERP document that is being built for the current
// order (oBeleg of the order document import).
class OrderDocumentView {
 public:
  virtual ~OrderDocumentView() = default;

  // The document's account number (A0Empfaenger). May raise zamo::Error; the caller treats that
  // as a failed lookup.
  virtual QString account() const = 0;
  // The id of the document's address (A0AdressNr). May raise as account() does.
  virtual std::int32_t addressId() const = 0;
};

// The order document import fills this (orderimport/order_document.h): it sets a view of its
// document object when it creates the document for an order and sets null again when it releases
// it. Null, the default, means that no document is being imported: the placeholders that name the
// document stay in the SQL lookups as written. Program-wide, touched from the program's one thread only.
void setOrderDocumentView(std::shared_ptr<const OrderDocumentView> view);

// The current view; null when no document is being imported.
std::shared_ptr<const OrderDocumentView> orderDocumentView();

}  // namespace zamo
