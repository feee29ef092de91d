#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace zamo {

// A whole INI file edited in memory and written back in one piece. The file's syntax is that of
// ini_file.h; every line the edits do not touch stays byte for byte as it was, with its own line
// end, and no edit removes a line. Whether one key or three thousand are set, the file is written
// once: save() builds the content, writes it to a hidden working file in the same folder
// (replaceFile, folder_files.h), syncs it to disk and renames it over the old file, keeping the old
// file's mode (a new file is readable by its owner only); a save that is killed leaves only the
// working file, which the next run sweeps. Where the folder refuses the working file but the file
// itself may be written, the file is written in place instead, never cut before the new content is
// in (FileReplacement::inPlaceWhereFolderRefuses): killed at any step, it reads every key with its
// old or its new value. A file that may not be written (read-only) is never replaced. A path that
// is a symbolic link is written at the file it points to, and the link stays.
//
// Setting a key follows the profile functions: in the first section of that name (ignoring letter
// case) the first entry of that key is replaced in place, keeping its key name as written; a
// missing key is added after the last non-blank line of its section; a missing section is added
// at the end of the file, after a blank line. Added lines end as the file's first line does (CR LF
// in a new file). Texts are written in Windows-1252.
class IniFileWriter {
 public:
  // Reads the file as it is now; a missing file starts empty and save() creates it. False, with
  // error() saying why, when the path is empty or the file exists but cannot be read.
  bool load(const QString& path);

  // Sets key=value in memory. False, changing nothing, when the value holds CR, LF or NUL, or a
  // name is empty or cannot be written as a name (CR, LF, NUL; "]" in a section; "=" in a key,
  // or a key beginning "[").
  bool set(const QString& section, const QString& key, const QString& value);

  // Writes the content into the loaded file's path. False, with error() saying why and the old
  // file as it was, when the file is read-only or cannot be replaced.
  bool save();

  // Why the last load() or save() failed.
  const QString& error() const { return m_error; }

  // The content save() writes.
  QByteArray content() const;

 private:
  struct Line {
    QByteArray text;  // Windows-1252, without line end
    QByteArray end;   // "\r\n", "\n", or empty for a last line without one
  };
  // The lines of one section from its header on (block 0: the lines before the first section).
  struct Block {
    QList<Line> lines;
    QHash<QString, qsizetype> keys;  // case-folded key -> its first entry line
    qsizetype lastFilled = 0;        // the last non-blank line
  };

  void appendSection(const QString& section);

  QString m_path;
  bool m_exists = false;
  QString m_error;
  QByteArray m_lineEnd = QByteArrayLiteral("\r\n");
  QList<Block> m_blocks;
  QHash<QString, qsizetype> m_firstBlock;  // case-folded section name -> its first block
};

}  // namespace zamo
