/*
 * Holds the purchase flag for the whole program, false at start.
 */
#include "erp/import_state.h"

namespace zamo {

bool gbEKBeleg = false;

void resetImportState() { gbEKBeleg = false; }

}  // namespace zamo
