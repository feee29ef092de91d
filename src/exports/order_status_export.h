#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace zamo {

// The order-status export: each configured profile n (1 to 100) of [OrderStatusExport] becomes one
// file of processes, documents and positions, a CSV file (ProcessExportCSV) or the document
// OLOrderStatus (ProcessExportXML), filled by the query of its data configuration file
// (BuildOrderStatusExportSql). A profile whose file has an UPDATE line also marks the documents it
// exported in the ERP.
//
// Per profile, after the loop's own checks (transfer/export_profile_run.h): the statement is built
// and traced as "Vorgangs-Beleg-Export-RecordSource: <statement>" (an empty one logs "FEHLER:
// Belegstatus-Export, SQL-Selektion fehlerhaft"); the target name is made once (placeholders
// replaced by the current moment); with an UPDATE line "Belegstatus-Export erfolgt mit
// Aktualisierung der Belege (UPDATE)" is logged; the writer of ExportFormat ("CSV" or "XML", any
// letter case) writes the temporary file "_tmp_<name>" beside the target, which then replaces the
// target ("Beleg-Export OK" line, transfer/export_output_file.h). An XML file named by a _FILENAME_
// column takes that name in the target's folder, and once it has it a file under the configured
// name is deleted (ARCHIV or not). Then the profile's earlier files are deleted by the shape of its
// own name (all but the file of this run unless the path of the data configuration file holds
// "ARCHIV"). The file that
// got its name is entered in gsOrderStatusExportFiles[n]; a profile that wrote none, or whose
// rename failed (the earlier file then stays), is not listed. A format it does not know logs
// "FEHLER: Belegstatus-Export, Exportformat nicht definiert oder unbekannt <format>". When the
// writer writes no file, the profile leaves none and marks nothing.
//
// Invariant: the documents' marks are written only after the file has its final name, and no
// transaction is open while the file is written: the writer keeps the filled UPDATEs, the run
// executes them after the rename in transactions of at most kMarksPerTransaction statements
// (transfer/export_marks.h). A rename that fails (its "FEHLER:" line) runs none, so the next run
// exports those documents again; a transaction that fails logs "FEHLER: Belegstatus-Export: " and
// its description, ends the marks and keeps the file, so the documents of it and of the later
// transactions go out again rather than never. The archive copy (ArchiveFile) is made after the
// marks.
//
// profile 0 runs the profiles 1 to 100 and returns false without a line when profile 1 lacks
// DataCfgFile or ExportFile; a number from 1 to 100 runs that profile alone, whatever profile 1
// holds; any other number runs nothing and gives false. False when the STOP flag ends the run
// before a profile; true when the loop reached its end. showExportTime shows a text in the window's
// export time field ("Belegstatus-Export läuft ...", at the end the empty text); it may be empty.
// Needs the ERP login.
bool ProcessExport(std::int16_t profile, const std::function<void(const QString&)>& showExportTime = {});

}  // namespace zamo
