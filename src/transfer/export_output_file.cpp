#include "transfer/export_output_file.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#include "foundation/file_placeholders.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/text/paths.h"

namespace zamo {

ExportFileNames exportFileNames(const QString& exportFile) {
  ExportFileNames names;
  names.target = text::normalizePath(gsExpandFilePlaceholders(exportFile, false));
  names.temporary = text::folderOf(names.target) + QStringLiteral("_tmp_") + text::fileNameOf(names.target);
  return names;
}

void deleteEarlierExportFiles(const QString& exportFile, const ExportFileNames& names, bool keepDated,
                              bool splitParts) {
  const QString folder = text::folderOf(names.target);
  const QString shape = text::fileNameOf(text::normalizePath(exportFile));
  const QString own = text::fileNameOf(names.target);
  const QString temporaryShape = QStringLiteral("_tmp_") + shape;
  const QString partShape = QString(shape).replace(u'.', QStringLiteral("_Split*."));
  // The listing of an empty folder text is empty: a bare file name lives in the current folder.
  for (const QString& name : listFilesByMask(folder.isEmpty() ? QStringLiteral(".") : folder, QStringLiteral("*"))) {
    bool earlier = placeholderShapeMatch(temporaryShape, name);
    if (!keepDated && name != own) {
      earlier = earlier || placeholderShapeMatch(shape, name) || (splitParts && placeholderShapeMatch(partShape, name));
    }
    if (earlier) QFile::remove(text::joinPath(folder, name));
  }
}

void discardExportOutput(const ExportFileNames& names) {
  QFile::remove(names.temporary);
  if (QFile::remove(names.target)) {
    WriteLog(gsLogFile, QStringLiteral("Exportdatei eines früheren Laufs entfernt: '") + names.target + u'\'');
  }
}

bool renameExportFile(const ExportFileNames& names, const QString& exportName) {
  std::error_code renameError;
  std::filesystem::rename(std::filesystem::path(names.temporary.toStdString()),
                          std::filesystem::path(names.target.toStdString()), renameError);
  if (renameError) {
    QFile::remove(names.temporary);
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + exportName + QStringLiteral(": Temp-Datei '") + names.temporary +
                            QStringLiteral("' konnte nicht nach '") + names.target +
                            QStringLiteral("' umbenannt werden: ") + QString::fromStdString(renameError.message()));
    return false;
  }
  WriteLog(gsLogFile, exportName + QStringLiteral(" OK: Temp-Datei '") + names.temporary +
                          QStringLiteral("' unbenannt nach '") + names.target + QStringLiteral("'"));
  return true;
}

void archiveExportFile(const QString& target, const QString& archiveFile) {
  if (archiveFile.isEmpty()) return;
  const QString archive = text::normalizePath(gsExpandFilePlaceholders(archiveFile, false));
  QString copyError;
  if (copyFileComplete(target, archive, &copyError)) {
    WriteLog(gsLogFile, QStringLiteral("Dateiarchivierung - Datei ") + target + QStringLiteral(" wird archiviert nach ") +
                            archive);
  } else {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Dateiarchivierung - Datei ") + target +
                            QStringLiteral(" konnte nicht nach ") + archive + QStringLiteral(" archiviert werden: ") +
                            copyError);
  }
}

bool finishExportFile(const ExportFileNames& names, const QString& archiveFile, const QString& exportName) {
  if (!renameExportFile(names, exportName)) return false;
  archiveExportFile(names.target, archiveFile);
  return true;
}

}  // namespace zamo
