#include "platform/text/paths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringView>

#include <algorithm>
#include <filesystem>
#include <system_error>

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

namespace {

constexpr QStringView kWorkFileEnd = u".tmp";
// As many links as the system itself follows in one path before it calls it a loop.
constexpr int kMostLinksFollowed = 40;
constexpr qsizetype kLongestRandomPart = 8;
// libzip names its temporary file "<archive>.XXXXXX", each X one of 0-9 and a-z.
constexpr qsizetype kZipLibrarySuffix = 6;

bool isSmallHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }
bool isDigitOrSmallLetter(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); }

}  // namespace

QString writeTarget(const QString& path) {
  namespace fs = std::filesystem;
  fs::path current = QFile::encodeName(normalizePath(path)).toStdString();
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    std::error_code failure;
    if (!fs::is_symlink(fs::symlink_status(current, failure)) || failure) {
      return followed == 0 ? normalizePath(path) : QFile::decodeName(QByteArray::fromStdString(current.string()));
    }
    const fs::path pointsTo = fs::read_symlink(current, failure);
    if (failure) return QString();
    current = pointsTo.is_absolute() ? pointsTo : current.parent_path() / pointsTo;
  }
  return QString();
}

QString workFileName(const QString& name) {
  return u'.' + name + u'.' + QString::number(QRandomGenerator::global()->generate(), 16) + kWorkFileEnd.toString();
}

bool isWorkFileName(const QString& name) {
  QStringView rest(name);
  const qsizetype zipSuffix = rest.size() - kZipLibrarySuffix - 1;
  if (zipSuffix > 0 && rest.at(zipSuffix) == u'.' && !rest.endsWith(kWorkFileEnd) &&
      std::all_of(rest.begin() + zipSuffix + 1, rest.end(), isDigitOrSmallLetter)) {
    rest.truncate(zipSuffix);
  }
  if (!rest.startsWith(u'.') || !rest.endsWith(kWorkFileEnd)) return false;
  rest = rest.sliced(1, rest.size() - 1 - kWorkFileEnd.size());
  const qsizetype dot = rest.lastIndexOf(u'.');
  if (dot < 1) return false;  // the file's own name may not be empty
  const QStringView random = rest.sliced(dot + 1);
  return !random.isEmpty() && random.size() <= kLongestRandomPart &&
         std::all_of(random.begin(), random.end(), isSmallHexDigit);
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
