#pragma once

namespace zamo {

// The folders that the program writes its files into, swept of what killed runs left there
// (sweepLeftoversOnce, foundation/folder_files.h) once per run, whether or not the run writes into
// them: a folder that later runs no longer write into, such as an ERRORS folder that no bad order
// file reaches for months, or the log folder where only a failed transformation leaves a
// diagnostic copy, would otherwise keep a killed run's working files for good. A folder that is
// not set or missing is skipped. Where a file named here is a symbolic link, the folder of its
// target is swept too, since the file is written there.

// At the start of the import: the folder of the configuration file and the folder of the
// diagnostic copies (XMLLogDir, or the program's folder), which both runs write into; the order
// folder (XMLDir), the archive (XMLArchiveDir) and the "ERRORS" folder below each; with an FTP
// download of the orders (FTPAddress a server, not COPY), the folder it puts them into (FTPDir).
void sweepImportFolders();

// At the start of the export: the folder of the configuration file and the folder of the
// diagnostic copies; the folder of every export profile that runs (a DataCfgFile set), of its
// ExportFile and its ArchiveFile, the folders of ZIPFilename and of every ZIPFilenameData<n>, and
// the local upload destinations (RemoteDir<n> of a local folder).
void sweepExportFolders();

}  // namespace zamo
