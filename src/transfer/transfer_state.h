#pragma once

namespace zamo {

// Puts every piece of program-wide state of this layer back to its state at program start: the
// order file reader's file, order and position (order_reader_state.h), the document view of the
// order being imported, the export file lists, the FTP session and its last listing, and the shop
// connector object. For tests; the layers below and above have their own resets.
void resetTransferState();

}  // namespace zamo
