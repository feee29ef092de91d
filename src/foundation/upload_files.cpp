/*
 * Turns a file mask into a joined list of names and, for folders with a high enough check setting,
 * remembers those names in a shared table. Each name that matches the mask is recorded as found on
 * disk, then renamed by the pattern file and appended to the result. The table keeps growing
 * across calls until resetUploadFiles empties it.
 */
#include "foundation/upload_files.h"

#include <QDir>

#include "foundation/file_utils.h"
#include "foundation/process_utils.h"
#include "foundation/program_info.h"
#include "foundation/replace_patterns.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "platform/text/wildcard.h"

namespace zamo {

UploadFileTable gaUploadFiles;

void UploadFileTable::add(int row, const QString& name) {
  if (row < 0 || row >= kRows) return;
  m_names.emplace_back(row, name);
}

QString UploadFileTable::entry(int row, int column) const {
  if (column < 1 || column >= columnCount()) return QString();
  // Column 0 has no stored pair, so column 1 reads index 0. A pair recorded for row 5 gives its
  // name only when row 5 is asked for.
  const auto& [nameRow, name] = m_names[static_cast<std::size_t>(column - 1)];
  return nameRow == row ? name : QString();
}

QStringList UploadFileTable::row(int row) const {
  QStringList entries;
  entries.reserve(columnCount());
  for (int column = 0; column < columnCount(); ++column) entries << entry(row, column);
  return entries;
}

void resetUploadFiles() { gaUploadFiles.reset(); }

QString gsReplaceFilenamePatterns(const QString& fileName) {
  try {
    const QString patternFile = cfg.ReplaceFilenamesPatternsFile.isEmpty()
                                    ? programFolder() + QStringLiteral("/ReplaceFilenamesPatterns.INI")
                                    : cfg.ReplaceFilenamesPatternsFile;
    if (!gbFileExists(patternFile)) return fileName;
    return applyPatternPairs(fileName, readPatternFile(patternFile, false), false);
  } catch (...) {
    return fileName;
  }
}

QString gsCollectUploadFiles(const QString& mask, const QString& separator, const QString& noneText,
                             std::int16_t uploadFolder) {
  // The temporary object starts with no listings, so each call reads the folder afresh.
  return UploadFolderListings().collect(mask, separator, noneText, uploadFolder);
}

QString UploadFolderListings::collect(const QString& mask, const QString& separator, const QString& noneText,
                                      std::int16_t uploadFolder) {
  QString result;
  bool any = false;
  try {
    const QString normalized = text::normalizePath(mask);
    const QString pattern = text::fileNameOf(normalized);
    // A mask without a folder, such as "*.jpg", is looked up in the current directory.
    const QString folder = text::folderOf(normalized).isEmpty() ? QStringLiteral(".") : text::folderOf(normalized);
    auto listed = m_names.find(folder);
    if (listed == m_names.end()) {
      // An empty listing is stored too, so a folder that gave no names is not read again by this
      // object.
      listed = m_names.emplace(folder, QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)).first;
    }
    // The range test must come first, because uploadFolder is then used as an index into the
    // setting.
    const bool record =
        uploadFolder >= 1 && uploadFolder <= kUploadFolders && cfg.NoUploadFilecheck[uploadFolder] >= 3;
    for (const QString& name : listed->second) {
      if (!text::wildcardMatch(pattern, name)) continue;
      if (record) gaUploadFiles.add(uploadFolder, name);
      DoEvents();
      if (any) result += separator;
      result += gsReplaceFilenamePatterns(name);
      // Kept apart from result, since a pattern may turn a name into empty text and result would
      // then look as if nothing had matched.
      any = true;
    }
  } catch (...) {
    // A failing step ends the listing; what was collected so far stands.
  }
  return any ? result : noneText;
}

}  // namespace zamo
