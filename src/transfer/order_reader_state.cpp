/*
 * Keeps the reader's single program-wide state; a reset replaces it with a default-constructed one
 * and clears what hangs on it.
 */
#include "transfer/order_reader_state.h"

#include "foundation/payment_data_mask.h"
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
  setOrderPaymentData({});
}

}  // namespace zamo
