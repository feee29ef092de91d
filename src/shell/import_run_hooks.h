#pragma once

#include <QString>
#include <functional>

namespace zamo {

// What the import run (import_run.h) needs of pieces that are not built yet, and one moment at
// which tests may act: one member per piece, named after the function it stands for, each
// documenting its default. A member that stands for work fails visibly where its piece would do
// work for the input at hand ("FEHLER: <name> nicht verfügbar" and false, so that the order or
// file counts as failed); none reports success for work it did not do. Every member is callable
// and is called on the user-interface thread inside the run; one that raises is logged by the run
// as its own failing statement. The shop confirmations of sales and purchase orders are those of
// the status feedback (statusfeedback/order_confirmation.h).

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
