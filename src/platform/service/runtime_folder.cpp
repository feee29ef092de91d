#include "platform/service/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace zamo::service {
namespace {

constexpr mode_t kOwnerOnly = 0700;

bool isPrivateFolderOf(const struct stat& entry, unsigned user) {
  return S_ISDIR(entry.st_mode) && entry.st_uid == user && (entry.st_mode & 07777) == kOwnerOnly;
}

}  // namespace

QString userRuntimeFolder(const QString& parent, unsigned user) {
  if (parent.isEmpty()) return QString();
  const QString folder = parent + QStringLiteral("/zamo-runtime-") + QString::number(user);
  const QByteArray path = QFile::encodeName(folder);
  // mkdir refuses an existing entry of the name, a link included.
  const bool made = ::mkdir(path.constData(), kOwnerOnly) == 0;
  // Looked at through a descriptor of the entry itself: a link is not followed, and what is
  // checked is what is changed.
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return QString();
  struct stat entry {};
  bool usable = ::fstat(fd, &entry) == 0;
  // The umask may have taken some of the owner's own rights from a folder just made.
  if (usable && made && entry.st_uid == user && (entry.st_mode & 07777) != kOwnerOnly) {
    usable = ::fchmod(fd, kOwnerOnly) == 0 && ::fstat(fd, &entry) == 0;
  }
  usable = usable && isPrivateFolderOf(entry, user);
  ::close(fd);
  return usable ? folder : QString();
}

}  // namespace zamo::service
