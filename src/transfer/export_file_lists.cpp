/*
 * Holds the lists of files written in an export run and derives the names of an article export's
 * part files.
 */
#include "transfer/export_file_lists.h"

#include "foundation/file_utils.h"

namespace zamo {

std::array<QString, kExportProfiles + 1> gsCustomerExportFiles;
std::array<QString, kProductExportProfiles + 1> gsArtExportFiles;
std::array<QString, kExportProfiles + 1> gsOrderStatusExportFiles;
std::array<QStringList, kProductExportProfiles + 1> gsArtExportSplitFiles;

void resetExportFileLists() {
  gsCustomerExportFiles.fill(QString());
  gsArtExportFiles.fill(QString());
  gsOrderStatusExportFiles.fill(QString());
  gsArtExportSplitFiles.fill(QStringList());
}

QStringList articleExportFilesOf(int n) {
  // Part files are asked for first, because beside them the single entry is only a target name.
  if (!gsArtExportSplitFiles[n].isEmpty()) return gsArtExportSplitFiles[n];
  return gsArtExportFiles[n].isEmpty() ? QStringList() : QStringList{gsArtExportFiles[n]};
}

QString gsSplitExportFileName(const QString& exportFile, int part) {
  const QString folder = gsPathOf(exportFile);
  QString name = exportFile.mid(folder.size());
  if (!name.contains(QLatin1String(".xml")) && !name.contains(QLatin1String(".XML"))) return QString();
  // Three digits are the least width, not a limit: part 7 gives "_Split007", part 1000
  // "_Split1000".
  const QString number = QStringLiteral("_Split") + QStringLiteral("%1").arg(part, 3, 10, QLatin1Char('0'));
  name.replace(QLatin1String(".xml"), number + QLatin1String(".xml"));
  // The search tells case apart, so it passes over the ".xml" just put in and the number enters
  // once.
  name.replace(QLatin1String(".XML"), number + QLatin1String(".XML"));
  return folder + name;
}

}  // namespace zamo
