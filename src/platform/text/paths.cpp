#include "platform/text/paths.h"

#include <QStringView>

#include <algorithm>

namespace zamo::text {

QString normalizePath(const QString& path) {
  QString out = path;
  out.replace(u'\\', u'/');
  return out;
}

QString folderOf(const QString& path) {
  const QString p = normalizePath(path);
  const qsizetype i = p.lastIndexOf(u'/');
  return i < 0 ? QString() : p.left(i + 1);
}

QString fileNameOf(const QString& path) {
  const QString p = normalizePath(path);
  const qsizetype i = p.lastIndexOf(u'/');
  return i < 0 ? p : p.mid(i + 1);
}

QString nameBeforeRandomSuffix(const QString& name, qsizetype length, bool (*allowed)(QChar)) {
  const qsizetype dot = name.size() - length - 1;
  if (length <= 0 || dot < 1 || name.at(dot) != u'.') return QString();
  const QStringView suffix = QStringView(name).sliced(dot + 1);
  return std::all_of(suffix.begin(), suffix.end(), allowed) ? name.left(dot) : QString();
}

QString joinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return normalizePath(name);
  QString n = normalizePath(name);
  while (n.startsWith(u'/')) n.remove(0, 1);
  return withTrailingSeparator(folder) + n;
}

QString withTrailingSeparator(const QString& path) {
  if (path.isEmpty()) return path;
  QString p = normalizePath(path);
  if (!p.endsWith(u'/')) p += u'/';
  return p;
}

QString withoutTrailingSeparator(const QString& path) {
  QString p = normalizePath(path);
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

}  // namespace zamo::text
