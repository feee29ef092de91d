#include "kill_support.h"

#include <QFile>
#include <cstdio>

#include "platform/values/error.h"

namespace zamo::killtest {

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    throw Error(1, QStringLiteral("cannot write ") + path);
  }
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(1, QStringLiteral("cannot read ") + path);
  return file.readAll();
}

bool setIniValue(const QString& iniFile, const QByteArray& key, const QByteArray& value) {
  QByteArray text = readFile(iniFile);
  qsizetype at = text.startsWith(key + '=') ? 0 : text.indexOf('\n' + key + '=');
  if (at < 0) return false;
  if (at > 0) ++at;
  qsizetype end = text.indexOf('\r', at);
  if (end < 0) end = text.indexOf('\n', at);
  if (end < 0) end = text.size();
  text.replace(at, end - at, key + '=' + value);
  writeFile(iniFile, text);
  return true;
}

}  // namespace zamo::killtest
