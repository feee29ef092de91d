#pragma once

#include <memory>

namespace zamo {

namespace ol {
class Document;
}

// The document of the order being imported. Touched from the program's one thread only.

// Set by the document import once the document exists; after a successful import it keeps the
// stored document until the next import replaces it; a refused check or save sets it to null; a
// failure before that leaves the discarded document. Null at program start.
extern std::shared_ptr<ol::Document> oBeleg;

// Shows the document to the order field mapping (transfer/order_document_view.h): its account and
// address are what the order constants' placeholders read until releaseOrderDocumentView().
void showOrderDocument(const std::shared_ptr<ol::Document>& document);

// Takes the document away from the order field mapping (oBeleg stays as it is). The document
// import calls it when it starts and on every way out, so that no lookup of an order ever reads
// the document of the order before.
void releaseOrderDocumentView();

// The frame of one document import: the view is released when the import begins and on every way
// out, so that no lookup of an order ever reads the document of another.
class OrderDocumentViewScope {
 public:
  OrderDocumentViewScope() { releaseOrderDocumentView(); }
  ~OrderDocumentViewScope() { releaseOrderDocumentView(); }
  OrderDocumentViewScope(const OrderDocumentViewScope&) = delete;
  OrderDocumentViewScope& operator=(const OrderDocumentViewScope&) = delete;
};

// oBeleg null, the view released, the order import's hooks back to their defaults and no order
// file named as the shop fetch's answer (last_order_id.h). For tests.
void resetOrderImportState();

}  // namespace zamo
