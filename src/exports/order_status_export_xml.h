#pragma once

#include <QString>

namespace zamo {

class OrderStatusMarks;

// Runs the query of an order-status export profile and writes its rows as the document
// OLOrderStatus at `filePath` (the temporary name the run gives it), by the export XML rules
// (transfer/export_xml.h): the declaration names `encoding`; each written column becomes a
// "DATA_<name>" element holding orderStatusCellText, as CDATA when `cdata` is set and the column is
// single-byte text (ADO 200, 201).
//
// A built statement (rows sorted by process, document, process position, document position) gives a
// tree: one NODE_Process (attribute VorIDNo, counting from 1) per run of rows with the same _VorID,
// holding its KHK?KVorgaenge columns; one NODE_Document (BelIDNo, counting from 1 through the file)
// per run of the same _BelID with its KHK?KBelege columns and one NODE_DocumentPosition per
// _BelPosID with its KHK?KBelegePositionen columns; one NODE_ProcessPosition per run of the same
// _VorPosID with its KHK?KVorgaengePositionen columns and copies of the document-position columns
// whose alias holds "Text1" or "Bezeichnung1". A process position is filed into its process when
// the run of its rows ends and a document when the run of its rows ends, so a process lists, per
// document, the process positions of that document's rows and then the document. Columns of other
// tables (table names compare exactly) are read but not written. The root OLOrderStatus carries
// VorIDTotal and BelIDTotal, the numbers of processes and documents. A free SELECT
// (gbOrderStatusFreeSelect) gives one NODE_Document per row with every column, VorIDTotal and
// BelIDTotal "0".
//
// A column named _FILENAME_ (any letter case) is not written: its value, with its file-name
// placeholders filled in, names the file instead of the configured one, in the same folder
// (`exportPath` is changed in place; the last row decides). Only a bare file name is taken: an empty
// value or one holding "/", "\" or ".." fails the writer (zamo::Error 52), so data never chooses the
// folder.
//
// With an UPDATE line (`marks` active) each document is marked once, when the run of its rows ends
// (a built statement's _BelID, when above 0), or for a free SELECT by the row's column "BelId": its
// filled UPDATE is kept, nothing run and no transaction opened, for the run to write once the file
// has its final name. The extended log traces each row once (its ids and the elements
// it wrote) and the whole document once before saving.
//
// True when the document was transformed with `xslFile` and saved; it then logs "Belegstatus-Export
// (XML): Datei '<filePath>',<record count> Datensätze wurden exportiert". No row: logs
// "Belegstatus-Export (XML): Datei '<filePath>', keine Datensätze für Export gefunden", keeps nothing
// and gives false. A failed transformation: transformAndSaveExport's line and diagnostic copies, the
// kept marks discarded, false. Any other error logs "FEHLER: Belegstatus-Export (XML): " and its
// description, discards the kept marks and gives false; nothing is written to filePath then.
// `patternFile` is the profile's ReplacePatternsFile, set to the default file's path when empty.
bool ProcessExportXML(const QString& query, const QString& filePath, const QString& xslFile, const QString& encoding,
                      QString& patternFile, QString& exportPath, bool cdata, OrderStatusMarks& marks);

}  // namespace zamo
