#pragma once

#include <QString>

#include <functional>

namespace zamo {

// The article export over the numbered profiles of [ProductExport]: with stock false the data
// profiles 1 to 100, with stock true the stock-update profiles 101 to 110, both by the same steps.
//
// Nothing at all happens (result false, not a line) when the range's first profile lacks
// DataCfgFile or ExportFile. Otherwise the run logs its start line, shows "Artikel-Export läuft
// ..." through showExportTime (may be empty), empties the upload file table and the query's side
// fields, runs the shop category synchronisation when CategoriesSync is set, and then, profile by
// profile: lets window messages run and returns false at once on gbStopRequested; passes over a
// profile without DataCfgFile or ExportFile; reports a missing data configuration file; builds the
// query for the profile's ExportFormat ("CSV" or "XML", any letter case; another value is
// reported) and hands it to its writer; and once that is done, deletes the profile's earlier
// files (deleteEarlierExportFiles, with the part files of a split XML profile), which until then
// stay as a reader found them. A CSV file is written under its temporary
// name and renamed to the export file only when complete, then archived; a product-group profile
// (":KHKARTIKELGRUPPEN_XML:") writes the OLProductgroups document, and the article-group CSV modes
// of an XML profile write a CSV file by the CSV steps (without archive copy). The export file name
// has its placeholders expanded once, the name the whole profile uses.
//
// Only what the profile wrote whole reaches the export file lists (transfer/export_file_lists.h):
// the export file name in gsArtExportFiles once its file, or one of its part files, has its name,
// and the part files in gsArtExportSplitFiles. A profile that writes no file leaves neither a
// temporary file nor an earlier file under its export name, except where nothing replaced the
// earlier file: an article XML profile whose query fails when it runs, or whose writer found
// records and failed, keeps its last good file (article_export_xml.h; a query that could not be
// built keeps none), and a failed rename keeps the old file. Such a file stays on disk but is not
// listed.
//
// Invariant: the marks of a profile's UPDATE line (one per written record) count only once the
// profile's output has its final name, and no transaction is open while a file is written. The
// writer fills the statements and keeps them (transfer/export_marks.h); the run executes them only
// after the rename of the file, or of the last part file, in transactions of at most
// kMarksPerTransaction statements. Every other way out (a failing writer, rename or archive copy
// of an XML file, an exception) runs none, so the next run exports those records again. A failed
// transaction logs "FEHLER: Artikel-Export: " and the reason and ends the marks: the file keeps its
// name, the records of that transaction and of the later ones stay unmarked.
//
// After the last profile the field shows the empty text, the end line is logged and the result is
// true. Never raises.
bool ArtExport(bool stock, const std::function<void(const QString& text)>& showExportTime = {});

}  // namespace zamo
