#pragma once

namespace zamo {

// Program-wide state of the order import that the ERP lookups read. Touched from the
// user-interface thread only.

// The current order is a purchase order: the lookups use the purchase tables instead of the
// sales tables. Set by the import run for each order; false at program start.
extern bool gbEKBeleg;

// Puts the import state back to its state at program start. For tests.
void resetImportState();

}  // namespace zamo
