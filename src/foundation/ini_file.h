#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace zamo {

// INI files as the Windows profile functions treat them: Windows-1252 text with CR LF line ends
// (LF alone is read too); a line "[name]" opens a section; a line "key=value" inside a section is an
// entry, split at its first "=". Section and key names are trimmed and compared ignoring letter
// case; the first matching section and, in it, the first matching key win (a later section of the
// same name is never read). There is no comment syntax: ";key=value" is an entry named ";key". A
// line without "=" is no entry; readers pass over it and the writer keeps it. Lines before the
// first section belong to no section.

// One reading of a file. Values are trimmed of blanks and tabs, lose one pair of enclosing
// quotes ("..." or '...') and are cut to kMaxValueLength characters.
class IniDocument {
 public:
  static constexpr qsizetype kMaxValueLength = 1023;

  // The file's content as it is now; a missing or unreadable file reads as an empty document.
  static IniDocument load(const QString& path);
  static IniDocument parse(const QByteArray& bytes);

  // The value of the key, or nothing when the section or the key is missing.
  std::optional<QString> value(const QString& section, const QString& key) const;

 private:
  // Case-folded section name -> case-folded key name -> value, first occurrences only.
  QHash<QString, QHash<QString, QString>> m_sections;
};

// Writes key=value into the first matching section of the file: the first matching entry line is
// replaced in place (keeping its key name), a missing key is added after the last non-blank line of
// its section, a missing section is added at the end, a missing file is created. Every other line
// stays as it was, byte for byte with its own line end (CR LF or LF); an added line ends as the
// file's first line does (CR LF in a new file), and the written key's line keeps its end. The new
// content replaces the file at once (temporary file and rename, keeping the file's mode); a new
// file is readable by its owner only. Where the folder refuses the
// temporary file but the file itself may be written, the file is written in place instead (a
// failure midway then leaves it cut short). Returns false, leaving the file as it was, when the
// value holds CR, LF or NUL, when a name is empty or cannot be written as a name (CR, LF, NUL;
// "]" in a section; "=" in a key, or a key beginning "["), or when the file cannot be read or
// replaced.
bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value);

}  // namespace zamo
