#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace zamo {

// The CSV rules of the export files: 8-bit text (Windows-1252; a character the code page lacks
// becomes "?") with lines ended by CR LF, one row per line, every value between the profile's text
// qualifier (TextSeperatorCSV), the values joined by its delimiter (DelimiterCSV).

// The delimiter a profile's setting stands for: ";" for an empty one, the tab character for "TAB"
// or "<TAB>" (exact case), any other text as it is, also one of several characters.
QString resolveCsvDelimiter(const QString& configured);

// One value as it stands in a line. With a qualifier: qualifier, the text with every qualifier in
// it doubled, qualifier. Without one the text stands bare, unless it holds the delimiter, a double
// quote, CR or LF: then it is put between double quotes, its double quotes doubled. Either way a
// value never ends its row or column early.
QString csvValue(const QString& text, const QString& delimiter, const QString& qualifier);

// The values (csvValue), each followed by the delimiter, less a last character equal to the whole
// delimiter: a delimiter of one character never ends a line, one of several characters ("tab",
// ";;") ends every line that has a value. No values give the empty line.
QString csvLine(const QStringList& values, const QString& delimiter, const QString& qualifier);

// A text file written line by line as the export files are: Windows-1252 with CR LF. Failures
// raise zamo::Error 75 with a description naming the file.
class ExportTextFile {
 public:
  // Creates the file anew, replacing an existing one.
  explicit ExportTextFile(const QString& path);
  ExportTextFile(const ExportTextFile&) = delete;
  ExportTextFile& operator=(const ExportTextFile&) = delete;

  void writeLine(const QString& line);
  // Flushes and closes; raises when the data did not reach the file.
  void close();

 private:
  [[noreturn]] void fail(const QString& what) const;
  QFile m_file;
};

}  // namespace zamo
