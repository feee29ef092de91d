#pragma once

#include <cstdint>

#include <QString>

namespace zamo {

// Batch printing of a saved document through the ERP's print queue KHKDruckbelegeKennzeichen
// (one row per print form) and the document's Status and Druckprozess. The import runs the three
// steps in order for one document. Document kind 4000 (sales, KHKVKBelege) or 4100 (purchase,
// KHKEKBelege) follows `sales`. The print processes are those of the extended print control
// (KHKDruckprozesse2, KHKDruckprozesseBelegarten2, KHKDruckprozesseDruckbelege2), read without a
// Mandant condition; the only caller asks for the extended print control, and the flag reaches
// only the trace line. All require a login (oMandant).

// The TAN of the batch print process for a document type code: among the processes of the
// document kind without Variante that have a print form of Druckmodus 3 and serve the type code,
// the standard process first, then by TAN. Restricted to names (Bezeichnung) LIKE the pattern:
// the order's PrintProcess element (mapped through the order constants) when it is set, else
// OLPrintProcess unless that reads "AUTO" in any letter case (then all names). The pattern's own
// wildcards work; it travels as a bound parameter. 0 when none fits, with the trace line
// "Stapel-Druckprozess konnte nicht ermittelt werden (Erweiterte Drucksteuerung:<flag>)SQL-Abfrage:
// <statement>". Failures raise zamo::Error.
std::int32_t gnBatchPrintProcess(const QString& docType, bool sales, bool extendedPrintControl);

// Replaces the document's queue rows by one row per print form of the process (flag = the form's
// Druckmodus, Datum today, Mitarbeiter OLUser) and sets the document's Status 1 and Druckprozess;
// a missing document row is no failure. All of it happens in one transaction: on any failure the
// queue and the document stay as they were and the result is False, without a log line. When the
// caller already holds a transaction on the company database, the work joins it and the caller's
// rollback undoes it. Never raises.
bool gbPrepareBatchPrint(std::int32_t documentId, std::int32_t processId, bool sales, bool extendedPrintControl);

// Moves the document's queue on. Pending rows (flag 1 to 5), in Druckindex order, are released
// (1, 2, 3 become 4, 5, 6; other flags stay) up to the next row that waits (Warten); a first row
// that waits is released only when no earlier row of the document (lower Druckindex) is
// unfinished (flag below 6). Without pending rows the document's print status is closed (Status
// 2, StatusDatum today, StatusBearbeiter OLUser) and, when its document type books a turnover
// (sales kinds 4 to 7, purchase kinds 2, 3, 10, 11), the recipient account's LetzterUmsatz becomes
// today; an unknown document type books none. Each row is saved as it changes. Always returns
// False, which the caller ignores. Failures raise zamo::Error. The queue is always that of the
// extended print control; `extendedPrintControl` is the flag the ERP's callers pass along and
// changes nothing.
bool gbAdvancePrintState(std::int32_t documentId, bool sales, bool extendedPrintControl = true);

}  // namespace zamo
