#include "orderimport/sales_positions.h"

#include "foundation/log.h"
#include "foundation/run_state.h"

namespace zamo {

// Positions are not built yet: every order fails here visibly, so no document is stored without
// its positions.
bool AddVKBelegPositions(ol::Document&, QString& errorText, bool&) {
  errorText = QStringLiteral("Beleg-Positionen anfügen nicht verfügbar");
  WriteLog(gsLogFile, QStringLiteral("FEHLER: Beleg-Positionen anfügen nicht verfügbar"), true);
  return false;
}

}  // namespace zamo
