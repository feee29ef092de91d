#pragma once

#include <QString>

namespace zamo {

// Loading an order file and walking its orders. The file format is described in
// docs/order-files.md. Lines go to gsLogFile; every piece of order content a line quotes has its
// card numbers and IBANs masked (foundation/payment_data_mask.h). Trace lines reach only the
// extended log. Whenever an order becomes current, the mask is told the values of the file's card
// and bank elements (KKNummer, DebBankAccount, DebBankIBAN) and the order's TransactionID.

// Loads the order file at `path` (every log line names it) and selects its first order; `fileName`
// is the file's bare name, which names the diagnostic copies. Replaces the whole reader state.
//
// Loading: the file is read with gsReadTextFile (which converts UTF-8 files, as XMLUTF8Convert
// says). With XMLForceReplacePatterns the replace patterns (ReplacePatternsFile) are applied
// before the one parse, else only when the text does not parse as read. A text that still does not
// parse is cleaned with gsXMLCleanChars ("WARNUNG: XML-Datei fehlerhaft ..." and the lines around
// it) and parsed once more; failing that: "FEHLER: XML-Datei nach Bereinigung noch immer
// fehlerhaft, Datei: ...", false. A DOCTYPE is refused like any other parse failure.
//
// Then XSLFile transforms the document into oXMLOrders (XMLTransformation). A failed
// transformation gives "FEHLER: XSL-Transformation fehlgeschlagen, Datei: " + path, the copy
// "<name>_Error.xml" and false. With XSLFile set and ExtendedLogging on, the transformed document
// is copied to "<name>_Transformed.xml". The copies go into XMLLogDir, or into the program's
// folder when that is empty; <name> is fileName without its last four characters; an older copy
// is replaced. A copy is Windows-1252 with a declaration naming it (empty when there is no
// document).
//
// Version: an element Version1.0 anywhere makes the file one order (root OLWebOrder); else an
// element Version1.1 makes it a list (root OLOrders, each OLWebOrder child one order, other child
// nodes skipped). Neither: "FEHLER: XML-Datei fehlerhaft falsche Versionsangabe, Datei: " + path,
// "<name>_Error.xml", oXMLOrders null, false. A root that does not fit the version, an empty
// OLOrders, a list without OLWebOrder, more than kMaxOrderChildNodes child nodes under OLOrders
// and any other unexpected failure give false without a line of their own.
//
// True when an order is selected. Never raises.
bool XMLInit(const QString& path, const QString& fileName);

// Selects the next order of a list file: true when there was one; false after the last order (the
// last one stays current), for a single-order file and when no file is loaded. Writes the trace
// line "XMLNextOrder-WebOrder: " with the current order. Never raises.
bool XMLNextOrder();

}  // namespace zamo
