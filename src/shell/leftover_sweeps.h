#pragma once

namespace zamo {

// The folders of the configuration that the program writes its files into, swept of what killed
// runs left there (sweepLeftoversOnce, foundation/folder_files.h) once per run, whether or not the
// run writes into them: a folder that later runs no longer write into, such as an ERRORS folder
// that no bad order file reaches for months, would otherwise keep a killed run's working files for
// good. A folder that is not set or missing is skipped.

// At the start of the import: the order folder (XMLDir), the archive (XMLArchiveDir) and the
// "ERRORS" folder below each.
void sweepImportFolders();

// At the start of the export: the folder of every export profile that runs (a DataCfgFile set),
// of its ExportFile and its ArchiveFile, the folders of ZIPFilename and of every
// ZIPFilenameData<n>, and the local upload destinations (RemoteDir<n> of a local folder).
void sweepExportFolders();

}  // namespace zamo
