#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace zamo {

// The lines of a text file as bytes, without their line ends (CR LF, LF or CR), for the CSV
// readers, which decide the encoding themselves. A line end at the very end makes no further
// empty line. A file that cannot be opened or read raises zamo::Error 75 ("Datei '<path>' kann
// nicht gelesen werden: <reason>").
class TextLineReader {
 public:
  explicit TextLineReader(const QString& path);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Whether the file's first byte is EF (hexadecimal), the first byte of a UTF-8 byte-order mark.
  bool firstByteEF() const { return m_firstByteEF; }
  // Whether the file begins with the whole UTF-8 byte-order mark (EF BB BF).
  bool startsWithBom() const { return m_bom; }
  // Whether the file holds no byte at all.
  bool isEmptyFile() const { return m_empty; }

  // The next line; false at the end of the file.
  bool next(QByteArray& line);

 private:
  [[noreturn]] void fail();

  QFile m_file;
  QList<QByteArray> m_pending;
  bool m_firstByteEF = false;
  bool m_bom = false;
  bool m_empty = false;
};

}  // namespace zamo
