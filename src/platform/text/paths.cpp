#include "platform/text/paths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringView>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

QString zipLibraryFileBase(const QString& name) {
  // Only the library's suffix can follow ".tmp" in a working name.
  if (!isWorkFileName(name) || name.endsWith(kWorkFileEnd)) return QString();
  return name.chopped(kZipLibrarySuffix + 1);
}

namespace {

// flock, tried again when a signal interrupts it.
int lockFile(int fd, int operation) {
  int rc = 0;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// Opens the file at `path` to try its lock: never a link's target, and never blocking on a file
// that is none (a FIFO of that name).
int openForLock(const QString& path) {
  return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

void WorkFileHold::hold(int fd) {
  release();
  // The lock first, on the descriptor that made the file; the copy of the descriptor shares it.
  if (fd < 0 || lockFile(fd, LOCK_EX) != 0) return;
  m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void WorkFileHold::holdAt(const QString& path) {
  struct stat named {};
  struct stat held {};
  if (m_fd >= 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && ::fstat(m_fd, &held) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
    return;
  }
  release();
  const int fd = openForLock(path);
  if (fd < 0) return;
  if (lockFile(fd, LOCK_EX) != 0) {
    ::close(fd);
    return;
  }
  m_fd = fd;
}

void WorkFileHold::release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool isWorkFileHeld(const QString& path) {
  const int fd = openForLock(path);
  if (fd < 0) return false;
  const bool held = lockFile(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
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
