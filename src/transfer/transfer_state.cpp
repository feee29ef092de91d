/*
 * Resets the layer's modules one after another; the null document view ensures that no view of an
 * earlier order stays set.
 */
#include "transfer/transfer_state.h"

#include "transfer/export_file_lists.h"
#include "transfer/ftp_client.h"
#include "transfer/order_document_view.h"
#include "transfer/order_reader_state.h"
#include "transfer/plenty_connector.h"

namespace zamo {

void resetTransferState() {
  resetOrderReaderState();
  setOrderDocumentView(nullptr);
  resetExportFileLists();
  resetFtpClientState();
  resetPlentyConnector();
}

}  // namespace zamo
