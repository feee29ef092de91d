/*
 * Holds the program's single current document view in a function-local static. The getter returns
 * a shared copy, so a view in use survives being replaced.
 */
#include "transfer/order_document_view.h"

#include <utility>

namespace zamo {
namespace {

std::shared_ptr<const OrderDocumentView>& currentView() {
  static std::shared_ptr<const OrderDocumentView> view;
  return view;
}

}  // namespace

void setOrderDocumentView(std::shared_ptr<const OrderDocumentView> view) { currentView() = std::move(view); }

std::shared_ptr<const OrderDocumentView> orderDocumentView() { return currentView(); }

}  // namespace zamo
