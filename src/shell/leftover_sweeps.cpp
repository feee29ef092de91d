#include "shell/leftover_sweeps.h"

#include <QFileInfo>
#include <QString>

#include "foundation/file_placeholders.h"
#include "foundation/folder_files.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "shell/upload_folders.h"
#include "transfer/xml_diagnostic_copy.h"

namespace zamo {
namespace {

const QString kErrorsFolder = QStringLiteral("ERRORS");

// The folder of the file at `path`, and where the file is a symbolic link the folder of the file
// it points to, beside which the file is written (text::writeTarget).
void sweepFolderOfPath(const QString& path) {
  const QString folder = text::folderOf(path);
  sweepLeftoversOnce(folder.isEmpty() ? QStringLiteral(".") : folder);
  const QString target = text::writeTarget(path);
  if (!target.isEmpty() && target != path) sweepLeftoversOnce(QFileInfo(target).absolutePath());
}

// The folder of a configured file path, its placeholders replaced.
void sweepFolderOf(const QString& file) {
  if (file.trimmed().isEmpty()) return;
  sweepFolderOfPath(text::normalizePath(gsExpandFilePlaceholders(file, false)));
}

// What both runs write: the configuration (the count of running instances, LastOrderID after
// every stored order) and the diagnostic copies (of an order file or an export whose
// transformation failed, which a later run may never write again).
void sweepFoldersOfBothRuns() {
  if (!gsINIFile.trimmed().isEmpty()) sweepFolderOfPath(text::normalizePath(gsINIFile));
  sweepLeftoversOnce(diagnosticCopyFolder());
}

void sweepFolderAndErrors(const QString& folder) {
  if (folder.trimmed().isEmpty()) return;
  sweepLeftoversOnce(folder);
  sweepLeftoversOnce(text::joinPath(text::normalizePath(folder), kErrorsFolder));
}

template <typename Profiles>
void sweepProfileFolders(const Profiles& profiles) {
  for (std::size_t p = 1; p < profiles.DataCfgFile.size(); ++p) {
    if (profiles.DataCfgFile[p].isEmpty()) continue;
    sweepFolderOf(profiles.ExportFile[p]);
    sweepFolderOf(profiles.ArchiveFile[p]);
  }
}

}  // namespace

void sweepImportFolders() {
  sweepFoldersOfBothRuns();
  sweepFolderAndErrors(cfg.XMLDir);
  sweepFolderAndErrors(cfg.XMLArchiveDir);
  // The FTP download writes into FTPDir; the copy of COPY only reads and renames there.
  const QString& intake = cfg.SellOrderImport.FTPAddress;
  if (!intake.isEmpty() && intake.compare(QLatin1String("COPY"), Qt::CaseInsensitive) != 0) {
    sweepLeftoversOnce(cfg.FTPDir);
  }
}

void sweepExportFolders() {
  sweepFoldersOfBothRuns();
  sweepProfileFolders(cfg.CustomerExport);
  sweepProfileFolders(cfg.ProductExport);
  sweepProfileFolders(cfg.OrderStatusExport);
  sweepFolderOf(cfg.ZIPFilename);
  for (int n = 1; n <= kUploadFolders; ++n) {
    sweepFolderOf(cfg.ZIPFilenameData[n]);
    if (cfg.RemoteDir[n].isEmpty()) continue;
    const UploadDestination destination = uploadDestinationOf(cfg.RemoteDir[n]);
    if (destination.kind == UploadDestination::Kind::LocalFolder) sweepLeftoversOnce(destination.folder);
  }
}

}  // namespace zamo
