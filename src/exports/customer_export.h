#pragma once

#include <QString>

#include <functional>

namespace zamo {

// The customer export: each configured profile n (1 to 100) of [CustomerExport] becomes one file of
// customer data, a CSV file (CuExportCSV) or the customer document OLCustomers (CuExportXML), filled
// by the query of its data configuration file (BuildCustomerExportSql).
//
// Per profile, after the loop's own checks (transfer/export_profile_run.h): the statement is built
// and traced as "Kundenexport-RecordSource: <statement>" (an empty one logs "FEHLER: Kundenexport,
// SQL-Selektion fehlerhaft"); the target name is made once (placeholders replaced by the current
// moment); the writer of ExportFormat ("CSV" or "XML", any letter case) writes the temporary file
// "_tmp_<name>" beside the target, which then replaces the target and is archived to ArchiveFile
// (transfer/export_output_file.h, with "Kunden-Export OK" lines); then the profile's earlier files
// are deleted by the shape of its own name (all but the target unless the path of the data
// configuration file holds "ARCHIV"). Once the target has its name it
// is entered in gsCustomerExportFiles[n]. A format it does not know logs "FEHLER: Kundenexport,
// Exportformat nicht definiert oder unbekannt <format>". When the writer writes no file (an error,
// no rows, an unknown format), the profile leaves no file: neither the temporary file nor an
// earlier target stays. A failed rename keeps the earlier target. Either way the list does not
// name the profile.
//
// Returns false without a line when profile 1 lacks DataCfgFile or ExportFile, and false when the
// STOP flag ends the run before a profile; true when the loop reached its end.
// showExportTime shows a text in the window's export time field ("Kunden-Export läuft ...", at
// the end the empty text); it may be empty. Needs the ERP login.
bool CuExport(const std::function<void(const QString&)>& showExportTime = {});

}  // namespace zamo
