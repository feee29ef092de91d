/*
 * Cuts a file into lines in two stages: readLine stops at LF, then the piece is split at CR into a
 * queue from which next hands out one line per call. The constructor only peeks at the first
 * bytes, so a byte-order mark is still part of the first line.
 */
#include "transfer/text_line_reader.h"

#include "platform/values/error.h"

namespace zamo {

TextLineReader::TextLineReader(const QString& path) : m_file(path) {
  if (!m_file.open(QIODevice::ReadOnly)) {
    throw Error(errors::kPathFileAccess, QStringLiteral("Datei '") + path +
                                             QStringLiteral("' kann nicht gelesen werden: ") + m_file.errorString());
  }
  const QByteArray start = m_file.peek(3);
  m_empty = start.isEmpty();
  m_firstByteEF = !start.isEmpty() && static_cast<unsigned char>(start[0]) == 0xEF;
  m_bom = start == QByteArrayLiteral("\xEF\xBB\xBF");
}

bool TextLineReader::next(QByteArray& line) {
  if (m_pending.isEmpty()) {
    if (m_file.atEnd()) {
      if (m_file.error() != QFileDevice::NoError) fail();
      return false;
    }
    QByteArray raw = m_file.readLine();
    if (m_file.error() != QFileDevice::NoError) fail();
    if (raw.endsWith('\n')) raw.chop(1);
    // Dropping the CR of a CR LF before the split avoids an extra empty line: "a", CR, "b", CR LF
    // gives just "a" and "b".
    if (raw.endsWith('\r')) raw.chop(1);
    // A CR that ends no CR LF ends a line as well.
    m_pending = raw.split('\r');
  }
  line = m_pending.takeFirst();
  return true;
}

void TextLineReader::fail() {
  throw Error(errors::kPathFileAccess, QStringLiteral("Datei '") + m_file.fileName() +
                                           QStringLiteral("' kann nicht gelesen werden: ") + m_file.errorString());
}

}  // namespace zamo
