#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Hands a stored document to the ERP's batch printing: the batch print process for its type
// (gnBatchPrintProcess, with the extended print control), its print marks (gbPrepareBatchPrint)
// and the first advance of its print state (gbAdvancePrintState). The process is the one the
// order's PrintProcess names when given, else the one OLPrintProcess names ("AUTO" in any letter
// case: the type's own); with neither, nothing is printed and nothing is written.
//
// True when the document was handed to a process. False without a line when batch printing is not
// configured and on any failure of a lookup (the document keeps the marks written so far); false
// with "FEHLER: Stapeldruck konnte nicht initialisiert werden" when the marks could not be
// prepared; false with a "WARNUNG: Kein Stapel-Druckprozess definiert ..." or "WARNUNG:
// Stapel-Druckprozess nicht gefunden ..." line when no process fits. Needs a login and the order
// of the document as the current order. Never raises.
bool PrintBelegToBatch(std::int32_t documentId, const QString& docType, bool sales);

}  // namespace zamo
