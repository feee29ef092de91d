#include "transfer/export_output_file.h"

#include <QFile>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

#include "foundation/file_placeholders.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/text/paths.h"
#include "platform/text/wildcard.h"

namespace zamo {

QString partFileMask(const QString& name) {
  if (!name.contains(QLatin1String(".xml")) && !name.contains(QLatin1String(".XML"))) return QString();
  QString parts = name;
  parts.replace(QLatin1String(".xml"), QLatin1String("_Split*.*"));
  parts.replace(QLatin1String(".XML"), QLatin1String("_Split*.*"));
  return parts;
}

QString partFileBase(const QString& name) {
  static const QRegularExpression number(QStringLiteral("_Split([0-9]{3,})\\."),
                                         QRegularExpression::CaseInsensitiveOption);
  QString base = name;
  QString part;
  for (QRegularExpressionMatch match = number.match(base); match.hasMatch(); match = number.match(base)) {
    // Every "_Split" of one part file bears the same number.
    if (!part.isEmpty() && match.captured(1) != part) return QString();
    part = match.captured(1);
    base.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("."));
  }
  return part.isEmpty() ? QString() : base;
}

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
  const bool splitsOwnName = !partFileMask(own).isEmpty();
  QStringList leftovers;
  // The listing of an empty folder text is empty: a bare file name lives in the current folder.
  for (const QString& name : listFilesByMask(folder.isEmpty() ? QStringLiteral(".") : folder, QStringLiteral("*"))) {
    bool earlier = placeholderShapeMatch(temporaryShape, name);
    // The target's own part files are replaced one by one by the new ones, like the target itself,
    // and those the new set does not reach go only once it is complete (the article XML writer).
    const QString base = partFileBase(name);
    const bool ownPart = splitsOwnName && base == own;
    if (!keepDated && name != own && !ownPart) {
      earlier = earlier || placeholderShapeMatch(shape, name) ||
                (splitParts && !base.isEmpty() && placeholderShapeMatch(shape, base));
    }
    if (!earlier) continue;
    const QString path = text::joinPath(folder, name);
    if (!QFile::remove(path)) continue;
    // A temporary file is no output anyone read: a killed run left it.
    if (placeholderShapeMatch(temporaryShape, name)) {
      leftovers << path;
    } else {
      WriteLog(gsLogFile, QStringLiteral("Exportdatei eines früheren Laufs entfernt: '") + path + u'\'');
    }
  }
  if (!leftovers.isEmpty()) logLeftoversRemoved(folder.isEmpty() ? QStringLiteral(".") : folder, leftovers);
}

void discardExportOutput(const ExportFileNames& names) {
  QFile::remove(names.temporary);
  // A target that is a symbolic link stays one: the file it points to goes.
  const QString target = text::writeTarget(names.target);
  if (!target.isEmpty() && QFile::remove(target)) {
    WriteLog(gsLogFile, QStringLiteral("Exportdatei eines früheren Laufs entfernt: '") + names.target + u'\'');
  }
  const QString own = text::fileNameOf(names.target);
  const QString ownParts = partFileMask(own);
  if (ownParts.isEmpty()) return;
  const QString folder = text::folderOf(names.target);
  for (const QString& part : listFilesByMask(folder.isEmpty() ? QStringLiteral(".") : folder, ownParts)) {
    const QString path = text::joinPath(folder, part);
    if (partFileBase(part) == own && QFile::remove(path)) {
      WriteLog(gsLogFile, QStringLiteral("Alte Split-Datei entfernt: '") + path + u'\'');
    }
  }
}

bool renameExportFile(const ExportFileNames& names, const QString& exportName) {
  QString why;
  if (text::writeTarget(names.target) == text::normalizePath(names.target)) {
    std::error_code renameError;
    std::filesystem::rename(std::filesystem::path(names.temporary.toStdString()),
                            std::filesystem::path(names.target.toStdString()), renameError);
    if (renameError) why = QString::fromStdString(renameError.message());
  } else if (copyFileComplete(names.temporary, names.target, &why)) {
    // A target that is a symbolic link gets the content at the file it points to, which may lie
    // on another file system than the temporary file: the copy takes a working file beside it.
    QFile::remove(names.temporary);
  }
  if (!why.isEmpty()) {
    QFile::remove(names.temporary);
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + exportName + QStringLiteral(": Temp-Datei '") + names.temporary +
                            QStringLiteral("' konnte nicht nach '") + names.target +
                            QStringLiteral("' umbenannt werden: ") + why);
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
