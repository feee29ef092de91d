#pragma once

#include <cstdint>
#include <functional>

namespace zamo {

// The exports of the export run (export_run.h) that later pieces of the program bring (the
// customer export is exports/customer_export.h): one member each, named after the function it
// stands for. Each export walks the numbered profiles of its section, writes one file per
// configured profile and enters that file's full name in its export file list
// (transfer/export_file_lists.h) before writing it; the run then zips, uploads and hands over what
// the lists name. The run ignores the results. An export tests gbStopRequested before each profile
// and returns early when it is set.
//
// Until a piece is installed its member stands in for it. Where the export would do nothing
// (profile 1 of its range lacks DataCfgFile or ExportFile, the export's own guard) the member
// returns false without a line, as the export does. Where it would work it cannot, so it writes
// one "FEHLER: ... nicht verfügbar" line, enters nothing in the lists and returns false: a run
// configured for an export that is missing ends with an error, never as if the files had been
// written. Every member is callable and is called on the user-interface thread; one that raises is
// logged by the run as its own failing statement.
struct ExportHooks {
  // The article export over the profiles 1 to 100 of [ProductExport], or with stock over the stock
  // profiles 101 to 110, filling gsArtExportFiles and the upload file table gaUploadFiles (which it
  // empties first). Default: "FEHLER: Artikel-Export nicht verfügbar" (stock: "FEHLER:
  // Artikel-Export Lager-Update nicht verfügbar") when profile 1 (stock: 101) is configured.
  std::function<bool(bool stock)> ArtExport;
};

// The installed hooks; every member is callable.
ExportHooks& exportHooks();

// Puts the defaults back.
void resetExportHooks();

}  // namespace zamo
