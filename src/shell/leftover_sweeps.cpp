#include "shell/leftover_sweeps.h"

#include <QString>

#include "foundation/file_placeholders.h"
#include "foundation/folder_files.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "shell/upload_folders.h"

namespace zamo {
namespace {

const QString kErrorsFolder = QStringLiteral("ERRORS");

// The folder of a configured file path, its placeholders replaced.
void sweepFolderOf(const QString& file) {
  if (file.trimmed().isEmpty()) return;
  const QString folder = text::folderOf(text::normalizePath(gsExpandFilePlaceholders(file, false)));
  sweepLeftoversOnce(folder.isEmpty() ? QStringLiteral(".") : folder);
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
  sweepFolderAndErrors(cfg.XMLDir);
  sweepFolderAndErrors(cfg.XMLArchiveDir);
}

void sweepExportFolders() {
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
