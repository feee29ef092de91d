#pragma once

#include <QString>
#include <functional>

namespace zamo {

// A moment of the import run (import_run.h) at which tests may act. The shop confirmations of
// sales and purchase orders are those of the status feedback (statusfeedback/order_confirmation.h).

struct ImportRunHooks {
  // Reached when the archive copy of a file is complete and the file is still in the order
  // folder, about to be deleted (`copy`: the copy's full path); for tests that end the process
  // there. Default: nothing.
  std::function<void(const QString& copy)> archiveCopyWritten;
};

// The installed hooks.
ImportRunHooks& importRunHooks();

// Puts the defaults back.
void resetImportRunHooks();

}  // namespace zamo
