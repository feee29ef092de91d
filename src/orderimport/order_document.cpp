/*
 * Holds the document of the current import and lends it to the order field mapping through a small
 * read-only view.
 */
#include "orderimport/order_document.h"

#include "orderimport/last_order_id.h"
#include "orderimport/orderimport_hooks.h"
#include "platform/officeline/document.h"
#include "transfer/order_document_view.h"

namespace zamo {

std::shared_ptr<ol::Document> oBeleg;

namespace {

// The view keeps the document alive while it is shown, whatever happens to oBeleg meanwhile.
class DocumentView : public OrderDocumentView {
 public:
  // Shares ownership, so m_document must not be null; showOrderDocument makes sure of that. The
  // getters read the head anew on each call and so follow later changes.
  explicit DocumentView(std::shared_ptr<ol::Document> document) : m_document(std::move(document)) {}
  QString account() const override { return m_document->head().recipientAccount; }
  std::int32_t addressId() const override { return m_document->head().addressNumber; }

 private:
  std::shared_ptr<ol::Document> m_document;
};

}  // namespace

void showOrderDocument(const std::shared_ptr<ol::Document>& document) {
  // A null document clears the view instead of installing one.
  setOrderDocumentView(document ? std::make_shared<DocumentView>(document) : nullptr);
}

void releaseOrderDocumentView() { setOrderDocumentView(nullptr); }

void resetOrderImportState() {
  oBeleg.reset();
  releaseOrderDocumentView();
  resetOrderImportHooks();
  setOrderFileFromShopFetch(false);
}

}  // namespace zamo
