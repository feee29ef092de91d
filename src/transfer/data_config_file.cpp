/*
 * Reads configuration files as lines and takes their column entries apart. dataConfigColumn()
 * turns an entry into a select item whose alias ends in "$" and the table name; dataColumnName()
 * and dataColumnTable() split such an alias again. The "$" is thus the link between them and must
 * stay the same in all three.
 */
#include "transfer/data_config_file.h"

#include <QFile>

#include "platform/text/win1252.h"

namespace zamo {

std::optional<QStringList> readDataConfigLines(const QString& path) {
  QFile file(QString(path).replace(u'\\', u'/'));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // readAll() returns what it got even after an error, so the state is asked separately. No value
  // means unreadable; an empty list means an empty file.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  if (bytes.isEmpty()) return QStringList();
  QStringList lines = text::fromWin1252(bytes).split(u'\n');
  // The line end of the last line gives no line of its own.
  if (lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  return lines;
}

bool isDataConfigComment(const QString& line) {
  // A semicolon counts only as the very first character, not after blanks.
  return line.trimmed().isEmpty() || line.startsWith(u';');
}

bool lineStartsWith(const QString& line, const QString& keyword) {
  // `keyword` must be in upper case, as only the line is converted.
  return line.left(keyword.size()).toUpper() == keyword;
}

std::optional<DataConfigColumn> dataConfigColumn(const QString& line) {
  qsizetype dot = line.indexOf(u'.');
  qsizetype start = 0;
  if (line.startsWith(u'(')) {
    start = line.indexOf(QLatin1String("KHK"));
    if (start < 0) return std::nullopt;
    // Skips a dot ahead of the table: "(1.5*KHKArtikel.Gewicht) AS Gewicht" gives the table
    // KHKArtikel and the alias Gewicht$KHKArtikel.
    if (dot < start) dot = line.indexOf(u'.', start);
  }
  if (dot < 0) return std::nullopt;
  DataConfigColumn column;
  column.table = line.mid(start, dot - start).remove(u'[').remove(u']');
  if (line.toUpper().contains(QLatin1String(" AS "))) {
    column.item = line + u'$' + column.table;
  } else {
    // "[KHKArtikel].Matchcode" becomes "[KHKArtikel].Matchcode AS Matchcode$KHKArtikel".
    column.item = line + QLatin1String(" AS ") + line.mid(dot + 1) + u'$' + column.table;
  }
  return column;
}

QString dataColumnName(const QString& alias) {
  const qsizetype dollar = alias.indexOf(u'$');
  return dollar < 0 ? alias : alias.left(dollar);
}

QString dataColumnTable(const QString& alias) {
  const qsizetype dollar = alias.indexOf(u'$');
  return dollar < 0 ? QString() : alias.mid(dollar + 1);
}

bool dataConfigOption(const QString& dataConfigPath, const QString& option) {
  // `option` must be in upper case; the whole path is searched, folder names included.
  return dataConfigPath.toUpper().contains(option);
}

}  // namespace zamo
