/*
 * Turns values into CSV rows and writes finished lines to a file as Windows-1252 bytes. csvLine
 * passes each value through csvValue before joining, while ExportTextFile takes a line as given
 * and reports a failure as an Error through fail. A caller has to end with close, since buffered
 * data may fail to reach the disk only there.
 */
#include "transfer/export_csv.h"

#include "platform/text/paths.h"
#include "platform/text/win1252.h"
#include "platform/values/error.h"

namespace zamo {

QString resolveCsvDelimiter(const QString& configured) {
  if (configured.isEmpty()) return QStringLiteral(";");
  if (configured == QLatin1String("TAB") || configured == QLatin1String("<TAB>")) return QStringLiteral("\t");
  return configured;
}

QString csvValue(const QString& text, const QString& delimiter, const QString& qualifier) {
  // replace changes its string in place, so it works on a copy: with ' as qualifier, it's becomes
  // 'it''s'.
  if (!qualifier.isEmpty()) return qualifier + QString(text).replace(qualifier, qualifier + qualifier) + qualifier;
  const bool breaksRow = text.contains(delimiter) || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
  if (!breaksRow) return text;
  return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString csvLine(const QStringList& values, const QString& delimiter, const QString& qualifier) {
  QString line;
  for (const QString& value : values) line += csvValue(value, delimiter, qualifier) + delimiter;
  // With ";" the values "a" and "" build "a;;" and leave as "a;", so an empty last column
  // survives.
  if (delimiter.size() == 1 && line.endsWith(delimiter)) line.chop(1);
  return line;
}

ExportTextFile::ExportTextFile(const QString& path) : m_file(text::normalizePath(path)) {
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("kann nicht angelegt werden"));
}

void ExportTextFile::writeLine(const QString& line) {
  // The file is opened without text mode, so CR LF reaches it unchanged on every platform.
  const QByteArray bytes = text::toWin1252(line) + "\r\n";
  if (m_file.write(bytes) != bytes.size()) fail(QStringLiteral("kann nicht geschrieben werden"));
}

void ExportTextFile::close() {
  if (!m_file.flush()) fail(QStringLiteral("kann nicht geschrieben werden"));
  m_file.close();
  if (m_file.error() != QFileDevice::NoError) fail(QStringLiteral("kann nicht geschrieben werden"));
}

void ExportTextFile::fail(const QString& what) const {
  throw Error(errors::kPathFileAccess, QStringLiteral("Datei '") + m_file.fileName() + QStringLiteral("' ") + what +
                                           QStringLiteral(": ") + m_file.errorString());
}

}  // namespace zamo
