#include "transfer/order_reader_state.h"

#include "platform/xml/document.h"

namespace zamo {

DocumentPtr oXMLOrders;

OrderReaderState& orderReaderState() {
  static OrderReaderState state;
  return state;
}

void resetOrderReaderState() {
  orderReaderState() = OrderReaderState();
  oXMLOrders.reset();
}

}  // namespace zamo
