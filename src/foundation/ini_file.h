#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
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

// The line syntax that the reader and the writer (ini_file_writer.h) share.
namespace ini {

// One line of a file as its bytes: the text and the line end it had ("\r\n", "\n", or nothing for a
// last line without one).
struct RawLine {
  QByteArray text;
  QByteArray end;
};
QList<RawLine> splitRawLines(const QByteArray& bytes);

// Trims blanks and tabs only: characters such as the no-break space belong to a value.
QString trimBlanks(const QString& s);

// The section a line opens (its trimmed name), or nothing when it opens none.
std::optional<QString> sectionOf(const QString& line);

struct Entry {
  QString key;    // trimmed
  QString value;  // trimmed, quotes kept
};
// The entry a line inside a section holds, split at its first "=", or nothing for a line without.
std::optional<Entry> entryOf(const QString& line);

bool holdsLineBreakOrNul(const QString& s);

// Whether the names can stand in a file: not empty after trimming, no CR, LF or NUL, no "]" in the
// section, no "=" in the key, and a key that does not begin with "[".
bool writableNames(const QString& section, const QString& key);

}  // namespace ini

// Writes key=value into the file: one key set and saved through IniFileWriter (ini_file_writer.h),
// whose rules it follows. A missing file is created. Returns false, leaving the file as it was,
// when the value holds CR, LF or NUL, when a name cannot be written as a name, or when the file
// cannot be read or replaced (a read-only file among them).
bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value);

}  // namespace zamo
