#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zamo {

// The upload file table: the names of the files the exports collected for each upload folder,
// rows 0 to 100 (the n of DataDir<n>), columns from 0. Column 0 is always empty; each recorded name
// adds one column at the end in which only the row of its folder holds the name, so rows are as
// long as the table and empty where other folders' names were recorded. The article export resets
// it at its start; the difference upload reads row n from column 1 on.
class UploadFileTable {
 public:
  static constexpr int kRows = 101;

  // Back to the single empty column 0.
  void reset() { m_names.clear(); }
  // Adds a column holding the name in the row; a row outside 0 to 100 adds nothing.
  void add(int row, const QString& name);

  int columnCount() const { return static_cast<int>(m_names.size()) + 1; }
  // The entry; empty for every cell outside the table as well.
  QString entry(int row, int column) const;
  // The whole row, columnCount() entries.
  QStringList row(int row) const;

 private:
  std::vector<std::pair<int, QString>> m_names;  // column c (from 1) is m_names[c - 1]: row and name
};

// The program's upload file table.
extern UploadFileTable gaUploadFiles;

// Resets gaUploadFiles; the article export calls it when it starts.
void resetUploadFiles();

// The file name with the pairs of the file-name pattern file applied, each until its search text
// no longer occurs (replace_patterns.h gives the format; no VBCRLF form here). The pattern file is
// ReplaceFilenamesPatternsFile or, when that is empty, ReplaceFilenamesPatterns.INI in the
// program's folder; it is read anew on every call. Without that file the name comes back
// unchanged. Never raises.
QString gsReplaceFilenamePatterns(const QString& fileName);

// The names (without folder) of the plain files that the mask matches (a folder and a file pattern
// with "*" and "?", matched as on Windows; folders and hidden files are left out), sorted by name,
// each passed through gsReplaceFilenamePatterns and joined by the separator; noneText when nothing
// matches or the folder cannot be read. When NoUploadFilecheck of the upload folder is 3 or more,
// each name as found on disk is also added to gaUploadFiles in that folder's row; folder numbers
// outside 1 to 100 record nothing. Lets window messages run after each file. Never raises.
QString gsCollectUploadFiles(const QString& mask, const QString& separator, const QString& noneText,
                             std::int16_t uploadFolder);

// gsCollectUploadFiles for a writer that looks up many masks in the same few folders during one
// call: each folder is listed once, the first time a mask names it, and every later mask is matched
// against that listing. A file added to or removed from a folder after its listing is not seen.
// Matching, renaming, recording in gaUploadFiles and the result are gsCollectUploadFiles' for each
// call of collect.
class UploadFolderListings {
 public:
  QString collect(const QString& mask, const QString& separator, const QString& noneText,
                  std::int16_t uploadFolder);

 private:
  std::map<QString, QStringList> m_names;  // folder as the mask names it -> its plain files
};

}  // namespace zamo
